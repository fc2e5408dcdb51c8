// placeholder until the X11 layer lands
