#include "support/scratchfolder.h"

#include <QFile>

QByteArray ScratchFolder::bytes(const QString &name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ScratchFolder::put(const QString &name, const QByteArray &data)
{
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
