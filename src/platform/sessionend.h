#pragma once
// The session's requests: its end (SIGTERM, SIGINT, SIGHUP) and the session manager's save request.
// The signal handler only writes a byte to a pipe; the report is made from the event loop, also the
// nested loop of a modal box. Work that runs before any loop asks pending() between its steps.
#include <QObject>
#include <functional>

class QSocketNotifier;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // Installs the signal handling; from here on a signal no longer ends the process by itself.
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

    // A signal has arrived (whether or not the event loop has reported it yet).
    static bool pending();

    // Ends the process at once with `status`, once everything has been saved: the standard streams
    // are flushed and the single-instance locks released, but no window is torn down.
    [[noreturn]] static void exitNow(int status);
    // Tests replace the end of the process, so that reaching it inside a test program cannot end that
    // program quietly. The hook does not return (it throws or aborts); if it does, the process ends
    // as usual. An empty function restores the real end.
    static void setExitHook(std::function<void(int status)> hook);

signals:
    // SIGTERM, SIGINT or SIGHUP: the session is going away.
    void endRequested();
    // The session manager asks for the program's data to be saved (also when the session only
    // saves itself and goes on).
    void saveRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
