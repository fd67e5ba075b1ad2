#pragma once
// Reports the end of the session: SIGTERM, SIGINT, SIGHUP, or the session manager's quit request.
// The signal handler only writes a byte to a pipe; the report is made from the event loop.
#include <QObject>

class QSocketNotifier;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

signals:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
