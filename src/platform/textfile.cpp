#include "platform/textfile.h"

#include "platform/datetime.h"
#include "platform/errors.h"

#include <QFile>
#include <QStringConverter>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

// The framework's messages for the Windows error codes that each errno stands for.
EInOutError ioError(int err)
{
    switch (err) {
    case ENOENT:
        return EInOutError(QStringLiteral("文件未找到"), 2);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return EInOutError(QStringLiteral("无效文件名"), 3);
    case EMFILE:
    case ENFILE:
        return EInOutError(QStringLiteral("打开文件过多"), 4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return EInOutError(QStringLiteral("文件访问被拒绝"), 5);
    case ENOSPC:
    case EDQUOT:
        return EInOutError(QStringLiteral("磁盘已满"), 112);
    default:
        return EInOutError(QStringLiteral("I/O 错误 %1").arg(err), err);
    }
}

// Creating a file in a folder that does not exist is the framework's "invalid file name".
EInOutError createError(int err) { return err == ENOENT ? EInOutError(QStringLiteral("无效文件名"), 3) : ioError(err); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

} // namespace

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QStringList readLines(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ioError(errno);
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw ioError(err);
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    if (::close(fd) != 0)
        throw ioError(errno);

    QStringList lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = data.size();
        qsizetype lineEnd = end;
        if (!last && lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        lines.append(decode(data.mid(start, lineEnd - start)));
        start = end + 1;
    }
    return lines;
}

Writer::Writer(QString path) : m_path(std::move(path)) {}

void Writer::write(const QString &text) { m_data.append(encode(text)); }

void Writer::writeLine(const QString &text)
{
    write(text);
    m_data.append("\r\n");
}

void Writer::writeLine(int value) { writeLine(QString::number(value)); }

void Writer::writeLine(bool value) { writeLine(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }

void Writer::commit()
{
    QByteArray tmpl = nativePath(m_path) + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        throw createError(errno);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        throw ioError(err);
    };
    // A new file gets the usual permissions rather than mkstemp's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    qsizetype done = 0;
    while (done < m_data.size()) {
        const ssize_t n = ::write(fd, m_data.constData() + done, size_t(m_data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        throw ioError(err);
    }
    if (::rename(tmpl.constData(), nativePath(m_path).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        throw ioError(err);
    }
}

int LineReader::readInt() { return StrToInt(readLine()); }

namespace {
// "<name>.tmp-XXXXXX" as mkostemp fills in commit()'s template.
bool isTemporaryName(QByteArrayView name)
{
    constexpr QByteArrayView Infix(".tmp-");
    constexpr qsizetype RandomLength = 6;
    if (name.size() <= Infix.size() + RandomLength)
        return false;
    if (!name.chopped(RandomLength).endsWith(Infix))
        return false;
    for (const char c : name.last(RandomLength))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
} // namespace

void removeStaleTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info;
        if (isTemporaryName(entry->d_name) && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace textfile
