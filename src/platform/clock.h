#pragma once
// The program's one source of the current time and of the primary screen's size, both of which
// tests can replace.
#include <QDateTime>
#include <QSize>
#include <functional>

namespace platform {

QDateTime currentDateTime();
void setClock(std::function<QDateTime()> clock); // an empty function restores the system clock

// The milliseconds since the epoch that the system clock reads (when no clock is set). Tests replace
// them to run the system clock itself across a daylight-saving change; an empty function restores
// the real ones.
void setMillisecondSource(std::function<qint64()> source);

QSize screenSize();
void setScreenSize(const QSize &size); // an invalid size restores the real screen

} // namespace platform
