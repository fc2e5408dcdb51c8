// placeholder until the frame painter lands
