#pragma once
// What the filter graph and the multimedia players share on GStreamer.
#include <QString>

namespace gstreamer {

// Whether the path names a regular file, directly or through symbolic links. Only such files are
// handed to GStreamer: opening a FIFO or a device would block or never end.
bool isRegularFile(const QString &path);

} // namespace gstreamer
