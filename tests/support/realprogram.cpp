/*
 * Runs copies of the real executable as child processes from a temporary folder of their own, and
 * prepares or reads the files they use. The constructor copies the executable and makes note/;
 * start() launches each copy with the environment from environment() and, unless one is given, a
 * runtime folder from newFolder(). The object owns every process and extra folder it makes, so the
 * pointers and paths it hands out stay valid only while it lives, and its destructor kills the
 * copies still running.
 */
#include "support/realprogram.h"
#include "support/scratchfolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

RealProgram::RealProgram(const QString &executable)
{
    // start() runs this copy, never `executable` itself; the owner-only permissions keep the copy
    // runnable whatever the source's permissions were.
    QFile::copy(executable, path(QStringLiteral("pinlex")));
    QFile::setPermissions(path(QStringLiteral("pinlex")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(path(QStringLiteral("note")));
}

RealProgram::~RealProgram()
{
    // Each copy still running is killed and waited for, up to ten seconds each, before the vector
    // frees its QProcess.
    for (auto &process : m_processes)
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
}

QString RealProgram::folder() const { return m_dir.path() + QLatin1Char('/'); }

QString RealProgram::newFolder()
{
    // m_folders owns each folder, so the returned path stays valid until this object is destroyed.
    m_folders.push_back(std::make_unique<QTemporaryDir>());
    return m_folders.back()->path();
}

QProcessEnvironment RealProgram::environment(const QString &runtimeFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // The configuration folder is the runtime path with "-config" appended, e.g. /tmp/abc gives
    // /tmp/abc-config, so each run also starts from settings of its own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeFolder + QStringLiteral("-config"));
    return env;
}

QProcess *RealProgram::start(const QString &runtimeFolder)
{
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess *process = m_processes.back().get();
    // An empty argument gives each run a fresh folder; passing an earlier folder back lets a later
    // copy share its runtime folder.
    process->setProcessEnvironment(environment(runtimeFolder.isEmpty() ? newFolder() : runtimeFolder));
    process->start(path(QStringLiteral("pinlex")), {});
    // The pointer is returned even when the start failed or timed out, so its state() tells
    // whether the copy runs.
    process->waitForStarted(10000);
    return process;
}

void RealProgram::writeBytes(const QString &relative, const QByteArray &bytes)
{
    if (!putFileBytes(path(relative), bytes))
        qFatal("cannot write %s", qPrintable(path(relative)));
}

QByteArray RealProgram::readBytes(const QString &relative) const { return fileBytes(path(relative)); }

// Only n differs between notes: noteBytes(3, false) ends with "note 3", an empty line and "text of
// note 3".
QByteArray RealProgram::noteBytes(int n, bool crlf)
{
    const QList<QByteArray> lines = {"10",      "20",
                                     "200",     "180",
                                     "5944147", "13168069",
                                     "TRUE",    "FALSE",
                                     "0",       "0",
                                     "0",       "2024",
                                     "3",       "5",
                                     "FALSE",   "0",
                                     "0",       "0",
                                     "1899",    "12",
                                     "30",      "note " + QByteArray::number(n),
                                     "",        "text of note " + QByteArray::number(n)};
    const QByteArray end = crlf ? "\r\n" : "\n";
    // join puts a line end between lines, and the appended one ends the last line.
    return lines.join(end) + end;
}

namespace {
bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that only the immutable bit changes; a failing read or write of
    // the flags gives false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

bool canCreateIn(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    // O_EXCL creates the probe only when it is new, and a created probe is removed at once so the
    // folder is left as it was.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
} // namespace

bool makeReadOnly(const QString &folder)
{
    // Root ignores permission bits, so only the immutable flag can stop it; both branches confirm
    // the result by trying to create a file.
    if (::geteuid() == 0)
        return setImmutable(folder, true) && !canCreateIn(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    return !canCreateIn(folder);
}

void makeWritable(const QString &folder)
{
    // The immutable flag is cleared first, because while it is set the permissions cannot be
    // changed either.
    if (::geteuid() == 0)
        setImmutable(folder, false);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
