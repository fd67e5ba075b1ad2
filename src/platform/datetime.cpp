/*
 * Converts between the date-time value and calendar fields, reads integers from text and formats
 * dates by pattern. Dates go through QDate's Julian day shifted by EpochJulianDay. The time of day
 * is the fraction of a day, rounded to whole milliseconds by timeMs, which DecodeTime,
 * DateTimeToQt and FormatDateTime all share. FormatDateTime decodes the value once and then walks
 * the pattern left to right, taking each run of one letter as a single field.
 */
#include "platform/datetime.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace {

// Julian day of 1899-12-30, the zero of the date-time value.
constexpr qint64 EpochJulianDay = 2415019;

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    // Index m - 1 needs m in 1-12; EncodeDate tests the month before it calls this, since || stops
    // at the first failing test.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Milliseconds of the time of day, as the framework rounds them.
qint64 timeMs(TDateTime value)
{
    // fabs makes values before the epoch count their fraction as a positive time, so -1.25 decodes
    // as 06:00.
    double frac = std::fabs(value - std::trunc(value));
    qint64 ms = qint64(std::llround(frac * MSecsPerDay));
    // A fraction such as 0.9999999 rounds to 86400000 ms, which would read as 24:00; it is held at
    // 23:59:59.999.
    return ms >= qint64(MSecsPerDay) ? qint64(MSecsPerDay) - 1 : ms;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    // The day is checked against the real month length, so 2023-02-29 throws while 2024-02-29
    // passes.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        throw EConvertError(QStringLiteral("日期编码参数无效"));
    // Example: 1900-01-01 has Julian day 2415021, giving 2415021 - 2415019 = 2.
    return double(QDate(year, month, day).toJulianDay() - EpochJulianDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("时间编码参数无效"));
    // Example: 12:00:00.000 is 43200000 ms, and 43200000 / 86400000 = 0.5.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
}

// trunc rounds toward zero, so -1.5 gives -1, not -2.
int DateOf(TDateTime value) { return int(std::trunc(value)); }

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    QDate::fromJulianDay(DateOf(value) + EpochJulianDay).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    // Example: 45296789 ms gives 12 h, then 2096789 / 60000 = 34 min, then 56 s and 789 ms.
    qint64 ms = timeMs(value);
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

int StrToInt(const QString &text)
{
    // Built only when a throw needs it; the quoted text is cut by shortenedValue.
    const auto fail = [&text]() {
        return EConvertError(QStringLiteral("'%1' 不是有效整数值").arg(shortenedValue(text)));
    };
    const int n = int(text.size());
    int i = 0;
    // Only leading spaces are skipped; a trailing space fails as a non-digit.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') && text.at(i + 1).toLower() == QLatin1Char('x')) {
        base = 16;
        i += 2;
    }
    // A text with no digits, such as "", "-" or "$", throws.
    if (i >= n)
        throw fail();
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).toLower().unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            throw fail();
        value = value * quint64(base) + quint64(digit);
        // Tested after each digit, so the 64-bit sum can never exceed 0xFFFFFFFF * 16 + 15 and
        // never wraps.
        if (value > 0xFFFFFFFFull)
            throw fail();
    }
    // Decimal numbers must fit a signed 32-bit integer; hexadecimal ones may use all 32 bits.
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        throw fail();
    // Example: "$FFFFFFFF" is 4294967295 and becomes -1; "-2147483648" passes the limit of
    // 0x80000000 and negates to INT_MIN.
    return negative ? qint32(0u - quint32(value)) : qint32(quint32(value));
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    const QLocale locale;
    // QDate numbers Monday 1 to Sunday 7, the form QLocale::dayName takes.
    const int dayOfWeek = QDate(year, month, day).dayOfWeek();

    QString out;
    // Set by an hour field and cleared by every other field but z; literals leave it alone, so in
    // "hh:mm" the mm reads as minutes.
    bool afterHour = false;
    const int n = format.size();
    int i = 0;
    // Counts how many times the letter repeats from i, in either case.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && format.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar ch = format.at(i);
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            // An unclosed quote copies the rest of the pattern.
            int k = format.indexOf(ch, i + 1);
            if (k < 0)
                k = n;
            out += format.mid(i + 1, k - i - 1);
            i = k + 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            int len = run(lc);
            // "y" and "yy" both give two digits; three or more y's give four digits and use up the
            // whole run.
            out += len <= 2 ? QString::number(year % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(year).rightJustified(4, QLatin1Char('0'));
            i += len;
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            int len = run(lc);
            // Only m or mm after an hour mean minutes; "mmm" there is still the month's short
            // name.
            if (afterHour && len <= 2) {
                out += len == 1 ? QString::number(minute) : QString::number(minute).rightJustified(2, QLatin1Char('0'));
            } else if (len == 1) {
                out += QString::number(month);
            } else if (len == 2) {
                out += QString::number(month).rightJustified(2, QLatin1Char('0'));
            } else if (len == 3) {
                out += locale.monthName(month, QLocale::ShortFormat);
            } else {
                out += locale.monthName(month, QLocale::LongFormat);
                // Only four letters are used, so "mmmmm" gives the long name followed by the month
                // number from the fifth m.
                len = qMin(len, 4);
            }
            i += len;
            afterHour = false;
        } else if (lc == QLatin1Char('d')) {
            // As with months, "ddddd" gives the long day name and then the day number.
            int len = qMin(run(lc), 4);
            if (len == 1)
                out += QString::number(day);
            else if (len == 2)
                out += QString::number(day).rightJustified(2, QLatin1Char('0'));
            else if (len == 3)
                out += locale.dayName(dayOfWeek, QLocale::ShortFormat);
            else
                out += locale.dayName(dayOfWeek, QLocale::LongFormat);
            i += len;
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            int len = qMin(run(lc), 2);
            out += len == 1 ? QString::number(hour) : QString::number(hour).rightJustified(2, QLatin1Char('0'));
            i += len;
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            int len = qMin(run(lc), 2);
            out += len == 1 ? QString::number(minute) : QString::number(minute).rightJustified(2, QLatin1Char('0'));
            i += len;
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            int len = qMin(run(lc), 2);
            out += len == 1 ? QString::number(second) : QString::number(second).rightJustified(2, QLatin1Char('0'));
            i += len;
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            // Three or more z's use up three letters and pad to three digits; otherwise one
            // letter, unpadded.
            int len = run(lc) >= 3 ? 3 : 1;
            out += len == 1 ? QString::number(msec) : QString::number(msec).rightJustified(3, QLatin1Char('0'));
            i += len;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

TDateTime DateTimeFromQt(const QDateTime &value)
{
    // The value's own date and time are used as they stand, with no time-zone conversion.
    const QDate d = value.date();
    const QTime t = value.time();
    return double(d.toJulianDay() - EpochJulianDay) +
           (((t.hour() * 60.0 + t.minute()) * 60.0 + t.second()) * 1000.0 + t.msec()) / MSecsPerDay;
}

QDateTime DateTimeToQt(TDateTime value)
{
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    return QDateTime(QDate::fromJulianDay(DateOf(value) + EpochJulianDay), QTime(h, n, s, ms));
}

TDateTime Now() { return DateTimeFromQt(platform::currentDateTime()); }

// Drops the time of day; Now is never before the epoch, so trunc is the date.
TDateTime Date() { return std::trunc(Now()); }
