#pragma once
// The date-time value (days since 1899-12-30, time of day as the fraction), its encoding and
// decoding, string-to-integer conversion and date formatting, with the program's error texts.
#include <QDateTime>
#include <QString>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

// Throws EConvertError "日期编码参数无效" unless year 1-9999, month 1-12 and the day exists.
TDateTime EncodeDate(int year, int month, int day);
// Throws EConvertError "时间编码参数无效" unless hour 0-23, minute and second 0-59, ms 0-999.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
// Whole days of the value (its date part).
int DateOf(TDateTime value);

// Decimal (or $-prefixed hexadecimal) 32-bit integer; throws EConvertError "'%s' 不是有效整数值"
// with the text, cut as shortenedValue() does, in place of %s.
int StrToInt(const QString &text);

// Date formatting with the framework's patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz, "mm" after an hour meaning minutes, quoted text copied. Month and day names come
// from the default locale.
QString FormatDateTime(const QString &format, TDateTime value);

TDateTime DateTimeFromQt(const QDateTime &value);
QDateTime DateTimeToQt(TDateTime value);

// The current local moment and date, read through the injectable clock.
TDateTime Now();
TDateTime Date();
