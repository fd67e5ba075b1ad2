#pragma once
// A throw-away Wayland compositor for the tests that need one: weston on its headless backend.
#include <QString>
#include <sys/types.h>

// Starts weston with its socket `socketName` in `runtimeFolder` (which weston wants private to the
// user) and waits, at most ten seconds, until the socket is there. Returns the process, or -1 when
// weston is not installed or did not come up (then nothing is left running).
pid_t startWeston(const QString &runtimeFolder, const QString &socketName);

// Ends a child process: SIGTERM, then SIGKILL if it has not gone after five seconds.
void endChild(pid_t pid);
