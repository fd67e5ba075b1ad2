/*
 * Starts a private dbus-daemon whose address is read back through a pipe, and runs a
 * StatusNotifierWatcher on that bus from a thread of its own. The watcher's thread is kept in one
 * static slot that start() fills and stop() ends and clears. Items that register are tracked as
 * "owner/path" strings, and their owning services are watched. When an owner leaves the bus, its
 * items are dropped and announced as unregistered.
 */
#include "support/sessionbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSemaphore>
#include <QThread>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateSessionBus::PrivateSessionBus()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // The child passes the pipe's write end, which it keeps across exec, to the daemon as the
    // place to print its address; 127 is its exit status when dbus-daemon cannot be executed.
    m_pid = fork();
    if (m_pid == 0) {
        // The daemon goes with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string option = "--print-address=" + std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", option.c_str(),
               static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent closes its own write end, so a daemon that exits makes read return end of file
    // instead of blocking.
    close(fds[1]);
    std::string line;
    char buffer[256];
    // The address is one line; a daemon that fails closes the pipe instead, and one that hangs is
    // given up after a while.
    while (line.find('\n') == std::string::npos) {
        pollfd readable{fds[0], POLLIN, 0};
        // Each wait lasts up to ten seconds; a timeout, a poll error or end of file stops reading
        // with whatever has come so far.
        if (poll(&readable, 1, 10000) <= 0)
            break;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, size_t(n));
    }
    close(fds[0]);
    // Only a complete line counts; without a newline, m_address stays empty.
    const size_t end = line.find('\n');
    if (end != std::string::npos)
        m_address = QString::fromStdString(line.substr(0, end));
}

PrivateSessionBus::~PrivateSessionBus()
{
    // m_pid stays -1 when pipe or fork failed; waitpid reaps the daemon so that no zombie remains.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString WatcherConnection = QStringLiteral("pinlet-test-watcher");

QThread *&watcherThread()
{
    static QThread *thread = nullptr;
    return thread;
}
} // namespace

bool StatusNotifierWatcher::start(const QString &address)
{
    auto *thread = new QThread;
    auto *watcher = new StatusNotifierWatcher;
    watcher->moveToThread(thread);
    // start() blocks on the semaphore until the thread's started slot has run, so `registered` and
    // `address`, captured by reference, are used only while this call is still on the stack.
    QSemaphore ready;
    bool registered = false;
    QObject::connect(thread, &QThread::started, watcher, [&, watcher] {
        // The connection is made inside the watcher's thread and given a fixed name, which stop()
        // uses to disconnect it.
        QDBusConnection bus = QDBusConnection::connectToBus(address, WatcherConnection);
        registered =
            bus.isConnected() && bus.registerService(WatcherService) &&
            bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher, QDBusConnection::ExportAllContents);
        // The watcher starts with no services and reports unregistrations only; each item's owner
        // is added when the item registers.
        watcher->m_owners =
            new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration, watcher);
        QObject::connect(watcher->m_owners, &QDBusServiceWatcher::serviceUnregistered, watcher,
                         &StatusNotifierWatcher::forget);
        ready.release();
    });
    // The watcher is freed once its thread finishes, which stop() brings about with quit().
    QObject::connect(thread, &QThread::finished, watcher, &QObject::deleteLater);
    thread->start();
    ready.acquire();
    watcherThread() = thread;
    return registered;
}

void StatusNotifierWatcher::stop()
{
    if (QThread *thread = watcherThread()) {
        thread->quit();
        thread->wait();
        delete thread;
        QDBusConnection::disconnectFromBus(WatcherConnection);
        watcherThread() = nullptr;
    }
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
{
    // An item names its service, or only its object path on the caller's connection.
    const QString item = service.startsWith(QLatin1Char('/')) ? message.service() + service : service + ItemPath;
    const QString owner = item.left(item.indexOf(QLatin1Char('/')));
    // A repeated registration is ignored, so an item is neither listed twice nor announced again.
    if (m_items.contains(item))
        return;
    m_items.append(item);
    m_owners->addWatchedService(owner);
    emit StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &) { emit StatusNotifierHostRegistered(); }

void StatusNotifierWatcher::forget(const QString &service)
{
    // The loop walks a copy because removeAll changes m_items; the trailing slash keeps ":1.5"
    // from matching the items of ":1.50".
    for (const QString &item : QStringList(m_items))
        if (item.startsWith(service + QLatin1Char('/'))) {
            m_items.removeAll(item);
            emit StatusNotifierItemUnregistered(item);
        }
    m_owners->removeWatchedService(service);
}
