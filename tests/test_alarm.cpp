// The alarm dialog: filling, arming, cancelling, choosing and trying out the file, its keys, and the
// note it works on when other notes are activated or deleted while it is open.
#include "support/mediafixtures.h"
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/alarm.h"
#include "media/play.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// A started program whose dialog hooks are reset when the test ends.
struct Fixture {
    // The started program every test works with, which also sets the clock the dialog reads.
    TestProgram program;
    // Started in the constructor so that FormMain, the notes and the clock exist before any test
    // code runs.
    Fixture() { program.start(); }
    // Both dialog hooks are global; resetting them here means a hook left by a failed or throwing
    // test cannot run in the next test.
    ~Fixture()
    {
        dialogs::setExecuteHook({});
        dialogs::setOpenFileHook({});
    }
};

// Runs the note's alarm command; `act` works on the dialog while it is shown (it is shown for real,
// without a modal loop, so that keys and the close box act as on the screen).
void runDialog(TFormNote *note, const std::function<void(TFormAlarm *)> &act)
{
    // The hook runs in place of the modal run, so `act` finishes before runAlarmDialog returns and
    // the command then goes on with whatever the clicks did to the dialog.
    dialogs::setExecuteHook([&](QDialog *dialog) {
        auto *alarm = qobject_cast<TFormAlarm *>(dialog);
        if (!alarm)
            throw std::logic_error("not the alarm dialog");
        alarm->show();
        act(alarm);
        // The hook's result is false whatever `act` did; the tests judge the outcome by the note's
        // fields instead.
        return false;
    });
    // Only the note is passed; which note the command works on is checked by the tests further
    // down.
    runAlarmDialog(note);
    // The hook captures `act` by reference, which dangles once runDialog returns, so it is cleared
    // at once; if runAlarmDialog throws, the Fixture destructor clears it instead.
    dialogs::setExecuteHook({});
}

// Uses isHidden rather than isVisible, so the result depends only on the icon's own hide flag and
// not on whether the note window itself is on screen.
bool iconShown(TFormNote *note) { return !note->imgAlarm->isHidden(); }

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows that the slot of the same
// name runs once each.
class TestAlarm : public QObject {
    Q_OBJECT

private slots:
    // ---- Pure helpers ----

    void openFilterBecomesFourQtFilters()
    {
        // The dialog's single open-filter string becomes four Qt filters, each as "description
        // (patterns)", in the order they appear in that string.
        const QStringList filters = alarmdialog::nameFilters(alarmdialog::OpenFilter);
        QCOMPARE(
            filters,
            QStringList({QStringLiteral("所有支持文件 (*.mp3 *.mp2 *.mpeg *.mpg *.dat *.mpe *.m1v *.mpv2 *.mp2v *.mpa "
                                        "*.vob *.avi *.wma *.wax *.wmv *.wvx *.asf *.asx *.wpl *.wm *.wmx *.wmd *.wmz "
                                        "*.wav *.mid *.midi *.rmi *.au *.snd)"),
                         QStringLiteral("音频文件 (*.mp3 *.mp2 *.wma *.wax *.wav *.mid *.midi *.rmi *.au *.snd)"),
                         QStringLiteral("视频文件 (*.mpeg *.mpg *.avi *.dat *.mpe *.m1v *.mp2 *.mpv2 *.mp2v *.mpa "
                                        "*.vob *.wmv *.wvx *.asf *.asx *.wpl *.wm *.wmx *.wmd *.wmz)"),
                         QStringLiteral("所有文件 (*)")}));
    }

    void nameFilters_data()
    {
        // Rows give a "description|patterns" string and the Qt filters it must turn into.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one entry") << "Sounds|*.wav" << QStringList{"Sounds (*.wav)"};
        // ";;" and the trailing ";" give empty patterns and the second "*.a" is a repeat, so
        // "A|*.a;;*.b;*.a;" leaves just "*.a *.b".
        QTest::newRow("repeats and empties dropped") << "A|*.a;;*.b;*.a;" << QStringList{"A (*.a *.b)"};
        // "*.*" becomes "*", and the "(*.*)" already in the description is not kept, so "All
        // (*.*)|*.*" gives "All (*)".
        QTest::newRow("all files") << "All (*.*)|*.*" << QStringList{"All (*)"};
        // Three parts make one whole pair plus a lone "B" with no patterns, and that lone part
        // yields no filter.
        QTest::newRow("dangling description ignored") << "A|*.a|B" << QStringList{"A (*.a)"};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(alarmdialog::nameFilters(filter), expected);
    }

