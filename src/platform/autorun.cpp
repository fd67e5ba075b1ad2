#include "platform/autorun.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace autorun {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/pinlet-notes.desktop");
}

QString readValue(bool *opened)
{
    const QString path = entryPath();
    const bool folder = QDir().mkpath(QFileInfo(path).absolutePath());
    if (opened)
        *opened = folder;
    QFile file(path);
    if (!folder || !file.open(QIODevice::ReadOnly))
        return QString();
    QString exec;
    bool hidden = false;
    bool inEntry = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
        else if (inEntry && line.startsWith(QLatin1String("Hidden=")))
            hidden = line.mid(7).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return hidden ? QString() : exec;
}

void writeValue(const QString &command)
{
    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString content = QStringLiteral("[Desktop Entry]\nType=Application\nName=Pinlet Notes\n");
    content += QStringLiteral("Exec=") + command + QLatin1Char('\n');
    if (command.isEmpty())
        content += QStringLiteral("Hidden=true\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content.toUtf8()) < 0 || !file.flush())
        throw EInOutError(QStringLiteral("文件访问被拒绝"), 5);
}

} // namespace autorun
