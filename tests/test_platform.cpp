// Text files, date-time values and conversions, and the error box text.
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/textfile.h"

#include "support/scratchfolder.h"
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QtTest>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the platform layer directly, with no program running: clock readings across time-zone
// changes, code page 936 text files, integer and date conversion, date formatting, error box text,
// and opening only regular files.
class TestPlatform : public QObject {
    Q_OBJECT

private:
    // One scratch folder serves every slot in this object, so each test uses its own file names.
    ScratchFolder scratch;

private slots:
    // An English locale makes the month and weekday names in the formatDateTime rows predictable.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void systemClockShowsTheLocalWallClock()
    {
        // Read twice: the second reading comes from the offset kept for the minute.
        for (int i = 0; i < 2; ++i) {
            // Both readings are within a second of each other, and their offsets from UTC must
            // match.
            const QDateTime reference = QDateTime::currentDateTime();
            const QDateTime now = platform::currentDateTime();
            QCOMPARE(now.offsetFromUtc(), reference.offsetFromUtc());
            QVERIFY(qAbs(reference.msecsTo(now)) < 1000);
            // Rebuilding from date and time alone compares the wall-clock fields, not just the
            // instant.
            const QDateTime wall(now.date(), now.time());
            QVERIFY(qAbs(QDateTime(reference.date(), reference.time()).msecsTo(wall)) < 1000);
        }
    }

