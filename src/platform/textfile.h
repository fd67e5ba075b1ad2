#pragma once
// Whole-file text reading and writing in the program's code page (GB18030, a superset of code page 936).
// Lines are written with CR LF; reading accepts CR LF or LF. Every failure throws EInOutError.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace textfile {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// Reads every line of a file. A final line without a line end is a line; a final line end adds none.
QStringList readLines(const QString &path);

// Builds a file's content in memory and replaces the file atomically on commit(): a temporary file
// in the same folder is written, flushed and synced, then renamed over the old one. A failed
// commit leaves the previous file whole.
class Writer {
public:
    explicit Writer(QString path);
    void write(const QString &text);
    void writeLine(const QString &text);
    void writeLine(int value);
    void writeLine(bool value);
    void commit();

private:
    QString m_path;
    QByteArray m_data;
};

// Reads lines one after another; a line past the end reads as empty.
class LineReader {
public:
    explicit LineReader(const QStringList &lines) : m_lines(lines) {}
    bool eof() const { return m_next >= m_lines.size(); }
    QString readLine() { return eof() ? QString() : m_lines.at(m_next++); }
    int readInt();
    bool readBool() { return readLine() == QLatin1String("TRUE"); }

private:
    QStringList m_lines;
    int m_next = 0;
};

// Removes the temporary files that a commit() cut short by the end of the process left in `folder`:
// regular files named "<name>.tmp-" followed by exactly six letters or digits. Nothing else is touched.
void removeStaleTemporaries(const QString &folder);

} // namespace textfile
