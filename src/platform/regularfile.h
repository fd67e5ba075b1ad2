#pragma once
// Files that the user can name or replace (memos, sounds, videos, help, the autostart entry) are
// opened only when they are regular files. A FIFO, a device or a folder in their place is refused at
// once, before anything reads or writes it: opening a FIFO would wait for its other end for good.
#include <QIODevice>
#include <QString>

class QFile;

namespace regularfile {

// Whether the path names a regular file, directly or through symbolic links.
bool exists(const QString &path);

// Opens the file at file.fileName() in the given mode (ReadOnly, WriteOnly or ReadWrite, with
// Truncate; writing creates a missing file) without blocking: the file is opened non-blocking and its
// type checked on the open descriptor, so nothing can be put in its place in between. Anything but a
// regular file is closed again unread and unwritten, and not truncated. False on failure, with the
// reason for the user in `why`.
bool open(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);

// The reason open() gives for what is not a regular file.
QString notRegularText();

} // namespace regularfile