    // The system clock keeps the offset from UTC for the rest of a local minute; at the next minute
    // it asks again, so a daylight-saving change (whole hours, or half an hour on Lord Howe Island)
    // shows from its first millisecond, and a clock set back shows the earlier offset again.
    void systemClockFollowsDaylightSavingChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("before"); // UTC
        QTest::addColumn<QString>("localBefore");
        QTest::addColumn<int>("offsetBefore");
        QTest::addColumn<QDateTime>("after"); // UTC: the first millisecond after the change
        QTest::addColumn<QString>("localAfter");
        QTest::addColumn<int>("offsetAfter");
        // The trailing "Z" makes each parsed value a UTC instant.
        const auto utc = [](const char *text) { return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs); };
        // Berlin at 00:59:30 UTC is 01:59:30 at +3600 seconds. At 01:00 UTC the offset becomes
        // +7200, so local time jumps to 03:00.
        QTest::newRow("clocks go forward")
            << QByteArray("Europe/Berlin") << utc("2024-03-31T00:59:30.000Z") << "2024-03-31 01:59:30.000" << 3600
            << utc("2024-03-31T01:00:00.000Z") << "2024-03-31 03:00:00.000" << 7200;
        // One millisecond before 01:00 UTC is 02:59:59.999 at +7200. At 01:00 UTC it is 02:00:00
        // at +3600, so the same wall-clock hour comes twice.
        QTest::newRow("clocks go back") << QByteArray("Europe/Berlin") << utc("2024-10-27T00:59:59.999Z")
                                        << "2024-10-27 02:59:59.999" << 7200 << utc("2024-10-27T01:00:00.000Z")
                                        << "2024-10-27 02:00:00.000" << 3600;
        // 14:59:30 UTC plus 11 hours (39600 s) is 01:59:30 the next day. From 15:00 UTC the offset
        // is 10.5 hours (37800 s), giving 01:30:00.
        QTest::newRow("half an hour back")
            << QByteArray("Australia/Lord_Howe") << utc("2024-04-06T14:59:30.000Z") << "2024-04-07 01:59:30.000"
            << 39600 << utc("2024-04-06T15:00:00.000Z") << "2024-04-07 01:30:00.000" << 37800;
    }
    void systemClockFollowsDaylightSavingChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, before);
        QFETCH(QString, localBefore);
        QFETCH(int, offsetBefore);
        QFETCH(QDateTime, after);
        QFETCH(QString, localAfter);
        QFETCH(int, offsetAfter);
        // The test needs the system zoneinfo files and fails with this message rather than
        // skipping.
        QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)),
                 "the time-zone data (tzdata) is not installed");
        // TZ is saved so the guard can put it back, or unset it, even when a QCOMPARE returns
        // early.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const QByteArray oldZone = qgetenv("TZ");
        qint64 now = 0;
        const auto restore = qScopeGuard([&] {
            // Clears the injected millisecond source before TZ is restored.
            platform::setMillisecondSource({});
            if (hadZone)
                qputenv("TZ", oldZone);
            else
                qunsetenv("TZ");
            // tzset makes the C library read the restored TZ again.
            tzset();
        });
        qputenv("TZ", zone);
        tzset();
        // The clock now reads the local variable, so each reading sets the exact instant under
        // test.
        platform::setMillisecondSource([&now] { return now; });

        // A reading as wall-clock time, offset and the instant it stands for.
        const auto reading = [&now](const QDateTime &utc) {
            now = utc.toMSecsSinceEpoch();
            const QDateTime local = platform::currentDateTime();
            return QStringLiteral("%1 %2 %3")
                .arg(local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
                .arg(local.offsetFromUtc())
                .arg(local.toMSecsSinceEpoch() == now ? "same instant" : "another instant");
        };
        const auto expected = [](const QString &local, int offset) {
            return QStringLiteral("%1 %2 same instant").arg(local).arg(offset);
        };
        QCOMPARE(reading(before), expected(localBefore, offsetBefore));
        QCOMPARE(reading(after), expected(localAfter, offsetAfter));
        // The last millisecond of the changed minute must use the new offset. For the Berlin
        // forward row, 01:00:59.999 UTC reads as 03:00:59.999.
        const QDateTime lastOfMinute = after.addMSecs(59999);
        QCOMPARE(reading(lastOfMinute),
                 expected(lastOfMinute.toOffsetFromUtc(offsetAfter).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                          offsetAfter));
        // Going back to an earlier minute must ask for the offset again instead of reusing the one
        // kept for the later minute.
        QCOMPARE(reading(before), expected(localBefore, offsetBefore)); // the clock set back
        QCOMPARE(reading(after), expected(localAfter, offsetAfter));
    }

    void encodingMatchesCodePage936()
    {
        // Code page 936 bytes of "中文便条" and of ASCII stay byte for byte; a character the code
        // page lacks survives instead of becoming "?".
        QCOMPARE(textfile::encode(QStringLiteral("中文便条 abc")), QByteArray("\xd6\xd0\xce\xc4\xb1\xe3\xcc\xf5 abc"));
        const QString rare = QStringLiteral("€😀");
        // Characters outside the code page must come back unchanged from encode and decode.
        QCOMPARE(textfile::decode(textfile::encode(rare)), rare);
        QVERIFY(!textfile::encode(rare).contains('?'));
    }

    void writerUsesCrLfAndReaderAcceptsBoth()
    {
        textfile::Writer out(scratch.path("w.txt"));
        // Integers are written in decimal and booleans as TRUE or FALSE, each followed by CR LF.
        // write adds no line ending, and nothing is checked until commit.
        out.writeLine(-42);
        out.writeLine(true);
        out.writeLine(false);
        out.writeLine(QStringLiteral("标题"));
        out.write(QStringLiteral("tail"));
        out.commit();
        QCOMPARE(scratch.bytes("w.txt"), QByteArray("-42\r\nTRUE\r\nFALSE\r\n\xb1\xea\xcc\xe2\r\ntail"));

        QVERIFY(scratch.put("mixed.txt", "a\r\nb\nc\r\n\r\nlast"));
        // Lines split on both CR LF and bare LF. An empty line in the middle is kept, and so is a
        // last line with no break.
        QCOMPARE(textfile::readLines(scratch.path("mixed.txt")), QStringList({"a", "b", "c", "", "last"}));
        QVERIFY(scratch.put("final.txt", "a\r\n"));
        // A final break adds no empty line, and an empty file yields no lines at all.
        QCOMPARE(textfile::readLines(scratch.path("final.txt")), QStringList({"a"}));
        QVERIFY(scratch.put("empty.txt", ""));
        QCOMPARE(textfile::readLines(scratch.path("empty.txt")), QStringList());
    }

    void lineReaderReadsMissingLinesAsEmpty()
    {
        // Only the exact "TRUE" reads as true.
        textfile::LineReader in(QStringList({"TRUE", " TRUE", "true"}));
        QVERIFY(in.readBool());
        QVERIFY(!in.readBool());
        QVERIFY(!in.readBool());
        QVERIFY(in.eof());
        // Past the end, readBool gives false and readLine gives an empty string. readInt throws,
        // because an empty string is not an integer.
        QVERIFY(!in.readBool());
        QCOMPARE(in.readLine(), QString());
        QVERIFY_THROWS_EXCEPTION(EConvertError, in.readInt());
    }

    void failuresThrowTheFrameworkMessages()
    {
        // The writer sits inside the try because either its creation or its commit may throw.
        try {
            textfile::Writer out(scratch.path("missing-folder/1.txt"));
            out.writeLine(1);
            out.commit();
            QFAIL("no error");
        } catch (const EInOutError &e) {
            // The framework messages carry no full stop; the error box adds it.
            QCOMPARE(e.message(), QStringLiteral("无效文件名"));
        }
        try {
            textfile::readLines(scratch.path("nothing-here.txt"));
            QFAIL("no error");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), QStringLiteral("文件未找到"));
        }
    }

    // The previous file must survive a failed commit whole, with no temporary file left beside it.
    void failedWriteKeepsThePreviousFile()
    {
        // A file-size limit makes the write fail part-way, as a full disk would.
        QVERIFY(scratch.put("keep.txt", "old contents"));
        textfile::Writer out(scratch.path("keep.txt"));
        // The limit is lowered only after the writer is made and filled, so the failure comes
        // during commit.
        out.write(QString(100000, QLatin1Char('x')));
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the
        // process.
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            out.commit();
        } catch (const EInOutError &) {
            failed = true;
        }
        // The old limit is restored before any check, so a failed check cannot leave it lowered.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QCOMPARE(scratch.bytes("keep.txt"), QByteArray("old contents"));
        QCOMPARE(QDir(scratch.folder()).entryList({"keep.txt*"}, QDir::Files), QStringList({"keep.txt"}));
    }

    void replaceLeavesNoTemporaryFiles()
    {
        QDir().mkpath(scratch.path("clean"));
        // Three commits over the same name must leave one file holding the last value, "2".
        for (int i = 0; i < 3; ++i) {
            textfile::Writer out(scratch.path("clean/n.txt"));
            out.writeLine(i);
            out.commit();
        }
        QCOMPARE(QDir(scratch.path("clean")).entryList(QDir::Files), QStringList({"n.txt"}));
        QCOMPARE(scratch.bytes("clean/n.txt"), QByteArray("2\r\n"));
    }

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "200" << true << 200;
        QTest::newRow("negative") << "-35" << true << -35;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("leading blanks") << "  12" << true << 12;
        // "$" marks hexadecimal, so "$FF" is 255.
        QTest::newRow("hex") << "$FF" << true << 255;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int
        // literal.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
        // Values must fit in 32 bits. Leading blanks are skipped, but trailing ones fail.
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("word") << "abc" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
    }
    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        try {
            QCOMPARE(StrToInt(text), value);
            // A row that should fail but parses makes this check fail.
            QVERIFY(ok);
        } catch (const EConvertError &e) {
            QVERIFY(!ok);
            QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效整数值").arg(text));
        }
    }

    void conversionErrorQuotesAShortPrefix_data()
    {
        // A whole damaged line in the error box would take ages to lay out.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        // forty is 40 characters. Up to 40 are quoted whole, and anything longer is cut to 40 with
        // an ellipsis.
        const QString forty = QString(39, QLatin1Char('x')) + QLatin1Char('y');
        QTest::newRow("40 characters") << forty << forty;
        QTest::newRow("41 characters") << forty + QLatin1Char('z') << forty + QStringLiteral("…");
        QTest::newRow("1 MB line") << forty + QString(1 << 20, QLatin1Char('z')) << forty + QStringLiteral("…");
        // Forty emoji are 80 UTF-16 units. The cut counts characters, so all 40 survive and no
        // surrogate pair is split.
        const QString emoji = QStringLiteral("😀").repeated(40);
        QTest::newRow("no pair cut in two") << emoji + QStringLiteral("😀") << emoji + QStringLiteral("…");
        // Sixty Chinese characters are cut to the first 40, which is "便条" twenty times.
        QTest::newRow("Chinese") << QStringLiteral("便条").repeated(30)
                                 << QStringLiteral("便条").repeated(20) + QStringLiteral("…");
    }
    void conversionErrorQuotesAShortPrefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        try {
            StrToInt(text);
            QFAIL("no error");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效整数值").arg(quoted));
        }
    }

    void encodingChecksDatesAndTimes_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<bool>("ok");
        // a, b and c are year, month and day when isDate is set, and hour, minute and second
        // otherwise.
        QTest::newRow("leap day") << 2024 << 2 << 29 << true << true;
        QTest::newRow("no leap day") << 2023 << 2 << 29 << true << false;
        QTest::newRow("month 13") << 2024 << 13 << 1 << true << false;
        // Years run from 1 to 9999, hours up to 23 and seconds up to 59.
        QTest::newRow("year 0") << 0 << 1 << 1 << true << false;
        QTest::newRow("year 9999") << 9999 << 12 << 31 << true << true;
        QTest::newRow("zero date") << 1899 << 12 << 30 << true << true;
        QTest::newRow("23:59:59") << 23 << 59 << 59 << false << true;
        QTest::newRow("hour 25") << 25 << 0 << 0 << false << false;
        QTest::newRow("second 60") << 0 << 0 << 60 << false << false;
    }
    void encodingChecksDatesAndTimes()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(bool, isDate);
        QFETCH(bool, ok);
        try {
            const TDateTime v = isDate ? EncodeDate(a, b, c) : EncodeTime(a, b, c, 0);
            QVERIFY(ok);
            int x, y, z, ms;
            if (isDate)
                DecodeDate(v, x, y, z);
            else
                DecodeTime(v, x, y, z, ms);
            // Decoding must give back the exact fields that were encoded.
            QCOMPARE(QList<int>({x, y, z}), QList<int>({a, b, c}));
        } catch (const EConvertError &e) {
            QVERIFY(!ok);
            QCOMPARE(e.message(), isDate ? QStringLiteral("日期编码参数无效") : QStringLiteral("时间编码参数无效"));
        }
    }

    // Date values count days from 30 December 1899, which encodes as 0.
    void zeroIsTheEpoch() { QCOMPARE(EncodeDate(1899, 12, 30), 0.0); }

    void formatDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // The date is Tuesday 5 March 2024. "mmm" gives the short month name, "mmmm" the full one
        // and "dddd" the weekday.
        QTest::newRow("short style") << "mmm dd, yyyy"
                                     << "Mar 05, 2024";
        QTest::newRow("long style") << "dddd, mmm dd, yyyy"
                                    << "Tuesday, Mar 05, 2024";
        QTest::newRow("long month") << "dddd, mmmm dd, yyyy"
                                    << "Tuesday, March 05, 2024";
        QTest::newRow("time") << "hh:mm:ss"
                              << "07:08:09";
        QTest::newRow("loader hint date") << "  dd-mmm-yyyy"
                                          << "  05-Mar-2024";
        QTest::newRow("dialog hint date") << "  dd,mmm,yyyy, "
                                          << "  05,Mar,2024, ";
        // An "m" right after an hour means minutes, not the month.
        QTest::newRow("month after hour is minute") << "h:m"
                                                    << "7:8";
        // Text in single quotes is copied as it is, without the quotes.
        QTest::newRow("quoted") << "'dd' d"
                                << "dd 5";
    }
    void formatDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Adding a time value to a date value gives the combined date-time.
        QCOMPARE(FormatDateTime(format, EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0)), text);
    }

    void errorBoxAppendsFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chinese") << "无效文件名"
                                 << "无效文件名.";
        QTest::newRow("letter") << "I/O error 5"
                                << "I/O error 5.";
        // A message that ends in "." or "!" is left alone, and an empty message stays empty.
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("bang") << "Stop!"
                              << "Stop!";
        QTest::newRow("quote") << "'x' 不是有效整数值"
                               << "'x' 不是有效整数值.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxAppendsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Application::errorBoxText(message), shown);
    }

    // Files the user can name are opened only when they are regular files, without ever waiting on
    // a FIFO, and nothing else is truncated.
    void regularFilesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opens");
        // The write mode includes Truncate, so an opened existing file must be empty afterwards.
        const int read = QIODevice::ReadOnly, write = QIODevice::WriteOnly | QIODevice::Truncate;
        QTest::newRow("file, read") << "file" << read << true;
        QTest::newRow("file, write") << "file" << write << true;
        QTest::newRow("file, read and write") << "file" << int(QIODevice::ReadWrite) << true;
        QTest::newRow("missing, read") << "missing" << read << false;
        // A missing file may be created for writing, but it cannot be opened for reading.
        QTest::newRow("missing, write") << "missing" << write << true;
        QTest::newRow("FIFO, read") << "fifo" << read << false;
        QTest::newRow("FIFO, write") << "fifo" << write << false;
        // Even a FIFO that has a reader, where writing would not block, is refused.
        QTest::newRow("FIFO with a reader, write") << "fifo reader" << write << false;
        QTest::newRow("link to /dev/zero, read") << "zero" << read << false;
        QTest::newRow("folder, read") << "folder" << read << false;
        QTest::newRow("folder, write") << "folder" << write << false;
    }
    void regularFilesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, opens);
        const QString path =
            scratch.path(QStringLiteral("regular-") + QString(QTest::currentDataTag()).replace(QLatin1Char('/'), '_'));
        const QByteArray native = QFile::encodeName(path);
        int reader = -1;
        if (kind == "file")
            QVERIFY(scratch.put(QFileInfo(path).fileName(), "old"));
        else if (kind.startsWith("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        if (kind == "fifo reader")
            QVERIFY((reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK)) >= 0);

        QFile file(path);
        QString why;
        QCOMPARE(regularfile::open(file, QIODevice::OpenMode(mode), &why), opens);
        QCOMPARE(file.isOpen(), opens);
        // exists is true only for a regular file: the file set up beforehand, or the missing one
        // that was just created for writing.
        QCOMPARE(regularfile::exists(path), opens || kind == "file");
        if (opens) {
            QVERIFY(file.isSequential() == false);
            // Truncate leaves 0 bytes. Otherwise all 3 bytes of "old" remain, as with ReadWrite.
            QCOMPARE(file.size(), qint64(mode & QIODevice::Truncate ? 0 : 3));
        } else if (kind != "missing") {
            // Anything that exists but is not a regular file gets the shared reason text. A
            // missing file gets some other non-empty reason.
            QCOMPARE(why, regularfile::notRegularText());
        } else {
            QVERIFY(!why.isEmpty());
        }
        if (reader >= 0) {
            char byte;
            // A read of 0 bytes shows the FIFO was left with no data and no writer.
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0)); // nothing was written into it
            ::close(reader);
        }
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order.
QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
