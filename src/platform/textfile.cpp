#include "platform/textfile.h"

#include "platform/datetime.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringConverter>

#include <algorithm>
#include <cerrno>
#include <ctime>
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

// ---- The code page ----

constexpr char16_t EuroSign = 0x20AC;

QString gbDecode(QByteArrayView bytes)
{
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray gbEncode(QStringView text)
{
    // Most lines are numbers: ASCII is the same in GB18030 and needs no converter.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Decodes the bytes, taking a single byte 0x80 as the euro sign. The byte structure is walked
// character by character (lead byte 0x81-0xFE, then one trail byte, or three more bytes when the
// second is a digit), so a trail byte 0x80 is never taken for the euro sign. The runs between euro
// signs go to GB18030. Returns false when some run does not encode back to exactly its bytes: a
// byte that does not decode, or a lead byte cut off at the end.
bool decodeChecked(QByteArrayView bytes, QString &text)
{
    if (isAscii(bytes)) {
        text = QString::fromLatin1(bytes);
        return true;
    }
    bool clean = true;
    text.clear();
    auto run = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const QByteArrayView part(bytes.constData() + from, to - from);
        const QString decoded = gbDecode(part);
        if (clean && gbEncode(decoded) != part)
            clean = false;
        text += decoded;
    };
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const uchar b = uchar(bytes.at(i));
        if (b == 0x80) {
            run(start, i);
            text += QChar(EuroSign);
            start = ++i;
        } else if (b < 0x80 || b == 0xFF) {
            ++i;
        } else {
            const bool fourBytes = i + 1 < n && uchar(bytes.at(i + 1)) >= 0x30 && uchar(bytes.at(i + 1)) <= 0x39;
            i += fourBytes ? 4 : 2;
        }
    }
    run(start, n);
    return clean;
}

// ---- Files on disk ----

// Resolves a chain of symlinks at the end of the path, relative links against the folder of the
// link. A path that does not exist (a new file, or the target of a dangling link) is the result.
// `exists` tells whether `st` holds the status of the target.
int resolveTarget(const QByteArray &path, QByteArray &target, struct stat &st, bool &exists)
{
    if (path.startsWith('/')) {
        target = path;
    } else {
        char *cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return errno;
        target = QByteArray(cwd) + '/' + path;
        ::free(cwd);
    }
    for (int links = 0;; ++links) {
        exists = ::lstat(target.constData(), &st) == 0;
        if (!exists || !S_ISLNK(st.st_mode))
            return 0;
        if (links == 40)
            return ELOOP;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 256) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(target.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return errno;
        if (n >= link.size())
            return ENAMETOOLONG;
        link.truncate(n);
        target = link.startsWith('/') ? link : target.left(target.lastIndexOf('/') + 1) + link;
    }
}

// Reads a whole regular file without blocking on a FIFO or device, which are refused before a byte
// is read. `before` and `after` are the file's status at opening and after the last byte.
int readWhole(const QByteArray &path, QByteArray &data, struct stat &before, struct stat &after)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto fail = [fd](int err) {
        ::close(fd);
        return err;
    };
    if (::fstat(fd, &before) != 0)
        return fail(errno);
    if (!S_ISREG(before.st_mode))
        return fail(EACCES);
    data.clear();
    data.reserve(qsizetype(before.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    if (::fstat(fd, &after) != 0)
        return fail(errno);
    if (::close(fd) != 0)
        return errno;
    return 0;
}

// What the program last read from or wrote to each file, so that a save whose bytes are already on
// disk writes nothing. A record holds the file's identity and a digest of its bytes, never the
// bytes themselves.
struct SeenFile {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    QByteArray digest;
    // The record was taken so soon after the file's last change that another change within the
    // same timestamp tick could leave its status as it is; it is confirmed by reading the file.
    bool racy;
};

QMutex seenLock;
QHash<QByteArray, SeenFile> seenFiles;

QByteArray digestOf(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool matches(const SeenFile &seen, const struct stat &st)
{
    return seen.device == st.st_dev && seen.inode == st.st_ino && seen.size == st.st_size &&
           seen.modified.tv_sec == st.st_mtim.tv_sec && seen.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// Two seconds cover the coarse timestamps of every file system a program folder may lie on.
bool changedRecently(const struct stat &st)
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec < 2;
}

void remember(const QByteArray &target, const struct stat &st, const QByteArray &bytes)
{
    const SeenFile seen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, digestOf(bytes), changedRecently(st)};
    QMutexLocker locker(&seenLock);
    seenFiles.insert(target, seen);
}

void forget(const QByteArray &target)
{
    QMutexLocker locker(&seenLock);
    seenFiles.remove(target);
}

// True when the file `st` describes is the one last read or written and held exactly `bytes`.
bool alreadyOnDisk(const QByteArray &target, const struct stat &st, const QByteArray &bytes)
{
    QMutexLocker locker(&seenLock);
    const auto it = seenFiles.constFind(target);
    if (it == seenFiles.cend() || !matches(*it, st) || it->size != bytes.size() || it->digest != digestOf(bytes))
        return false;
    if (!it->racy)
        return true;
    locker.unlock();
    QByteArray onDisk;
    struct stat before, after;
    if (readWhole(target, onDisk, before, after) != 0 || !sameStatus(before, st) || !sameStatus(after, st) ||
        onDisk != bytes)
        return false;
    remember(target, after, onDisk);
    return true;
}

// Makes the entries of the folder that holds `file` durable: a rename or an unlink reaches the disk
// only with its folder, and without this a power cut can bring back the file as it was before.
// File systems that cannot sync a folder (EINVAL) have nothing more to offer and count as synced.
int syncFolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    ::close(fd);
    return err;
}

