#pragma once
// A private D-Bus session bus for one test program, and a notification-area host on it that speaks
// the StatusNotifier protocol, as the panels of Xfce, LXQt and KDE do.
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class QDBusServiceWatcher;

// Starts dbus-daemon with the session configuration; it ends with this object, or with the test
// program should that die first.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // The bus's address, or empty when the daemon could not start.
    const QString &address() const { return m_address; }

private:
    pid_t m_pid = -1;
    QString m_address;
};

// The watcher the items register with, which also tells that a host shows them. It serves from a
// thread of its own, so the program under test may ask it with blocking calls from the GUI thread.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
public:
    QStringList RegisteredStatusNotifierItems() const { return m_items; }
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

    // Runs the watcher on the bus at `address` in a new thread; false when it could not take its name.
    static bool start(const QString &address);
    static void stop();

public slots:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service);

signals:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    void forget(const QString &service);

    QStringList m_items;
    QDBusServiceWatcher *m_owners = nullptr;
};
