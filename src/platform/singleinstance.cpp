#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The session's runtime folder: $XDG_RUNTIME_DIR as the session gives it (also when it is unusable,
// so that the failure is reported rather than the lock silently moved elsewhere), else Qt's fallback.
QString runtimeFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    if (!QFileInfo::exists(dir))
        QDir().mkpath(dir);
    return dir;
}

QString causeText(int err)
{
    switch (err) {
    case ENOTDIR:
        return QStringLiteral("不是文件夹");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return QStringLiteral("文件访问被拒绝");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    case ENOLCK:
    case EOPNOTSUPP:
        return QStringLiteral("文件系统不支持文件锁");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开文件过多");
    default:
        return QStringLiteral("I/O 错误 %1").arg(err);
    }
}

enum class Lock { Taken, Held, Unsupported, Failed };

SingleInstance::LockCall &lockCall()
{
    static SingleInstance::LockCall call;
    return call;
}

// An exclusive lock on the open file or folder, without waiting.
Lock takeLock(const QString &path, int &fd, int &err)
{
    const int result = lockCall() ? lockCall()(path, fd) : ::flock(fd, LOCK_EX | LOCK_NB);
    if (result == 0)
        return Lock::Taken;
    err = errno;
    ::close(fd);
    fd = -1;
    if (err == EWOULDBLOCK)
        return Lock::Held;
    // The file system keeps no locks (some network shares): the folder cannot be locked at all.
    return err == ENOLCK || err == EOPNOTSUPP ? Lock::Unsupported : Lock::Failed;
}

// Takes an exclusive lock on the file at `path` (created when missing) for as long as `fd` stays
// open. The kernel drops the lock when the process ends, however it ends, so a lock that is held
// always belongs to a live process. The file itself stays: removing it could let two copies lock
// two different files of the same name.
Lock lockFile(const QString &path, int &fd, int &err)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        return Lock::Failed;
    }
    const Lock lock = takeLock(path, fd, err);
    if (lock != Lock::Taken)
        return lock;
    // The holder's process id, for whoever looks; the lock does not depend on it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    return Lock::Taken;
}

// Takes an exclusive lock on the folder itself for as long as `fd` stays open: reading the folder is
// all it needs, so a program folder that the user cannot write still runs.
Lock lockFolder(const QString &path, int &fd, int &err)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return Lock::Failed;
    }
    return takeLock(path, fd, err);
}

void closeLock(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

constexpr int ConnectTimeoutMs = 2000;

SingleInstance *claimedInstance = nullptr;

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &programFolder, QObject *parent)
    : QObject(parent), m_name(name), m_programFolder(programFolder)
{
}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Claim SingleInstance::claim()
{
    const QString folder = runtimeFolder();
    const QString base = folder + QLatin1Char('/') + m_name;
    int err = 0;
    switch (lockFile(base + QStringLiteral(".lock"), m_sessionLock, err)) {
    case Lock::Taken:
        break;
    case Lock::Held: {
        QLocalSocket socket;
        socket.connectToServer(base + QStringLiteral(".socket"));
        if (socket.waitForConnected(ConnectTimeoutMs)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(ConnectTimeoutMs);
            socket.disconnectFromServer();
        }
        return Running;
    }
    case Lock::Unsupported: // without this lock nothing keeps a second copy away
    case Lock::Failed:
        m_error =
            QStringLiteral("无法在文件夹 %1 中建立运行锁：%2").arg(QDir::toNativeSeparators(folder), causeText(err));
        return Failed;
    }

    if (!m_programFolder.isEmpty()) {
        // A copy of another session on the same notes: its windows are on another display, so it
        // cannot be brought forward from here; this copy just ends.
        switch (lockFolder(m_programFolder, m_folderLock, err)) {
        case Lock::Taken:
            break;
        case Lock::Unsupported:
            // Only another session's copy could still run on these notes; this session's lock keeps
            // every other copy away.
            std::fprintf(stderr, "pinlex: %s: %s\n", QFile::encodeName(m_programFolder).constData(),
                         causeText(err).toLocal8Bit().constData());
            break;
        case Lock::Held:
            closeLock(m_sessionLock);
            return Running;
        case Lock::Failed:
            closeLock(m_sessionLock);
            m_error = QStringLiteral("无法在文件夹 %1 中建立运行锁：%2")
                          .arg(QDir::toNativeSeparators(m_programFolder), causeText(err));
            return Failed;
        }
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(base + QStringLiteral(".socket"));
    m_server->listen(base + QStringLiteral(".socket"));
    connect(m_server, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    claimedInstance = this;
    return Claimed;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    closeLock(m_folderLock);
    closeLock(m_sessionLock);
    if (claimedInstance == this)
        claimedInstance = nullptr;
}

void SingleInstance::setLockCall(LockCall call) { lockCall() = std::move(call); }

void SingleInstance::releaseClaimed()
{
    if (claimedInstance)
        claimedInstance->release();
}