// Calls f for each line of `data` (its bytes without the line end) with the line's number from 1.
// A final line without a line end is a line; a final line end adds none.
template <typename F> void forEachLine(const QByteArray &data, F f)
{
    qsizetype start = 0;
    int number = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = data.size();
        qsizetype lineEnd = end;
        if (!last && lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        f(++number, QByteArrayView(data.constData() + start, lineEnd - start));
        start = end + 1;
    }
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    QStringView rest(text);
    for (;;) {
        const qsizetype euro = rest.indexOf(QChar(EuroSign));
        bytes += gbEncode(euro < 0 ? rest : rest.left(euro));
        if (euro < 0)
            return bytes;
        bytes += '\x80';
        rest = rest.mid(euro + 1);
    }
}

QString decode(const QByteArray &bytes)
{
    QString text;
    decodeChecked(bytes, text);
    return text;
}

QByteArray readBytes(const QString &path)
{
    const QByteArray native = nativePath(path);
    QByteArray data;
    struct stat before, after;
    if (const int err = readWhole(native, data, before, after))
        throw ioError(err);
    QByteArray target;
    struct stat st;
    bool exists;
    if (resolveTarget(native, target, st, exists) == 0) {
        if (sameStatus(before, after) && data.size() == before.st_size)
            remember(target, after, data);
        else
            forget(target);
    }
    return data;
}

QList<QByteArray> splitLines(const QByteArray &data)
{
    QList<QByteArray> lines;
    forEachLine(data, [&](int, QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

bool decodeLine(QByteArrayView bytes, QString &text) { return decodeChecked(bytes, text); }

QStringList readLines(const QString &path)
{
    const QByteArray data = readBytes(path);
    QStringList lines;
    forEachLine(data, [&](int number, QByteArrayView bytes) {
        QString line;
        if (!decodeChecked(bytes, line))
            throw EConvertError(QStringLiteral("第 %1 行含有无法识别的字符").arg(number));
        lines.append(line);
    });
    return lines;
}

Writer::Writer(QString path) : m_path(std::move(path)) {}

void Writer::write(const QString &text) { m_data.append(encode(text)); }

void Writer::writeBytes(const QByteArray &bytes) { m_data.append(bytes); }

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            line += QLatin1Char(' ');
        } else {
            line += QChar(c);
        }
    }
    return line;
}

void Writer::writeLine(const QString &text)
{
    write(oneLine(text));
    m_data.append("\r\n");
}

void Writer::writeLine(int value) { writeLine(QString::number(value)); }

void Writer::writeLine(bool value) { writeLine(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }

void Writer::commit()
{
    QByteArray target;
    struct stat old;
    bool exists;
    if (const int err = resolveTarget(nativePath(m_path), target, old, exists))
        throw ioError(err);
    mode_t mode;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            throw ioError(EACCES);
        if (alreadyOnDisk(target, old, m_data))
            return;
        // A file the user made read-only is not replaced behind that protection.
        if ((old.st_mode & 0222) == 0)
            throw ioError(EACCES);
        mode = old.st_mode & 07777;
    } else {
        mode = newFileMode();
    }

    QByteArray tmpl = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        throw createError(errno);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        throw ioError(err);
    };
    if (::fchmod(fd, mode) != 0)
        fail(errno);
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
    struct stat written;
    if (::fsync(fd) != 0 || ::fstat(fd, &written) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        throw ioError(err);
    }
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        throw ioError(err);
    }
    remember(target, written, m_data);
    if (const int err = syncFolderOf(target))
        throw ioError(err);
}

void copyFile(const QString &from, const QString &to)
{
    Writer out(to);
    out.writeBytes(readBytes(from));
    out.commit();
}

void moveFile(const QString &from, const QString &to)
{
    const QByteArray source = nativePath(from);
    const QByteArray destination = nativePath(to);
    if (::rename(source.constData(), destination.constData()) != 0)
        throw ioError(errno);
    // The move has happened: the caller goes on from there even when a folder cannot be synced.
    syncFolderOf(destination);
    if (source.left(source.lastIndexOf('/')) != destination.left(destination.lastIndexOf('/')))
        syncFolderOf(source);
}

bool removeFile(const QString &path)
{
    const QByteArray native = nativePath(path);
    if (::unlink(native.constData()) != 0)
        return false;
    syncFolderOf(native);
    return true;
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

// Removes the regular files of `folder` whose names pass the rule and `belongs`.
template <typename F> void removeTemporaries(const QByteArray &folder, F belongs)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info;
        const QByteArrayView name(entry->d_name);
        if (isTemporaryName(name) && belongs(name) && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}
} // namespace

void removeStaleTemporaries(const QString &folder)
{
    removeTemporaries(nativePath(folder), [](QByteArrayView) { return true; });
}

void removeStaleTemporariesOfLink(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return;
    QByteArray target;
    bool exists;
    if (resolveTarget(native, target, st, exists) != 0)
        return;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray prefix = target.mid(slash + 1) + ".tmp-";
    removeTemporaries(slash == 0 ? QByteArray("/") : target.left(slash), [&](QByteArrayView name) {
        // Only this file's own: the rest of a folder elsewhere is none of the program's business.
        return name.size() == prefix.size() + 6 && name.startsWith(prefix);
    });
}

} // namespace textfile
