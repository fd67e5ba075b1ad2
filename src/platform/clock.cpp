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
std::function<qint64()> &millisecondSource()
{
    static std::function<qint64()> source;
    return source;
}
QSize &screenOverride()
{
    static QSize size;
    return size;
}
} // namespace

QDateTime currentDateTime()
{
    if (clockOverride())
        return clockOverride()();
    // Working out the local time asks the C library, which looks at the time-zone file on disk at
    // every call, and the 200 ms tick asks five times a second. The offset from UTC found at one
    // lookup serves the rest of that local minute: time-zone and daylight-saving changes fall on
    // whole minutes, so every reading shows the wall-clock time a full lookup would.
    static qint64 minuteStart = 0;
    static qint64 minuteEnd = 0;
    static int offset = 0;
    const qint64 now = millisecondSource() ? millisecondSource()() : QDateTime::currentMSecsSinceEpoch();
    if (now < minuteStart || now >= minuteEnd) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
        offset = local.offsetFromUtc();
        minuteStart = now - (local.time().second() * 1000 + local.time().msec());
        minuteEnd = minuteStart + 60000;
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
}

void setClock(std::function<QDateTime()> clock) { clockOverride() = std::move(clock); }

void setMillisecondSource(std::function<qint64()> source) { millisecondSource() = std::move(source); }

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
