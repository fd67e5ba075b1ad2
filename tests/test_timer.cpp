// The main timer: nothing before start-up has ended, the periodic save, the first tick, alarms.
#include "support/notes.h"
#include "support/testprogram.h"

#include "media/play.h"
#include "platform/application.h"
#include "platform/filtergraph.h"
#include "support/mediafixtures.h"

#include <QTimer>
#include <QtTest>

namespace {
// Every tick and alarm in these tests falls on 5 March 2024 unless day is given, so at(10, 15, 30,
// 6) is the same clock time one day after the day the alarms are armed for.
QDateTime at(int h, int m, int s, int day = 5) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

// Records the order in which note windows are shown.
class ShowOrder : public QObject {
public:
    QList<int> shown;
    // Records only Show events and returns false so the note still handles each one; the cast
    // assumes the filter is installed on note windows alone.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown << static_cast<TFormNote *>(watched)->NoteNumber;
        return false;
    }
};
} // namespace

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    // With StartupEnded cleared after start-up, a tick must change nothing: the timer keeps its 1
    // ms interval, the main window stays shown, and LastSaveMinute stays at 100, a value no clock
    // minute takes, so no save ran at minute 15.
    void nothingBeforeStartUpHasEnded()
    {
        TestProgram program;
        program.writeFile("note/1.txt", TestProgram::noteLines());
        program.start();
        FormMain->StartupEnded = false;
        FormMain->show();
        tickAt(program, at(10, 15, 0));
        QCOMPARE(FormMain->Timer->interval(), 1);
        QVERIFY(FormMain->isVisible());
        QCOMPARE(FormMain->LastSaveMinute, 100);
    }

    // The first tick after start-up does three things at once: it raises the interval from 1 to
    // 200 ms, hides the main window, and saves, recording minute 15 of the tick time in
    // LastSaveMinute.
    void firstTickSavesSlowsDownAndHides()
    {
        TestProgram program;
        program.writeFile("note/1.txt", TestProgram::noteLines(), false);
        program.writeFile("note/4.txt", TestProgram::noteLines(50, 60));
        program.start();
        FormMain->show();
        QCOMPARE(FormMain->Timer->interval(), 1);
        tickAt(program, at(10, 15, 0));
        QCOMPARE(FormMain->Timer->interval(), 200);
        QVERIFY(!FormMain->isVisible());
        QCOMPARE(FormMain->LastSaveMinute, 15);
        // Both files rewritten by the save (a text always ends with a line break after it).
        QVERIFY(program.readBytes("note/1.txt").endsWith("\r\n\r\n"));
        // The values 50 and 60 given to noteLines survive the rewrite as the note's first two
        // lines.
        QCOMPARE(program.readLines("note/4.txt").mid(0, 2), QStringList({"50", "60"}));
    }

    // Only the minute number decides a save, so 10:15:59 and 11:15:20 both count as minute 15 and
    // are skipped, while 11:16 saves. Removing the file after each save lets its reappearance show
    // that the next save ran.
    void savesOnceEachChangeOfMinute()
    {
        TestProgram program;
        program.start();
        // The double click creates note 1, which gives the save a file to write.
        FormMain->FormDblClick();
        tickAt(program, at(10, 15, 0));
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
        QFile::remove(program.path("note/1.txt"));
        tickAt(program, at(10, 15, 59));
        QVERIFY(!QFileInfo::exists(program.path("note/1.txt")));
        // An hour later, the same minute number: still no save.
        tickAt(program, at(11, 15, 20));
        QVERIFY(!QFileInfo::exists(program.path("note/1.txt")));
        tickAt(program, at(11, 16, 0));
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
    }

    void failedSaveShowsOneBoxAndRetriesNextMinute()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->show();
        // With the note folder gone, saving note/1.txt fails and is reported with the message
        // compared below.
        QDir(program.path("note")).removeRecursively();
        tickAt(program, at(10, 15, 0));
        QCOMPARE(program.errors, QStringList({QStringLiteral("note/1.txt: 无效文件名.")}));
        // The first-tick step still ran.
        QCOMPARE(FormMain->Timer->interval(), 200);
        QVERIFY(!FormMain->isVisible());
        // Two more ticks in minute 15 neither retry nor report, so exactly one error stays listed.
        tickAt(program, at(10, 15, 1));
        tickAt(program, at(10, 15, 30));
        QCOMPARE(program.errors.size(), 1);
        QDir().mkpath(program.path("note"));
        // At minute 16 the save is tried again; with the folder back it succeeds and adds no
        // error.
        tickAt(program, at(10, 16, 0));
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
    }

    // The hook stands in for the error box and runs inside the 10:15 tick, so every tick it makes
    // is nested in the failing one.
    void ticksInsideTheErrorBoxRetryEachMinuteWithoutASecondBox()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        QDir(program.path("note")).removeRecursively();
        // The hook increments nested each time it runs; ending at 1 proves the nested 10:16
        // failure opened no second box.
        int nested = 0;
        bool savedInsideTheBox = false;
        Application::setErrorBoxHook([&](const QString &text) {
            program.errors << text;
            ++nested;
            // Ticks keep running while the box is open: the next minute fails again without a
            // second box; once the disk is back, the minute after that saves.
            tickAt(program, at(10, 16, 0));
            QDir().mkpath(program.path("note"));
            tickAt(program, at(10, 16, 30));
            // At 10:16:30 the folder exists again, but minute 16 was already tried, so nothing is
            // written until minute 17.
            QVERIFY(!QFileInfo::exists(program.path("note/1.txt")));
            tickAt(program, at(10, 17, 0));
            savedInsideTheBox = QFileInfo::exists(program.path("note/1.txt"));
        });
        tickAt(program, at(10, 15, 0));
        QCOMPARE(nested, 1);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(savedInsideTheBox);
    }

    // Each row changes one input from the due case: armed, not fired, day 5, alarm at 10:15:30.
    void alarmDue_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<int>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("due");
        QTest::newRow("that second") << true << false << 5 << QTime(10, 15, 30) << true;
        QTest::newRow("not armed") << false << false << 5 << QTime(10, 15, 30) << false;
        QTest::newRow("already fired") << true << true << 5 << QTime(10, 15, 30) << false;
        QTest::newRow("other day") << true << false << 4 << QTime(10, 15, 30) << false;
        QTest::newRow("next day") << true << false << 6 << QTime(10, 15, 30) << false;
        QTest::newRow("a second later") << true << false << 5 << QTime(10, 15, 31) << false;
        QTest::newRow("another hour") << true << false << 5 << QTime(11, 15, 30) << false;
    }
    void alarmDue()
    {
        QFETCH(bool, on);
        QFETCH(bool, fired);
        QFETCH(int, day);
        QFETCH(QTime, time);
        QFETCH(bool, due);
        // The alarm time's own date part and milliseconds play no part.
        const TDateTime alarmTime = 3.0 + EncodeTime(time.hour(), time.minute(), time.second(), 400);
        // The 0.7 day fraction is 16:48, not 10:15:30, yet the first row is due, so only its date
        // part counts and must equal day 5, while the time is checked against the separate hour,
        // minute and second 10, 15, 30.
        QCOMPARE(::alarmDue(on, fired, EncodeDate(2024, 3, day) + 0.7, alarmTime, DateOf(EncodeDate(2024, 3, 5)), 10,
                            15, 30),
                 due);
    }

    void alarmFiresOnceAndShowsItsNote()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        TFormNote *note = FormMain->Notes[1];
        armAlarm(note, at(10, 15, 30));
        note->hide();
        FormMain->UpdateMenu();
        // One second early the alarm stays armed.
        tickAt(program, at(10, 15, 29));
        QVERIFY(note->AlarmOn);
        // Firing clears AlarmOn and sets AlarmFired, unchecks the note's alarm menu item, hides
        // the alarm image and clears its tooltip, and shows the note that was hidden before.
        tickAt(program, at(10, 15, 30));
        QVERIFY(!note->AlarmOn);
        QVERIFY(note->AlarmFired);
        QVERIFY(!note->menuNoteAlarm->isChecked());
        QVERIFY(!note->imgAlarm->isVisibleTo(note));
        QCOMPARE(note->imgAlarm->toolTip(), QString());
        QVERIFY(note->isVisible());
        QCOMPARE(note->NoteCaption->x(), 6);
        // A restart finds it not armed, with its time kept.
        FormMain->SaveAllNotes();
        program.stop();
        program.start();
        QVERIFY(!FormMain->Notes[1]->AlarmOn);
        QVERIFY(!FormMain->Notes[1]->AlarmFired);
        QCOMPARE(program.readLines("note/1.txt").mid(14, 7),
                 QStringList({"FALSE", "10", "15", "30", "2024", "3", "5"}));
    }

    // The ticks at :29 and :31 skip the alarm's second, and the tick at 10:15:30 on day 6 has the
    // wrong date, so none of them fires the alarm.
    void missedSecondNeverFires()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        armAlarm(FormMain->Notes[1], at(10, 15, 30));
        tickAt(program, at(10, 15, 29));
        tickAt(program, at(10, 15, 31));
        tickAt(program, at(10, 15, 30, 6));
        QVERIFY(FormMain->Notes[1]->AlarmOn);
        QVERIFY(!FormMain->Notes[1]->AlarmFired);
    }

    // Note 2 is armed before note 1, yet the notes are shown as 1 then 2, so firing follows note
    // number, not arming order.
    void twoAlarmsInOneSecondFireInSlotOrder()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->FormDblClick();
        armAlarm(FormMain->Notes[2], at(10, 15, 30));
        armAlarm(FormMain->Notes[1], at(10, 15, 30));
        ShowOrder order;
        for (int n : {2, 1}) {
            FormMain->Notes[size_t(n)]->hide();
            FormMain->Notes[size_t(n)]->installEventFilter(&order);
        }
        tickAt(program, at(10, 15, 30));
        QCOMPARE(order.shown, QList<int>({1, 2}));
        QVERIFY(FormMain->Notes[1]->AlarmFired && FormMain->Notes[2]->AlarmFired);
    }

    // An alarm with a sound plays it with the play window hidden and shows the tray's stop item.
    void alarmSoundPlaysHiddenAndEnds()
    {
        TestProgram program;
        program.start();
        const QString wav = mediafixtures::shortWav(program.folder());
        FormMain->FormDblClick();
        armAlarm(FormMain->Notes[1], at(10, 15, 30), wav);
        tickAt(program, at(10, 15, 30));
        QVERIFY(FormMain->menuStopPlaying->isVisible());
        QCOMPARE(FormPlay->FilterGraph->state(), TFilterGraph::Playing);
        QVERIFY(!FormPlay->isVisible());
        // At the end of the sound the play window closes itself and the tray item goes.
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->menuStopPlaying->isVisible(), 15000);
        QVERIFY(!FormPlay->FilterGraph->active());
        QVERIFY(program.errors.isEmpty());
    }

    // When both notes fire in one second, note 2's sound is handled after note 1's. A missing file
    // for note 2 leaves the graph stopped even though note 1's file exists, and a missing file for
    // note 1 does not keep note 2's from playing.
    void twoAlarmsInOneSecondLeaveTheLastExistingSound_data()
    {
        QTest::addColumn<bool>("firstExists");
        QTest::addColumn<bool>("secondExists");
        QTest::addColumn<TFilterGraph::State>("state");
        QTest::newRow("both") << true << true << TFilterGraph::Playing;
        QTest::newRow("only the lower") << true << false << TFilterGraph::Stopped;
        QTest::newRow("only the higher") << false << true << TFilterGraph::Playing;
    }
    void twoAlarmsInOneSecondLeaveTheLastExistingSound()
    {
        QFETCH(bool, firstExists);
        QFETCH(bool, secondExists);
        QFETCH(TFilterGraph::State, state);
        TestProgram program;
        program.start();
        const QString wav = mediafixtures::twoSecondWav(program.folder());
        const QString missing = mediafixtures::missingFile(program.folder());
        FormMain->FormDblClick();
        FormMain->FormDblClick();
        armAlarm(FormMain->Notes[1], at(10, 15, 30), firstExists ? wav : missing);
        armAlarm(FormMain->Notes[2], at(10, 15, 30), secondExists ? wav : missing);
        tickAt(program, at(10, 15, 30));
        QCOMPARE(FormPlay->FilterGraph->state(), state);
        // A sound that was started and then stopped leaves the tray item until the window next closes.
        QVERIFY(FormMain->menuStopPlaying->isVisible());
        FormMain->menuStopPlaying->trigger();
        QVERIFY(FormPlay->FilterGraph->state() != TFilterGraph::Playing);
    }

    // An alarm armed without a sound file stops a playback that is already running.
    void silentAlarmStopsWhatPlays()
    {
        TestProgram program;
        program.start();
        const QString wav = mediafixtures::twoSecondWav(program.folder());
        FormPlay->StartPlayback(wav, true, true);
        QCOMPARE(FormPlay->FilterGraph->state(), TFilterGraph::Playing);
        FormMain->FormDblClick();
        armAlarm(FormMain->Notes[1], at(10, 15, 30));
        tickAt(program, at(10, 15, 30));
        QVERIFY(FormMain->Notes[1]->AlarmFired);
        QVERIFY(FormPlay->FilterGraph->state() != TFilterGraph::Playing);
    }
};

QTEST_MAIN(TestTimer)
#include "test_timer.moc"
