#include "platform/clock.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}
QSize &screenOverride()
{
    static QSize size;
    return size;
}
} // namespace

QDateTime currentDateTime() { return clockOverride() ? clockOverride()() : QDateTime::currentDateTime(); }

void setClock(std::function<QDateTime()> clock) { clockOverride() = std::move(clock); }

QSize screenSize()
{
    if (screenOverride().isValid())
        return screenOverride();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1024, 768);
}

void setScreenSize(const QSize &size) { screenOverride() = size; }

} // namespace platform
