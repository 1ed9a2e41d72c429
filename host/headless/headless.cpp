// The headless host: virtual clock, scripted input, screen capture.
