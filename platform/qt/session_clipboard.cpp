// placeholder until the session and clipboard services land
