#include "platform/errors.h"

QString shortenedValue(const QString &value)
{
    constexpr int MaxShown = 40;
    int shown = 0;
    qsizetype end = 0;
    while (end < value.size() && shown < MaxShown) {
        // A surrogate pair is one character and is never cut in two.
        end += value.at(end).isHighSurrogate() && end + 1 < value.size() && value.at(end + 1).isLowSurrogate() ? 2 : 1;
        ++shown;
    }
    return end < value.size() ? value.left(end) + QChar(0x2026) : value;
}

QString exceptionMessage(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}
