// Note files: the 23-line format, saving every note, loading at start-up and its failures.
#include "support/testprogram.h"

#include "platform/errors.h"
#include "platform/textfile.h"

#include <QAction>
#include <QTextEdit>
#include <QtTest>

// Qt Test cases that start the program inside a TestProgram, drive FormMain and its notes, and
// then check the files under note/ line by line or byte for byte. Each test slot builds its own
// TestProgram.
class TestNoteFile : public QObject {
    Q_OBJECT

private slots:
    // A double-click on the main form makes note 1. Saving it at once gives the default lines with
    // only the caption changed.
    void newNoteSavedAtOnceWritesTheDefaultLines()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        TFormNote *note = FormMain->Notes[1];
        note->CaptionText = QStringLiteral("标题");
        note->menuSaveNoteClick();
        QStringList expected = TestProgram::noteLines();
        // Index 21 is the 22nd line, which holds the caption; every other line keeps its default.
        expected[21] = QStringLiteral("标题");
        QCOMPARE(program.readLines("note/1.txt"), expected);
        // 23 lines, each ended by CR LF, and an empty text after them.
        QVERIFY(program.readBytes("note/1.txt").endsWith("\r\n\r\n"));
        // Exactly 23 pairs: one per header line. The empty text adds no break of its own.
        QCOMPARE(program.readBytes("note/1.txt").count("\r\n"), 23);
    }

    // firstTail is the end of the file after the first save. secondTail is the end after a restart
    // loads the file and saves it again, which shows what loading adds.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("firstTail");
        QTest::addColumn<QByteArray>("secondTail");
        // Loading gives the memo a final line break, so "abc" comes back as "abc" plus CR LF on
        // the second save.
        QTest::newRow("no final break gains one") << "abc" << QByteArray("\r\nabc") << QByteArray("\r\nabc\r\n");
        QTest::newRow("two breaks stay") << "abc\n\n" << QByteArray("\r\nabc\r\n\r\n") << QByteArray("\r\nabc\r\n\r\n");
        QTest::newRow("chinese lines") << "第一行\n第二行"
                                       << QByteArray("\r\n\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0")
                                       << QByteArray("\xb5\xda\xb6\xfe\xd0\xd0\r\n");
        // The no-break space is written as its own multi-byte sequence between a and b, not as a
        // plain space or "?".
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00a0b") << QByteArray("a\x81\x30\x84\x32") + "b"
                                             << QByteArray("a\x81\x30\x84\x32") + "b\r\n";
    }
    void textRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, firstTail);
        QFETCH(QByteArray, secondTail);
        {
            TestProgram program;
            program.start();
            FormMain->FormDblClick();
            FormMain->Notes[1]->NoteMemo->setPlainText(text);
            FormMain->SaveAllNotes();
            // On failure, the message is the hex dump of the whole file.
            QVERIFY2(program.readBytes("note/1.txt").endsWith(firstTail), program.readBytes("note/1.txt").toHex());
            // Stopping and starting again reads note/1.txt back from disk. NoteUsed[1] then shows
            // that the note took its old slot.
            program.stop();
            program.start();
            QVERIFY(FormMain->NoteUsed[1]);
            FormMain->SaveAllNotes();
            QVERIFY2(program.readBytes("note/1.txt").endsWith(secondTail), program.readBytes("note/1.txt").toHex());
        }
    }

    void loadRestoresEveryNoteInItsSlot()
    {
        TestProgram program;
        // Note 2: visible, Chinese title and text, armed alarm; note 5: hidden and locked, with a memo;
        // note 9: damaged (an impossible time); note 12: plain, after the damaged one.
        QStringList two = TestProgram::noteLines(30, 40, 250, 200);
        // Indices 4 and 5 are the caption and memo colours, checked below through PCaption and
        // PMemo.
        two[4] = QStringLiteral("5668590");
        two[5] = QStringLiteral("11663537");
        // Index 14 arms the alarm. Indices 15 to 17 are its hour, minute and second, and 18 to 20
        // its year, month and day, which the tooltip shows as "07:30:15  06-Mar-2024".
        two[14] = QStringLiteral("TRUE");
        two[15] = QStringLiteral("7");
        two[16] = QStringLiteral("30");
        two[17] = QStringLiteral("15");
        two[18] = QStringLiteral("2024");
        two[19] = QStringLiteral("3");
        two[20] = QStringLiteral("6");
        two[21] = QStringLiteral("会议");
        two[22] = QStringLiteral("/tmp/sound.wav");
        // Text lines follow the 23 header lines.
        two << QStringLiteral("第一行") << QStringLiteral("second");
        program.writeFile("note/2.txt", two, false);
        QStringList five = TestProgram::noteLines(300, 310, 150, 140);
        // Index 6 is the visible flag and index 7 the lock flag.
        five[6] = QStringLiteral("FALSE");
        five[7] = QStringLiteral("TRUE");
        five << QStringLiteral("locked text");
        program.writeFile("note/5.txt", five);
        // A .wav beside the note makes it load with menuVoiceMemo checked.
        program.writeBytes("note/5.wav", "RIFF");
        QStringList nine = TestProgram::noteLines();
        // Hour 25 cannot be encoded, so loading this note fails.
        nine[8] = QStringLiteral("25");
        program.writeFile("note/9.txt", nine);
        // The damaged bytes are kept to prove later that exit does not rewrite the file.
        const QByteArray damaged = program.readBytes("note/9.txt");
        program.writeFile("note/12.txt", TestProgram::noteLines(500, 20));
        // Names 0, 101 and 07 are not loaded and raise no error: only note 9 shows up in the error
        // list.
        program.writeFile("note/0.txt", TestProgram::noteLines());
        program.writeFile("note/101.txt", TestProgram::noteLines());
        program.writeFile("note/07.txt", TestProgram::noteLines());

        program.start();
        QCOMPARE(program.errors, QStringList({QStringLiteral("note/9.txt: 时间编码参数无效.")}));
        QList<int> used;
        // Reserved slots are left out, so only slots taken by loaded notes are counted.
        for (int n = 1; n <= 101; ++n)
            if (FormMain->NoteUsed[size_t(n)] && !FormMain->slotReserved(n))
                used << n;
        QCOMPARE(used, QList<int>({2, 5, 12}));

        TFormNote *a = FormMain->Notes[2];
        QCOMPARE(a->geometry(), QRect(30, 40, 250, 200));
        QVERIFY(a->isVisible());
        QCOMPARE(a->PCaption->color(), 5668590);
        QCOMPARE(a->PMemo->color(), 11663537);
        QVERIFY(a->AlarmOn);
        QVERIFY(a->menuNoteAlarm->isChecked());
        QVERIFY(!a->AlarmFired);
        QVERIFY(a->imgAlarm->isVisibleTo(a));
        QCOMPARE(a->imgAlarm->toolTip(), QStringLiteral("07:30:15  06-Mar-2024"));
        QCOMPARE(a->NoteCaption->text(), QStringLiteral("Mar 05, 2024 - 会议"));
        QCOMPARE(a->NoteCaption->x(), 24);
        QCOMPARE(a->AlarmSound, QStringLiteral("/tmp/sound.wav"));
        // Each loaded text line comes back followed by a line break, the last one included.
        QCOMPARE(notePlainText(a->NoteMemo), QStringLiteral("第一行\nsecond\n"));

        TFormNote *b = FormMain->Notes[5];
        QVERIFY(!b->isVisible());
        QVERIFY(b->menuLockNote->isChecked());
        QVERIFY(b->NoteMemo->isReadOnly());
        // A locked note cannot be deleted from its menu.
        QVERIFY(!b->menuDeletenote->isEnabled());
        QVERIFY(b->menuVoiceMemo->isChecked());
        QCOMPARE(b->NoteCaption->x(), 42);

        // The damaged note holds its slot: a new note does not take number 9 over, and nothing
        // writes its file.
        for (int i = 0; i < 7; ++i)
            FormMain->FormDblClick();
        // Worked example: slots 2, 5 and 12 are loaded and 9 is held, so the seven new notes take
        // 1, 3, 4, 6, 7, 8 and 10, and the next free slot is 11.
        QCOMPARE(FormMain->FindFreeSlot(), 11);
        QVERIFY(!FormMain->Notes[9]->isVisible());

        // Exit saves the notes. The loaded ones must come out unchanged, and the damaged one must
        // stay as it was.
        FormMain->menuExitClick();
        QCOMPARE(program.readBytes("note/9.txt"), damaged);
        QCOMPARE(program.readLines("note/2.txt"), two);
        QCOMPARE(program.readLines("note/5.txt"), five);
        // Only the header is compared for note 12; its text part is not checked.
        QCOMPARE(program.readLines("note/12.txt").mid(0, 23), TestProgram::noteLines(500, 20));
        // Exit also writes settings.ini.
        QVERIFY(QFileInfo::exists(program.path("settings.ini")));
    }

    void readingFailures_data()
    {
        // "line" is the zero-based index of the header line to spoil. "error" is the message
        // without the file prefix or the final full stop.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("word for left") << 0 << "ten"
                                       << "'ten' 不是有效整数值.";
        QTest::newRow("empty colour") << 4 << ""
                                      << "'' 不是有效整数值.";
        QTest::newRow("hour 25") << 8 << "25"
                                 << "时间编码参数无效.";
        QTest::newRow("29 Feb 2023") << 13 << "29"
                                     << "日期编码参数无效.";
        QTest::newRow("alarm second 60") << 17 << "60"
                                         << "时间编码参数无效.";
        QTest::newRow("alarm month 0") << 19 << "0"
                                       << "日期编码参数无效.";
    }
    void readingFailures()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, error);
        TestProgram program;
        QStringList lines = TestProgram::noteLines();
        lines[line] = value;
        // A day of 29 only fails in February of a year that is not a leap year, so year and month
        // are set to 2023 and 2.
        if (line == 13)
            lines[11] = QStringLiteral("2023"), lines[12] = QStringLiteral("2");
        program.writeFile("note/3.txt", lines);
        program.start();
        // The error box puts the file name in front of the message and adds the full stop.
        QCOMPARE(program.errors, QStringList({"note/3.txt: " + error}));
        QVERIFY(!FormMain->Notes[3]->isVisible());
        QCOMPARE(FormMain->FindFreeSlot(), 1);
    }

    void shortFileReadsMissingLinesAsEmpty()
    {
        TestProgram program;
        // Only the number lines: lines 22 and 23 and the text are missing, which is allowed.
        program.writeFile("note/4.txt", TestProgram::noteLines().mid(0, 21));
        // Line 7 in lower case: the note stays hidden; line 8 after a blank: not locked.
        QStringList odd = TestProgram::noteLines();
        // Only the exact text "TRUE" reads as true, so lower case and a leading blank both read as
        // false.
        odd[6] = QStringLiteral("true");
        odd[7] = QStringLiteral(" TRUE");
        program.writeFile("note/6.txt", odd);
        // A file that ends inside the number lines fails on the first missing number.
        program.writeFile("note/8.txt", TestProgram::noteLines().mid(0, 10));
        program.start();
        // Ten lines end before index 10, so the first missing number reads as an empty string and
        // fails to convert.
        QCOMPARE(program.errors, QStringList({QStringLiteral("note/8.txt: '' 不是有效整数值.")}));
        QVERIFY(FormMain->Notes[4]->isVisible());
        QCOMPARE(FormMain->Notes[4]->CaptionText, QString());
        QCOMPARE(notePlainText(FormMain->Notes[4]->NoteMemo), QString());
        QVERIFY(!FormMain->Notes[6]->isVisible());
        QVERIFY(!FormMain->Notes[6]->menuLockNote->isChecked());
    }

    void missingNoteFolderFailsEverySave()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->FormDblClick();
        // Removing the folder after the notes exist makes every file write fail.
        QDir(program.path("note")).removeRecursively();
        try {
            // SaveAllNotes tries every note before it throws, since the single message lists both
            // files.
            FormMain->SaveAllNotes();
            QFAIL("no error");
        } catch (const EInOutError &e) {
            // One line for the reason they share, naming every file.
            QCOMPARE(e.message(), QStringLiteral("note/1.txt, note/2.txt: 无效文件名."));
        }
    }

    void undeleteItemFollowsTheStoreAtStartUp()
    {
        TestProgram program;
        // The mere presence of note/delete.txt at start-up enables the undelete item.
        program.writeFile("note/delete.txt", TestProgram::noteLines());
        program.start();
        QVERIFY(FormMain->menuUndeleteLastNote->isEnabled());
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order.
QTEST_MAIN(TestNoteFile)
#include "test_notefile.moc"
