// settings.ini: reading with its fallbacks, bytes that do not decode, writing the 15 lines.
#include "support/testprogram.h"

#include "platform/textfile.h"

#include <QDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT

    static QStringList fullFile()
    {
        return {"Note Table",       "7", "2",   "FALSE", "TRUE", "FALSE", "37", "TRUE", "Alarm Table", "3",
                "/home/u/ring.mp3", "0", "300", "400",   "3"};
    }

    // Fields follow the file's value lines in order (2 to 8, then 10 to 15), and values() fills
    // them by aggregate initialisation, so reordering a field silently pairs it with the wrong
    // member.
    struct Values {
        int autoSave, dateStyle;
        bool confirm, share, keep;
        int backup;
        bool menuStyle;
        int soundMode;
        QString sound;
        int repeat, left, top, color;
    };
    static Values values()
    {
        // FormMain must already exist, so values() is only called after program.start().
        const TFormMain *m = FormMain;
        return {m->AutoSaveMin,     m->DateStyle,    m->ConfirmDel,     m->ShareAccount, m->KeepDailyBackup,
                m->SaveDailyBackup, m->NewMenuStyle, m->AlarmSoundMode, m->SoundFile,    m->RepeatSound,
                m->NextLeft,        m->NextTop,      m->ColorIndex};
    }

