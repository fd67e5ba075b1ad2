#include "platform/gstreamer.h"

#include <QFile>

#include <sys/stat.h>

namespace gstreamer {

bool isRegularFile(const QString &path)
{
    struct stat status;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace gstreamer
