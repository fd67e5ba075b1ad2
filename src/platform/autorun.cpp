/*
 * Keeps the program's start-with-session setting as a desktop entry file in the autostart folder
 * under the user's configuration folder. writeValue builds the entry with execLine, which quotes
 * and escapes the program path, and readValue reads it back through execProgram, which undoes both
 * steps, so a written path reads back unchanged. setValue and readValue call openFolder first, and
 * openFolder creates the folder when it is missing.
 */
#include "platform/autorun.h"

#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace autorun {

namespace {

QString folderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// Characters that make an Exec argument need quotes.
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

} // namespace

QString entryPath(const QString &valueName)
{
    QString file;
    // Each character other than a letter, digit, '.' or '_' becomes '-': "Pinlet Notes" gives
    // "pinlet-notes.desktop".
    for (const QChar c : valueName.toLower())
        file += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_')) ? c : QLatin1Char('-');
    return folderPath() + QLatin1Char('/') + file + QStringLiteral(".desktop");
}

bool openFolder()
{
    const QString folder = folderPath();
    // mkpath also succeeds when the folder already exists, so the check that follows decides
    // whether the folder can be used.
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString readValue(bool *opened, const QString &valueName)
{
    const bool folder = openFolder();
    if (opened)
        *opened = folder;
    // Read at every start: a FIFO or device in the entry's place reads as no entry, and is never waited on.
    QFile file(entryPath(valueName));
    if (!folder || !regularfile::open(file, QIODevice::ReadOnly))
        return QString();
    QString exec;
    bool hidden = false;
    bool inEntry = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only keys in the [Desktop Entry] group count, and a later Exec or Hidden line in that
        // group replaces an earlier one.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
        else if (inEntry && line.startsWith(QLatin1String("Hidden=")))
            hidden = line.mid(7).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    // An entry with no Exec line yields an empty value, just as a hidden one does.
    return hidden ? QString() : execProgram(exec);
}

void writeValue(const QString &valueName, const QString &value)
{
    QString content = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + valueName + QLatin1Char('\n');
    content += QStringLiteral("Exec=") + execLine(value) + QLatin1Char('\n');
    if (value.isEmpty())
        content += QStringLiteral("Hidden=true\n");
    // Written whole or not at all: a failed write leaves the previous entry as it was.
    QSaveFile file(entryPath(valueName));
    const QByteArray bytes = content.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ERegistryException(QStringLiteral("设置 '%1' 数据失败").arg(valueName));
}

void setValue(const QString &valueName, const QString &value)
{
    if (openFolder())
        writeValue(valueName, value);
}

QString execLine(const QString &program)
{
    QString arg = program;
    // Percent signs are doubled first, so none of them reads as a field code such as %f.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (std::any_of(arg.begin(), arg.end(), [](QChar c) { return Reserved.contains(c); })) {
        QString quoted;
        for (const QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The escapes of a string value come on top of the quoting.
    QString line;
    // This pass doubles every backslash, so the quoted "/a\$b c" is written as Exec="/a\\$b c".
    for (const QChar c : arg) {
        if (c == QLatin1Char('\\'))
            line += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            line += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            line += QStringLiteral("\\r");
        else
            line += c;
    }
    return line;
}

QString execProgram(const QString &exec)
{
    // The string value's escapes first.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        const QChar next = i + 1 < exec.size() ? exec.at(i + 1) : QChar();
        // A lone backslash at the end, or one before any other character, is kept as it stands
        // along with that character.
        if (c != QLatin1Char('\\') || next.isNull()) {
            value += c;
            continue;
        }
        const char16_t n = next.unicode();
        if (n == u's')
            value += QLatin1Char(' ');
        else if (n == u'n')
            value += QLatin1Char('\n');
        else if (n == u't')
            value += QLatin1Char('\t');
        else if (n == u'r')
            value += QLatin1Char('\r');
        else if (n == u'\\')
            value += QLatin1Char('\\');
        else {
            value += c;
            value += next;
        }
        ++i;
    }
    // Then the first argument, quoted or up to the first blank.
    QString program;
    int i = 0;
    while (i < value.size() && value.at(i).isSpace())
        ++i;
    if (i < value.size() && value.at(i) == QLatin1Char('"')) {
        for (++i; i < value.size() && value.at(i) != QLatin1Char('"'); ++i) {
            // A backslash inside the quotes takes the next character literally, and a quote with
            // no closing one runs to the end, so the stored "/a\\$b c" reads back as /a$b c.
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            program += value.at(i);
        }
    } else {
        for (; i < value.size() && !value.at(i).isSpace(); ++i)
            program += value.at(i);
    }
    // Percent signs are undone last, after the quotes, because execLine doubled them before
    // quoting.
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return program;
}

} // namespace autorun
