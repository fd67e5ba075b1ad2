#pragma once
// A throw-away X server for the tests that need a real window system.
#include <sys/types.h>

// Starts Xvfb on a free display with one screen of the given geometry ("1024x768x24") and returns
// the display number, or -1 when it could not start. `pid` gets the server's process.
int startXvfb(const char *screen, pid_t &pid);
