#pragma once
// A temporary folder for tests of single files: paths in it, and whole-file reads and writes.
#include <QByteArray>
#include <QTemporaryDir>

// Whole-file reads and writes for test fixtures: the bytes of a file (empty when it cannot be read),
// and a write that replaces its content (false when it cannot be written).
QByteArray fileBytes(const QString &path);
bool putFileBytes(const QString &path, const QByteArray &data);

class ScratchFolder {
public:
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QByteArray bytes(const QString &name) const { return fileBytes(path(name)); }
    bool put(const QString &name, const QByteArray &data) { return putFileBytes(path(name), data); }

private:
    QTemporaryDir m_dir;
};
