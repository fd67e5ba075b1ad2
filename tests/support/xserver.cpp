/*
 * Starts Xvfb in a child process and reads back the display number that Xvfb, through -displayfd,
 * picks itself and writes to a pipe.
 */
#include "support/xserver.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int startXvfb(const char *screen, pid_t &pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[16] = {};
    ssize_t n = 0;
    // Reading stops at a newline, at end of file or at 15 bytes, and the last byte stays zero for
    // atoi; e.g. "42\n" gives 42, and nothing read gives -1.
    for (size_t got = 0; got < sizeof buffer - 1; got += size_t(n)) {
        n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0 || memchr(buffer, '\n', got + size_t(n)))
            break;
    }
    close(fds[0]);
    return buffer[0] ? atoi(buffer) : -1;
}
