#pragma once
// Whole-file text reading and writing in the program's code page: GB18030, except that the single
// byte 0x80 stands for the euro sign as in code page 936, so every byte sequence of code page 936
// comes back byte for byte; GB18030's own euro sign (A2 E3, as older saves hold it) reads as the
// euro sign too and is written back as 0x80. Lines are written with CR LF; reading accepts CR LF
// or LF. Only regular files are read or replaced. Every I/O failure throws EInOutError.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace textfile {

QByteArray encode(const QString &text);
// Bytes that do not decode become U+FFFD or are dropped; readLines refuses them instead.
QString decode(const QByteArray &bytes);

// Reads every line of a file. A final line without a line end is a line; a final line end adds none.
// A line whose bytes do not decode to text that encodes back to exactly those bytes throws
// EConvertError "第 n 行含有无法识别的字符", so a damaged file is never taken in and later written
// back without the bytes that did not decode.
QStringList readLines(const QString &path);

// The bytes of a whole regular file, as readLines reads them.
QByteArray readBytes(const QString &path);
// A file's bytes cut into lines as readLines cuts them, each without its line end, not decoded.
QList<QByteArray> splitLines(const QByteArray &data);
// Decodes one line's bytes. False when they are not text of the code page (a byte that does not
// decode, a lead byte cut off); `text` then holds what could be made of them.
bool decodeLine(QByteArrayView bytes, QString &text);

// A one-line value (a title, a file name) with each line break (CR LF, CR, LF, U+2028, U+2029) made
// one blank, so that it can never add a line to a positional file.
QString oneLine(const QString &text);

// Builds a file's content in memory and replaces the file atomically on commit(): a temporary file
// in the target's folder is written, flushed and synced, then renamed over the old one, and the
// folder is synced so that the rename survives a power cut. A failed commit leaves the previous
// file whole. A symlink is written through to its target; the replaced
// file keeps its permission bits; a file without any write bit or one that is not a regular file
// is refused. When the bytes equal what was last read from or written to that file, and the file
// on disk is still the one seen then, commit() writes nothing.
class Writer {
public:
    explicit Writer(QString path);
    void write(const QString &text);
    // Bytes taken as they are, for a file kept byte for byte.
    void writeBytes(const QByteArray &bytes);
    // A one-line value: a line break inside it (CR LF, CR, LF, U+2028, U+2029) is written as one
    // blank, so the value can never add a line to the file.
    void writeLine(const QString &text);
    void writeLine(int value);
    void writeLine(bool value);
    void commit();

private:
    QString m_path;
    QByteArray m_data;
};

// A copy of a whole regular file that replaces `to` as commit() does. Throws EInOutError.
void copyFile(const QString &from, const QString &to);
// Renames `from` to `to` (replacing it), then syncs the folders. Throws EInOutError when the rename
// fails; once it has happened, a folder that cannot be synced is not reported.
void moveFile(const QString &from, const QString &to);
// Removes a file, then syncs its folder. False when there was nothing to remove or it could not go.
bool removeFile(const QString &path);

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
// The same for a file that is a symlink: the temporaries that a save through it left beside its
// target ("<target's name>.tmp-" and six letters or digits), and no other file of that folder.
void removeStaleTemporariesOfLink(const QString &path);

} // namespace textfile
