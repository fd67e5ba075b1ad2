#pragma once
// A temporary folder for tests of single files: paths in it, and whole-file reads and writes.
#include <QByteArray>
#include <QTemporaryDir>

class ScratchFolder {
public:
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The file's bytes, or empty when it cannot be read.
    QByteArray bytes(const QString &name) const;
    // Replaces the file's content; false when it cannot be written.
    bool put(const QString &name, const QByteArray &data);

private:
    QTemporaryDir m_dir;
};
