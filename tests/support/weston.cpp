/*
 * Launches weston headless in a child process and polls until its socket and lock file appear, and
 * ends children with SIGTERM, then SIGKILL. Both waits poll every 20 ms against a deadline and
 * reap the child through waitpid, so no zombie is left.
 */
#include "support/weston.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// WNOHANG makes this a poll: it is true only once the child has exited and been reaped.
bool ended(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }
} // namespace

pid_t startWeston(const QString &runtimeFolder, const QString &socketName)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        return -1;
    const QByteArray runtime = runtimeFolder.toLocal8Bit();
    const QByteArray socket = "--socket=" + socketName.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        // The environment changes only in the child, so the test program's own variables stay as
        // they were.
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const QByteArray log = "--log=" + runtime + "/weston.log";
        execlp("weston", "weston", "--backend=headless-backend.so", socket.constData(), log.constData(),
               "--idle-time=0", "--width=1024", "--height=768", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return -1;
    const QString path = runtimeFolder + QLatin1Char('/') + socketName;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        // Success needs both the socket and its lock file.
        if (QFileInfo(path).exists() && QFileInfo::exists(path + QStringLiteral(".lock")))
            return pid;
        // A weston that exits early is reaped and reported as -1 at once, instead of after ten
        // seconds.
        if (ended(pid))
            return -1;
        QThread::msleep(20);
    }
    endChild(pid);
    return -1;
}

void endChild(pid_t pid)
{
    // Zero and negative pids, such as startWeston's -1, are skipped, because kill with them would
    // signal a whole group of processes.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        if (ended(pid))
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