private slots:
    void missingFileGivesDefaultsAndIsWrittenAtExit()
    {
        TestProgram program;
        program.start();
        const Values v = values();
        QCOMPARE(v.autoSave, 5);
        QCOMPARE(v.dateStyle, 1);
        QVERIFY(v.confirm && v.share && v.keep && v.menuStyle);
        QCOMPARE(v.backup, 1);
        QCOMPARE(v.soundMode, 2);
        QCOMPARE(v.sound, program.path("sounds/Cuckoo.wav"));
        QCOMPARE(v.repeat, 6);
        QCOMPARE(QList<int>({v.left, v.top, v.color}), QList<int>({10, 20, 1}));
        // Start-up reads the defaults without creating the file; only the exit save writes it.
        QVERIFY(!QFileInfo::exists(program.path("settings.ini")));
        FormMain->menuExitClick();
        QCOMPARE(program.readLines("settings.ini"),
                 QStringList({"Note Table", "5", "1", "TRUE", "TRUE", "TRUE", "1", "TRUE", "Alarm Table", "2",
                              program.path("sounds/Cuckoo.wav"), "6", "10", "20", "1"}));
        // Checks on the raw bytes that the last value, ColorIndex 1, is itself followed by CR LF.
        QVERIFY(program.readBytes("settings.ini").endsWith("1\r\n"));
    }

    void fullFileRoundTrips()
    {
        TestProgram program;
        QStringList lines = fullFile();
        lines << "ignored line after the fifteenth";
        lines[0] = "anything";
        program.writeFile("settings.ini", lines);
        program.start();
        const Values v = values();
        QCOMPARE(v.autoSave, 7);
        QCOMPARE(v.dateStyle, 2);
        QVERIFY(!v.confirm && v.share && !v.keep && v.menuStyle);
        QCOMPARE(v.backup, 37);
        QCOMPARE(v.sound, QStringLiteral("/home/u/ring.mp3"));
        QCOMPARE(QList<int>({v.repeat, v.left, v.top, v.color}), QList<int>({0, 300, 400, 3}));
        FormMain->SaveSettings();
        QCOMPARE(program.readLines("settings.ini"), fullFile());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("ints"); // AutoSaveMin, DateStyle, SaveDailyBackup, AlarmSoundMode, RepeatSound,
                                              // NextLeft, NextTop, ColorIndex
        QTest::addColumn<QString>("sound");
        QStringList twelve = fullFile().mid(0, 12);
        QTest::newRow("12 lines") << twelve << QList<int>({7, 2, 37, 3, 0, 10, 20, 1}) << "/home/u/ring.mp3";
        QStringList badTwo = fullFile();
        badTwo[1] = "five";
        QTest::newRow("line 2 not a number") << badTwo << QList<int>({0, 0, 0, 0, 0, 10, 20, 1}) << "";
        QStringList badTwelve = fullFile();
        badTwelve[11] = "";
        QTest::newRow("empty line 12") << badTwelve << QList<int>({7, 2, 37, 3, 0, 10, 20, 1}) << "/home/u/ring.mp3";
        QStringList negative = fullFile();
        negative[6] = "-5";
        negative[14] = "9";
        // Values are taken as written with no range check: a backup of -5 and colour 9 both come
        // through.
        QTest::newRow("negative backup, colour 9")
            << negative << QList<int>({7, 2, -5, 3, 0, 300, 400, 9}) << "/home/u/ring.mp3";
    }
    void damagedFiles()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, ints);
        QFETCH(QString, sound);
        TestProgram program;
        program.writeFile("settings.ini", lines);
        program.start();
        const Values v = values();
        QCOMPARE(QList<int>({v.autoSave, v.dateStyle, v.backup, v.soundMode, v.repeat, v.left, v.top, v.color}), ints);
        QCOMPARE(v.sound, sound);
        // None of these damaged files raises a message.
        QVERIFY(program.errors.isEmpty());
    }

    void undecodableLineCostsOnlyItsOwnValue_data()
    {
        QTest::addColumn<QList<int>>("bad"); // lines holding bytes that do not decode; 16 is an added line
        QTest::addColumn<QString>("told");   // the line numbers the box gives, or empty for no box
        // A bad byte on a label line or on an added 16th line costs no value and raises no
        // message.
        QTest::newRow("marker line 1") << QList<int>{1} << "";
        QTest::newRow("marker line 9") << QList<int>{9} << "";
        QTest::newRow("a 16th line") << QList<int>{16} << "";
        QTest::newRow("UTF-8 path on the sound line") << QList<int>{11} << "11";
        // Two bad value lines give one message listing both numbers.
        QTest::newRow("date style and sound") << QList<int>{3, 11} << "3、11";
    }
    void undecodableLineCostsOnlyItsOwnValue()
    {
        QFETCH(QList<int>, bad);
        QFETCH(QString, told);
        TestProgram program;
        QList<QByteArray> lines;
        for (const QString &line : fullFile())
            lines << textfile::encode(line);
        lines << "sixteen";
        for (const int n : bad)
            lines[n - 1] = n == 11 ? QByteArray("/home/u/\xe4\xb8\xad.mp3") : lines[n - 1] + "\xff";
        // CR LF after every line, the last included; kept to compare byte for byte with the .bak
        // copy.
        const QByteArray original = lines.join("\r\n") + "\r\n";
        program.writeBytes("settings.ini", original);
        program.start();

        // A value whose line does not decode keeps what it held before the file was read.
        const Values v = values();
        // DateStyle is 0, the value before reading, not the default 1 seen when the file is
        // missing.
        QCOMPARE(v.dateStyle, bad.contains(3) ? 0 : 2);
        QCOMPARE(v.sound, bad.contains(11) ? QString() : QStringLiteral("/home/u/ring.mp3"));
        // Every other value still comes from its own line.
        QCOMPARE(QList<int>({v.autoSave, v.backup, v.soundMode, v.repeat, v.left, v.top, v.color}),
                 QList<int>({7, 37, 3, 0, 300, 400, 3}));
        QVERIFY(!v.confirm && v.share && !v.keep && v.menuStyle);
        if (told.isEmpty()) {
            QVERIFY(program.errors.isEmpty());
            FormMain->menuExitClick();
            // With no message the exit save rewrites the file in full and makes no .bak.
            QCOMPARE(program.readLines("settings.ini"), fullFile());
            QVERIFY(!QFileInfo::exists(program.path("settings.ini.bak")));
        } else {
            // Told once, and the original's bytes are kept beside it before the save replaces it.
            QCOMPARE(program.errors,
                     QStringList({QStringLiteral("settings.ini: 第 %1 行含有无法识别的字符, 未读入. 保存设置前, "
                                                 "原文件将另存为 settings.ini.bak.")
                                      .arg(told)}));
            FormMain->menuExitClick();
            QCOMPARE(program.readBytes("settings.ini.bak"), original);
            QCOMPARE(program.readLines("settings.ini").value(10), v.sound);
            // Neither the copy nor the save adds a second message.
            QCOMPARE(program.errors.size(), 1);
        }
    }

    void originalIsNotReplacedWithoutItsCopy()
    {
        TestProgram program;
        QByteArray original = textfile::encode(fullFile().join("\r\n") + "\r\n");
        original.replace("ring", "\xe4\xb8\xad");
        program.writeBytes("settings.ini", original);
        // A directory at the .bak path keeps the copy from being made.
        QVERIFY(QDir().mkpath(program.path("settings.ini.bak")));
        program.start();
        QCOMPARE(program.errors.size(), 1);
        // The copy cannot be made: the save fails naming it, and settings.ini stays as it was; the
        // notes are saved and the program keeps running.
        FormMain->FormDblClick();
        FormMain->menuExitClick();
        // The second message names the copy that could not be made.
        QCOMPARE(program.errors.value(1), QStringLiteral("settings.ini.bak: 文件访问被拒绝."));
        QCOMPARE(program.readBytes("settings.ini"), original);
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
        // Once the copy can be made, the next save makes it, then replaces the file.
        QVERIFY(QDir(program.path("settings.ini.bak")).removeRecursively());
        // SaveSettings now makes the copy and then replaces settings.ini.
        FormMain->SaveSettings();
        QCOMPARE(program.readBytes("settings.ini.bak"), original);
        // The sound line is empty because that line was never read.
        QCOMPARE(program.readLines("settings.ini").value(10), QString());
    }

    void booleansNeedExactTrue()
    {
        TestProgram program;
        QStringList lines = fullFile();
        // Lowercase "true" on ConfirmDel's line (default TRUE) reads as false, not as the default.
        lines[3] = "true";
        // A trailing space is enough to make ShareAccount false.
        lines[4] = "TRUE ";
        program.writeFile("settings.ini", lines);
        program.start();
        QVERIFY(!FormMain->ConfirmDel);
        QVERIFY(!FormMain->ShareAccount);
    }

    void newNotesAdvanceThePlacementKeptInTheFile()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->FormDblClick();
        FormMain->SaveSettings();
        const QStringList lines = program.readLines("settings.ini");
        // Two new notes from 10, 20 with steps of 70 give 150 and 160, and ColorIndex goes from 1
        // to 3.
        QCOMPARE(lines.mid(12), QStringList({"150", "160", "3"}));
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