    void pickerDateFormat_data()
    {
        // The input is a short date format; the output is what the date picker is given.
        QTest::addColumn<QString>("shortFormat");
        QTest::addColumn<QString>("expected");
        // Only a two-digit year is widened: "M/d/yy" becomes "M/d/yyyy", and the rest of the
        // pattern is left as it was.
        QTest::newRow("US two-digit year") << "M/d/yy"
                                           << "M/d/yyyy";
        QTest::newRow("German two-digit year") << "dd.MM.yy"
                                               << "dd.MM.yyyy";
        QTest::newRow("four-digit year kept") << "yyyy/M/d"
                                              << "yyyy/M/d";
        // "MMM" contains no year letters, so it passes through unchanged along with the four-digit
        // year.
        QTest::newRow("month names kept") << "d MMM yyyy"
                                          << "d MMM yyyy";
    }
    void pickerDateFormat()
    {
        QFETCH(QString, shortFormat);
        QFETCH(QString, expected);
        QCOMPARE(alarmdialog::pickerDateFormat(shortFormat), expected);
    }

    void alarmHint_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        // The hint is "HH:mm:ss", two spaces, then "dd,MMM,yyyy," and a trailing space; 7:05:09 on
        // 5 Mar 2024 gives "07:05:09  05,Mar,2024, ".
        QTest::newRow("morning") << 7 << 5 << 9 << QDate(2024, 3, 5) << "07:05:09  05,Mar,2024, ";
        QTest::newRow("last second of the year") << 23 << 59 << 59 << QDate(2025, 12, 31) << "23:59:59  31,Dec,2025, ";
        // 29 Feb 2024 is a leap day, and midnight still prints as "00:00:00".
        QTest::newRow("midnight") << 0 << 0 << 0 << QDate(2024, 2, 29) << "00:00:00  29,Feb,2024, ";
    }
    void alarmHint()
    {
        TestProgram program; // pins the locale
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // The time and the date are built separately and passed as two values, the way a note
        // keeps them.
        const TDateTime time = EncodeTime(hour, minute, second, 0);
        // Month names such as "Mar" come from the locale, which is why the TestProgram above is
        // constructed before this call.
        QCOMPARE(alarmdialog::alarmHint(time, EncodeDate(date.year(), date.month(), date.day())), expected);
        // The date part of the time and the time part of the date play no part.
        QCOMPARE(alarmdialog::alarmHint(time + 100, EncodeDate(date.year(), date.month(), date.day()) + 0.75),
                 expected);
    }

    // ---- The window ----

    void windowAsLaidOut()
    {
        Fixture f;
        TFormNote *note = newNote();
        // Moving the note away from its default place means the centring check below measures real
        // placement over the note.
        note->move(300, 200);
        runDialog(note, [&](TFormAlarm *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("闹铃"));
            // Minimum and maximum are equal, so the dialog has a fixed 306×286 size.
            QCOMPARE(dialog->minimumSize(), QSize(306, 286));
            QCOMPARE(dialog->maximumSize(), QSize(306, 286));
            QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            // The close box is present but there is no help button.
            QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
            QCOMPARE(dialog->font().family(), QStringLiteral("宋体"));
            QCOMPARE(dialog->font().pixelSize(), 12);
            // The note owns the dialog; noteDeletedWhileOpen relies on this when deleting the note
            // also deletes the dialog.
            QCOMPARE(dialog->parentWidget(), note);
            QCOMPARE(dialog->groupAlarmOptions->title(), QStringLiteral("闹铃选项"));
            // The pickers sit inside the group box, so their geometry below is relative to the
            // box, not to the dialog.
            QCOMPARE(dialog->TimePicker->parentWidget(), dialog->groupAlarmOptions);
            QCOMPARE(dialog->TimePicker->geometry(), QRect(16, 48, 121, 21));
            QCOMPARE(dialog->DatePicker->geometry(), QRect(152, 48, 121, 21));
            QVERIFY(dialog->DatePicker->calendarPopup());
            // The file box is read-only, so its text changes only through btnOpenFile or when the
            // dialog is filled.
            QVERIFY(dialog->lblAlarmSoundFile->isReadOnly());
            QCOMPARE(dialog->btnOK->text(), QStringLiteral("设置闹铃"));
            QCOMPARE(dialog->btnCancelAlarm->text(), QStringLiteral("取消闹铃"));
            QCOMPARE(dialog->btnOK->geometry(), QRect(120, 248, 81, 25));
            // Centred over its note.
            QVERIFY((dialog->frameGeometry().center() - note->frameGeometry().center()).manhattanLength() <= 2);

            // The focus starts on btnOK and goes round in the dialog's tab order.
            QCOMPARE(dialog->focusWidget(), dialog->btnOK);
            // No push button may be the default; otherwise Enter in the file box would click it,
            // which otherwiseKeysPass... checks against.
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
            // The expected tab stops, in order, starting from btnOK.
            const QList<QWidget *> stops = {dialog->btnOK,       dialog->DatePicker,    dialog->TimePicker,
                                            dialog->btnOpenFile, dialog->btnPlay,       dialog->lblAlarmSoundFile,
                                            dialog->btnNow,      dialog->btnCancelAlarm};
            // Walks the focus chain once round from btnOK, recording each listed widget the first
            // time it is met; unlisted widgets in the chain, such as the pickers' inner parts, are
            // skipped.
            QList<QWidget *> order;
            QWidget *w = dialog->btnOK;
            do {
                if (stops.contains(w) && !order.contains(w))
                    order.append(w);
                w = w->nextInFocusChain();
            } while (w != dialog->btnOK);
            // The recorded order must match the list exactly, so a missing stop or a swapped pair
            // fails.
            QCOMPARE(order, stops);
        });
    }

    // ---- Filling and arming ----

    void fillThenArmUnchanged_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("defaultSound");
        QTest::addColumn<QTime>("shownTime");
        QTest::addColumn<QDate>("shownDate");
        QTest::addColumn<QString>("shownSound");
        QTest::addColumn<QString>("hint");
        // The clock reads 2024-03-05 10:15:07.450.
        QTest::newRow("no alarm: now and the default sound")
            << "none"
            << "/snd/Cuckoo.wav" << QTime(10, 15, 7) << QDate(2024, 3, 5) << "/snd/Cuckoo.wav"
            << "10:15:07  05,Mar,2024, ";
        // With no default sound the file box starts empty, and arming then stores an empty sound.
        QTest::newRow("no alarm, no default sound: silent") << "none"
                                                            << "" << QTime(10, 15, 7) << QDate(2024, 3, 5) << ""
                                                            << "10:15:07  05,Mar,2024, ";
        // An armed note shows its own 06:30:45 on 24 Dec 2024 with /media/bell.ogg, not the clock
        // or the default.
        QTest::newRow("armed: its own values")
            << "armed"
            << "/snd/Cuckoo.wav" << QTime(6, 30, 45) << QDate(2024, 12, 24) << "/media/bell.ogg"
            << "06:30:45  24,Dec,2024, ";
        // A fired alarm keeps its old values, yet the dialog fills in like a note with no alarm.
        QTest::newRow("fired: now and the default sound")
            << "fired"
            << "/snd/Cuckoo.wav" << QTime(10, 15, 7) << QDate(2024, 3, 5) << "/snd/Cuckoo.wav"
            << "10:15:07  05,Mar,2024, ";
    }
    void fillThenArmUnchanged()
    {
        QFETCH(QString, state);
        QFETCH(QString, defaultSound);
        QFETCH(QTime, shownTime);
        QFETCH(QDate, shownDate);
        QFETCH(QString, shownSound);
        QFETCH(QString, hint);
        Fixture f;
        // Pins the clock so the "none" and "fired" rows know exactly what the pickers show.
        f.program.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 7, 450)));
        FormMain->SoundFile = defaultSound;
        TFormNote *note = newNote();
        // Both "armed" and "fired" start from an armed alarm; "fired" then turns it off below.
        if (state != QLatin1String("none"))
            armAlarm(note, EncodeDate(2024, 12, 24), EncodeTime(6, 30, 45, 0), QStringLiteral("/media/bell.ogg"));
        if (state == QLatin1String("fired")) {
            // What the main timer leaves behind: the values stay, the alarm is off.
            note->AlarmOn = false;
            note->AlarmFired = true;
            note->menuNoteAlarm->setChecked(false);
            note->imgAlarm->setToolTip(QString());
            note->UpdateNoteLayout();
        }
        // Resets the current note so that the check after the dialog sees the value the command
        // writes.
        FormMain->CurrentNote = 0;

        bool closed = false;
        runDialog(note, [&](TFormAlarm *dialog) {
            QCOMPARE(dialog->TimePicker->time(), shownTime);
            QCOMPARE(dialog->DatePicker->date(), shownDate);
            QCOMPARE(dialog->lblAlarmSoundFile->text(), shownSound);
            // OK is clicked without touching any field, so what gets stored is exactly what the
            // dialog filled in.
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            // Read inside `act`, while the dialog still exists; after runDialog it may already be
            // gone.
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        // EditExistingAlarm is true only when the dialog opened on an alarm that was on; a fired
        // alarm counts as new.
        QCOMPARE(note->EditExistingAlarm, state == QLatin1String("armed"));
        QVERIFY(note->AlarmOn);
        // Arming clears AlarmFired, so a fired alarm can go off again.
        QVERIFY(!note->AlarmFired);
        // For the "fired" row the stored date is the clock's date, not the old 24 Dec values the
        // note still held.
        QCOMPARE(note->AlarmDate, EncodeDate(shownDate.year(), shownDate.month(), shownDate.day()));
        QCOMPARE(note->AlarmTime, EncodeTime(shownTime.hour(), shownTime.minute(), shownTime.second(), 0));
        QCOMPARE(note->AlarmSound, shownSound);
        QVERIFY(note->menuNoteAlarm->isChecked());
        QVERIFY(iconShown(note));
        QCOMPARE(note->imgAlarm->toolTip(), hint);
        // After the dialog: the note is current, laid out with its icon, and the tray menu knows the alarm.
        QCOMPARE(FormMain->CurrentNote, note->NoteNumber);
        // With the icon shown, it sits at x 6 and the caption moves to x 24; compare x 6 for the
        // caption when there is no icon.
        QCOMPARE(note->imgAlarm->x(), 6);
        QCOMPARE(note->NoteCaption->x(), 24);
        QVERIFY(FormMain->menuHideAlarmedNotes->isEnabled());
        QVERIFY(f.program.errors.isEmpty());
    }

    void armWritesTheChosenValues()
    {
        Fixture f;
        TFormNote *note = newNote();
        // The open-file hook stands in for the file chooser and answers with a fixed path.
        dialogs::setOpenFileHook([](const QStringList &) { return QStringLiteral("/media/morning.ogg"); });
        runDialog(note, [&](TFormAlarm *dialog) {
            dialog->TimePicker->setTime(QTime(23, 59, 58));
            dialog->DatePicker->setDate(QDate(2025, 12, 31));
            // The file is chosen before OK, so the armed alarm takes the chosen file instead of
            // the default sound.
            QTest::mouseClick(dialog->btnOpenFile, Qt::LeftButton);
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        QVERIFY(note->AlarmOn);
        QCOMPARE(note->AlarmDate, EncodeDate(2025, 12, 31));
        QCOMPARE(note->AlarmTime, EncodeTime(23, 59, 58, 0));
        QCOMPARE(note->AlarmSound, QStringLiteral("/media/morning.ogg"));
        // The tooltip is rebuilt from the new values in the same format alarmHint gives.
        QCOMPARE(note->imgAlarm->toolTip(), QStringLiteral("23:59:58  31,Dec,2025, "));
    }

    void nowButtonReadsTheClockAgain()
    {
        Fixture f;
        TFormNote *note = newNote();
        runDialog(note, [&](TFormAlarm *dialog) {
            // Before btnNow the picker shows the fixture's clock, which reads 10:15:00 here.
            QCOMPARE(dialog->TimePicker->time(), QTime(10, 15, 0));
            // 8:00:05.999 checks that milliseconds are dropped, not rounded: the picker must show
            // 8:00:05, not 8:00:06.
            f.program.setNow(QDateTime(QDate(2024, 3, 6), QTime(8, 0, 5, 999)));
            QTest::mouseClick(dialog->btnNow, Qt::LeftButton);
            QCOMPARE(dialog->TimePicker->time(), QTime(8, 0, 5));
            QCOMPARE(dialog->DatePicker->date(), QDate(2024, 3, 6));
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        QCOMPARE(note->AlarmDate, EncodeDate(2024, 3, 6));
        QCOMPARE(note->AlarmTime, EncodeTime(8, 0, 5, 0));
    }

    // ---- Cancelling and closing ----

    void cancelKeepsTheAlarmValues_data()
    {
        QTest::addColumn<QString>("state");
        // Cancel is tried on an alarm that is on, one that has fired, and one that was switched
        // off.
        QTest::newRow("armed") << "armed";
        QTest::newRow("fired") << "fired";
        QTest::newRow("none") << "none";
    }
    void cancelKeepsTheAlarmValues()
    {
        QFETCH(QString, state);
        Fixture f;
        TFormNote *note = newNote();
        const TDateTime date = EncodeDate(2024, 12, 24), time = EncodeTime(6, 30, 45, 0);
        // Every row starts armed so date, time and sound hold values that cancelling must leave
        // alone.
        armAlarm(note, date, time, QStringLiteral("/media/bell.ogg"));
        if (state == QLatin1String("fired")) {
            note->AlarmOn = false;
            note->AlarmFired = true;
            note->menuNoteAlarm->setChecked(false);
        } else if (state == QLatin1String("none")) {
            note->AlarmOn = false;
            note->menuNoteAlarm->setChecked(false);
        }
        // Lays the note out for its starting state before the dialog opens.
        note->UpdateNoteLayout();

        bool closed = false;
        runDialog(note, [&](TFormAlarm *dialog) {
            // Cancelling closes the dialog at once, just like OK does.
            QTest::mouseClick(dialog->btnCancelAlarm, Qt::LeftButton);
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(!note->AlarmOn);
        QVERIFY(!note->menuNoteAlarm->isChecked());
        // Cancel hides the icon and clears its tooltip whatever the starting state.
        QVERIFY(!iconShown(note));
        QCOMPARE(note->imgAlarm->toolTip(), QString());
        // AlarmFired is left as it was: only the "fired" row keeps it true.
        QCOMPARE(note->AlarmFired, state == QLatin1String("fired"));
        QCOMPARE(note->AlarmDate, date);
        QCOMPARE(note->AlarmTime, time);
        QCOMPARE(note->AlarmSound, QStringLiteral("/media/bell.ogg"));
        // Without the icon the caption goes back to x 6.
        QCOMPARE(note->NoteCaption->x(), 6);
        // With no note armed, the tray menu's item for hiding alarmed notes is disabled.
        QVERIFY(!FormMain->menuHideAlarmedNotes->isEnabled());
    }

    void escapeDoesNothingAndTheCloseBoxChangesNothing()
    {
        Fixture f;
        TFormNote *note = newNote();
        armAlarm(note, EncodeDate(2024, 12, 24), EncodeTime(6, 30, 45, 0), QStringLiteral("/media/bell.ogg"));
        bool openAfterEscape = false, closed = false;
        runDialog(note, [&](TFormAlarm *dialog) {
            // The time is changed first, so saving anything on close would show in AlarmTime.
            dialog->TimePicker->setTime(QTime(1, 2, 3));
            // Escape is sent to the dialog, to a button and to the file box; none of these closes
            // the dialog.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog->btnOK, Qt::Key_Escape);
            QTest::keyClick(dialog->lblAlarmSoundFile, Qt::Key_Escape);
            openAfterEscape = dialog->isVisible();
            // close() is what the close box does; the dialog closes but nothing is written to the
            // note.
            dialog->close();
            closed = !dialog->isVisible();
        });
        QVERIFY(openAfterEscape);
        QVERIFY(closed);
        QVERIFY(note->AlarmOn);
        QCOMPARE(note->AlarmTime, EncodeTime(6, 30, 45, 0));
        // "loaded" is the tooltip armAlarm leaves, so its staying shows the hint was not rebuilt.
        QCOMPARE(note->imgAlarm->toolTip(), QStringLiteral("loaded"));
        // The note becomes current even when the dialog is closed without arming.
        QCOMPARE(FormMain->CurrentNote, note->NoteNumber);
    }

    // ---- Keys ----

    void enterArms_data()
    {
        QTest::addColumn<QString>("target");
        // The key is stored as an int, and cast back to Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::newRow("Return in the time picker") << "TimePicker" << int(Qt::Key_Return);
        QTest::newRow("keypad Enter in the time picker") << "TimePicker" << int(Qt::Key_Enter);
        QTest::newRow("Return in the date picker") << "DatePicker" << int(Qt::Key_Return);
        QTest::newRow("keypad Enter in the date picker") << "DatePicker" << int(Qt::Key_Enter);
        // Right after opening, the focus is on btnOK, so Return there clicks it.
        QTest::newRow("Return right after opening (focus on btnOK)") << "focus" << int(Qt::Key_Return);
    }
    void enterArms()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        Fixture f;
        TFormNote *note = newNote();
        bool closed = false;
        runDialog(note, [&](TFormAlarm *dialog) {
            dialog->TimePicker->setTime(QTime(12, 0, 30));
            QWidget *w =
                target == QLatin1String("focus") ? dialog->focusWidget() : dialog->findChild<QWidget *>(target);
            QVERIFY(w);
            // A real keypad Enter carries the keypad modifier, so it is sent with one here.
            QTest::keyClick(w, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(note->AlarmOn);
        // The time set at the top is the one stored, so the key armed with the dialog's current
        // values.
        QCOMPARE(note->AlarmTime, EncodeTime(12, 0, 30, 0));
    }

    void otherKeysPassOnAndEnterElsewhereDoesNotArm()
    {
        Fixture f;
        TFormNote *note = newNote();
        bool open = false;
        runDialog(note, [&](TFormAlarm *dialog) {
            const QTime before = dialog->TimePicker->time();
            // Keys other than Enter still reach the picker: Up changes the time.
            QTest::keyClick(dialog->TimePicker, Qt::Key_Up);
            QVERIFY(dialog->TimePicker->time() != before);
            // Enter on another button clicks that one.
            f.program.setNow(QDateTime(QDate(2024, 3, 6), QTime(8, 0, 5)));
            // Return on btnNow clicks btnNow, which re-reads the clock; the new date proves that
            // click happened.
            QTest::keyClick(dialog->btnNow, Qt::Key_Return);
            QCOMPARE(dialog->DatePicker->date(), QDate(2024, 3, 6));
            // No button is the default one: Enter in the file box does nothing.
            QTest::keyClick(dialog->lblAlarmSoundFile, Qt::Key_Return);
            open = dialog->isVisible();
        });
        QVERIFY(open);
        // None of these keys armed the note.
        QVERIFY(!note->AlarmOn);
    }

    // ---- The file ----

    void openFileAnswerOrCancel()
    {
        Fixture f;
        FormMain->SoundFile = QStringLiteral("/snd/Cuckoo.wav");
        TFormNote *note = newNote();
        QString answer;
        QStringList offered;
        // The hook records the filters offered and returns `answer` as it is when called, so
        // changing `answer` between clicks changes the next choice.
        dialogs::setOpenFileHook([&](const QStringList &filters) {
            offered = filters;
            return answer;
        });
        runDialog(note, [&](TFormAlarm *dialog) {
            // An empty answer stands for a cancelled chooser; the box keeps the default sound it
            // already showed.
            answer = QString(); // cancelled
            QTest::mouseClick(dialog->btnOpenFile, Qt::LeftButton);
            QCOMPARE(dialog->lblAlarmSoundFile->text(), QStringLiteral("/snd/Cuckoo.wav"));
            // The chooser is offered exactly the four filters that nameFilters builds from
            // OpenFilter.
            QCOMPARE(offered, alarmdialog::nameFilters(alarmdialog::OpenFilter));
            answer = QStringLiteral("/media/新闹铃.mp3");
            QTest::mouseClick(dialog->btnOpenFile, Qt::LeftButton);
            // A path with Chinese characters is kept just as it was given.
            QCOMPARE(dialog->lblAlarmSoundFile->text(), QStringLiteral("/media/新闹铃.mp3"));
            // Choosing a file does not close the dialog.
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        QCOMPARE(note->AlarmSound, QStringLiteral("/media/新闹铃.mp3"));
    }

    void playButton()
    {
        Fixture f;
        // With no default sound the file box starts empty, which the first Play click needs.
        FormMain->SoundFile.clear();
        TFormNote *note = newNote();
        // A file that does not exist, used to check that Play fails without showing anything.
        QString chosen = mediafixtures::missingFile(f.program.folder());
        // Captured by reference, so assigning a new path to `chosen` below changes what the next
        // btnOpenFile click picks.
        dialogs::setOpenFileHook([&](const QStringList &) { return chosen; });
        runDialog(note, [&](TFormAlarm *dialog) {
            // Empty file box: nothing is started.
            QTest::mouseClick(dialog->btnPlay, Qt::LeftButton);
            // Play with an empty box neither starts playback nor shows the play window.
            QVERIFY(!FormMain->menuStopPlaying->isVisible());
            QVERIFY(!FormPlay->isVisible());
            // A file that cannot be played fails quietly and shows nothing; the dialog stays open.
            QTest::mouseClick(dialog->btnOpenFile, Qt::LeftButton);
            QTest::mouseClick(dialog->btnPlay, Qt::LeftButton);
            QVERIFY(!FormMain->menuStopPlaying->isVisible());
            QVERIFY(!FormPlay->isVisible());
            QVERIFY(dialog->isVisible());
            // A sound is tried out in the play window, shown at once and looping.
            chosen = mediafixtures::shortWav(f.program.folder());
            QTest::mouseClick(dialog->btnOpenFile, Qt::LeftButton);
            QTest::mouseClick(dialog->btnPlay, Qt::LeftButton);
            QVERIFY(FormMain->menuStopPlaying->isVisible());
            QVERIFY(FormPlay->isVisible());
            // Trying a sound plays it in a loop in the play window.
            QVERIFY(FormPlay->LoopPlay);
            dialog->close();
        });
        // The test goes on after the dialog has closed, and the note's alarm is untouched.
        QVERIFY(FormPlay->isVisible());
        QVERIFY(FormMain->menuStopPlaying->isVisible());
        // Playing and then closing the dialog does not arm the alarm.
        QVERIFY(!note->AlarmOn);
        QVERIFY(f.program.errors.isEmpty());
        // Closing the play window also hides the tray's stop item.
        FormPlay->close();
        QVERIFY(!FormMain->menuStopPlaying->isVisible());
    }

    void openedFromTheNoteMenuOrIcon_data()
    {
        QTest::addColumn<bool>("icon");
        QTest::newRow("menu item") << false;
        QTest::newRow("double-click on the icon") << true;
    }
    void openedFromTheNoteMenuOrIcon()
    {
        QFETCH(bool, icon);
        Fixture f;
        TFormNote *note = newNote();
        armAlarm(note, EncodeDate(2024, 12, 24), EncodeTime(6, 30, 45, 0), QStringLiteral("/media/bell.ogg"));
        int shown = 0;
        // Counts how often a dialog is shown; if it opened on the existing alarm, the dialog is
        // cancelled.
        dialogs::setExecuteHook([&](QDialog *dialog) {
            auto *alarm = qobject_cast<TFormAlarm *>(dialog);
            ++shown;
            // The existing alarm is shown: the command read the check mark before anything changed it.
            if (alarm && alarm->TimePicker->time() == QTime(6, 30, 45))
                QTest::mouseClick(alarm->btnCancelAlarm, Qt::LeftButton);
            return false;
        });
        // Double-clicking the icon and triggering the menu item must both lead to a single dialog.
        if (icon)
            QTest::mouseDClick(note->imgAlarm, Qt::LeftButton);
        else
            note->menuNoteAlarm->trigger();
        // Exactly one dialog is shown, whichever way it was opened.
        QCOMPARE(shown, 1);
        QVERIFY(note->EditExistingAlarm);
        // Cancel went through, so the existing alarm was turned off.
        QVERIFY(!note->AlarmOn);
        QVERIFY(!note->menuNoteAlarm->isChecked());
        QVERIFY(f.program.errors.isEmpty());
    }

    // ---- The note it works on ----

    void otherNoteActivatedMeanwhile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("arm") << false;
        QTest::newRow("cancel") << true;
    }
    void otherNoteActivatedMeanwhile()
    {
        QFETCH(bool, cancel);
        Fixture f;
        TFormNote *first = newNote();
        TFormNote *other = newNote();
        // Both notes are armed with different values, so a mix-up between them would show in the
        // checks below.
        armAlarm(other, EncodeDate(2024, 5, 1), EncodeTime(9, 0, 0, 0), QStringLiteral("/media/other.wav"));
        armAlarm(first, EncodeDate(2024, 4, 1), EncodeTime(8, 0, 0, 0), QStringLiteral("/media/first.wav"));
        TFormNote *created = nullptr;
        runDialog(first, [&](TFormAlarm *dialog) {
            // The user activates the other note, then creates a third one, while the dialog is open.
            FormMain->CurrentNote = other->NoteNumber;
            created = newNote();
            FormMain->CurrentNote = created->NoteNumber;
            dialog->TimePicker->setTime(QTime(7, 7, 7));
            QTest::mouseClick(cancel ? dialog->btnCancelAlarm : dialog->btnOK, Qt::LeftButton);
        });
        // Only the note the dialog was opened for is armed or cancelled.
        QCOMPARE(first->AlarmOn, !cancel);
        QCOMPARE(first->menuNoteAlarm->isChecked(), !cancel);
        if (!cancel)
            QCOMPARE(first->AlarmTime, EncodeTime(7, 7, 7, 0));
        // The others keep what they had.
        QVERIFY(other->AlarmOn);
        QVERIFY(other->menuNoteAlarm->isChecked());
        QCOMPARE(other->AlarmTime, EncodeTime(9, 0, 0, 0));
        // The other note's "loaded" tooltip left by armAlarm shows that it was not relaid with a
        // new hint.
        QCOMPARE(other->imgAlarm->toolTip(), QStringLiteral("loaded"));
        QVERIFY(!created->AlarmOn);
        QVERIFY(!created->menuNoteAlarm->isChecked());
        // After the dialog, the current note is its own note again, replacing the one made current
        // during it.
        QCOMPARE(FormMain->CurrentNote, first->NoteNumber);
    }

    void noteDeletedWhileOpen_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("window destroyed") << true;
        QTest::newRow("slot freed, window not destroyed yet") << false;
    }
    void noteDeletedWhileOpen()
    {
        QFETCH(bool, destroyed);
        Fixture f;
        TFormNote *gone = newNote();
        TFormNote *other = newNote();
        // The number is saved now because the note may be destroyed inside the hook.
        const int number = gone->NoteNumber;
        // QPointer becomes null when its object is deleted, so it tells whether the note and the
        // dialog still exist.
        QPointer<TFormNote> goneGuard(gone);
        QPointer<TFormAlarm> dialogGuard;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            dialogGuard = qobject_cast<TFormAlarm *>(dialog);
            // The note is deleted: its slot is freed, then its window goes (with the dialog it owns).
            FormMain->NoteUsed[size_t(number)] = false;
            FormMain->Notes[size_t(number)] = nullptr;
            FormMain->CurrentNote = other->NoteNumber;
            if (destroyed) {
                // Deleting the note also deletes the dialog, since the note is its parent.
                delete gone;
            } else {
                // The window still exists but its slot is free; clicking OK here must not arm it.
                dialogGuard->TimePicker->setTime(QTime(7, 7, 7));
                QTest::mouseClick(dialogGuard->btnOK, Qt::LeftButton);
            }
            return false;
        });
        runAlarmDialog(gone);
        // In both rows the dialog is gone once the command returns.
        QVERIFY(dialogGuard.isNull());
        QCOMPARE(goneGuard.isNull(), destroyed);
        if (!destroyed) {
            // OK was clicked, but the freed note was not armed.
            QVERIFY(!gone->AlarmOn);
            QVERIFY(!gone->menuNoteAlarm->isChecked());
            // The test deletes the note itself, since only its slot was freed.
            delete gone;
        }
        // The command did not switch to arming the current note in place of the freed one.
        QVERIFY(!other->AlarmOn);
        // The current note stays the other note and is not set back to the freed number.
        QCOMPARE(FormMain->CurrentNote, other->NoteNumber);
        QVERIFY(f.program.errors.isEmpty());
    }

    void errorWhileShowingStillFreesAndLaysOut()
    {
        Fixture f;
        TFormNote *note = newNote();
        // Resets the current note so the check after the error shows the command still set it.
        FormMain->CurrentNote = 0;
        QPointer<TFormAlarm> dialogGuard;
        dialogs::setExecuteHook([&](QDialog *dialog) -> bool {
            dialogGuard = qobject_cast<TFormAlarm *>(dialog);
            // OK is clicked first, so the note is armed before the error happens.
            QTest::mouseClick(dialogGuard->btnOK, Qt::LeftButton);
            // Throws only while the dialog still exists after the click; if it were already gone
            // nothing would throw and the test would fail at the check below.
            if (dialogGuard)
                throw EInvalidOperation(QStringLiteral("failed"));
            return false;
        });
        bool thrown = false;
        // The error must come out of runAlarmDialog unchanged, as an EInvalidOperation.
        try {
            runAlarmDialog(note);
        } catch (const EInvalidOperation &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The dialog is freed even though an exception left the command.
        QVERIFY(dialogGuard.isNull());
        // The note is still made current after the error.
        QCOMPARE(FormMain->CurrentNote, note->NoteNumber);
        // The note is still laid out after the error, with the icon that arming showed.
        QCOMPARE(note->NoteCaption->x(), 24); // laid out with the alarm icon
        // The tray menu is not brought up to date after an error.
        QVERIFY(!FormMain->menuHideAlarmedNotes->isEnabled());
    }
};

// Builds the application object and runs every test slot; the moc include is needed because the
// Q_OBJECT class is in this .cpp.
QTEST_MAIN(TestAlarm)
#include "test_alarm.moc"
