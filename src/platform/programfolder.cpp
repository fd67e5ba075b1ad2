/*
 * Gives the program's folder, a test override when one is set or else the executable's folder,
 * always ending in "/".
 */
#include "platform/programfolder.h"

#include <QCoreApplication>

namespace platform {

namespace {
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    QString folder = folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void setProgramFolder(const QString &folder) { folderOverride() = folder; }

} // namespace platform
