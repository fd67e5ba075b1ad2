/*
 * Turns SIGTERM, SIGINT and SIGHUP into endRequested through a pipe: the handler sets a flag and
 * writes a byte, and a socket notifier on the read end drains it and emits from the event loop. A
 * session manager commit becomes saveRequested. exitNow releases the locks, flushes and ends the
 * process.
 */
#include "platform/sessionend.h"

#include "platform/singleinstance.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
// Set once and never cleared, so pending() stays true after the first signal.
volatile sig_atomic_t signalArrived = 0;

std::function<void(int)> &exitHook()
{
    static std::function<void(int)> hook;
    return hook;
}

void onSignal(int)
{
    signalArrived = 1;
    // write can change errno, and restoring it keeps the code the signal interrupted seeing its
    // own value.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

SessionEnd::SessionEnd(QObject *parent) : QObject(parent)
{
    // The pipe is shared and made once; if it cannot be made, no handlers are installed and
    // signals keep their default action.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        // Several signals can leave several bytes but give one emission; the non-blocking read
        // returns -1 when the pipe is empty instead of waiting.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        emit endRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);

    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { emit saveRequested(); });
}

SessionEnd::~SessionEnd()
{
    struct sigaction action = {};
    // Restores the default actions; the pipe stays open for a later SessionEnd.
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

bool SessionEnd::pending() { return signalArrived != 0; }

void SessionEnd::exitNow(int status)
{
    if (exitHook())
        exitHook()(status);
    SingleInstance::releaseClaimed();
    // ::_exit skips stdio's own flushing and all destructors, so buffered output is written here.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void SessionEnd::setExitHook(std::function<void(int)> hook) { exitHook() = std::move(hook); }
