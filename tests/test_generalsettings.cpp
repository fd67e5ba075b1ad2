// The settings dialog: filling it from the settings, writing them back on OK, leaving them on Cancel,
// its labels and sound choice, the tray command around it, and the sound test.
#include "support/mediafixtures.h"
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/generalsettings.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/mciplayer.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// A settings file as the program writes it, with some lines replaced (1-based line number → text).
QStringList settingsFile(const QString &appPath, const QMap<int, QString> &changes = {})
{
    QStringList lines = {"Note Table",
                         "5",
                         "1",
                         "TRUE",
                         "TRUE",
                         "TRUE",
                         "1",
                         "TRUE",
                         "Alarm Table",
                         "2",
                         appPath + "sounds/Cuckoo.wav",
                         "6",
                         "10",
                         "20",
                         "1"};
    // Keys count from 1 and must lie between 1 and 15; a QMap holds one text per key, so each line
    // is replaced at most once.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        lines[it.key() - 1] = it.value();
    return lines;
}

// What the dialog shows of the settings.
struct Shown {
    // Slider position, which can differ from the held value once the slider's range has clamped
    // it.
    int autoSave;
    QString autoSaveLabel;
    // True when the long-date button is checked; the assertion in shown() makes this one flag
    // enough to tell the style.
    bool longDate;
    QString sample;
    // The first checked button in the order none, default, custom wins; a dialog with no sound
    // button checked yields 0, which no expectation below accepts.
    int soundMode; // the checked sound button: 1 none, 2 default, 3 custom, 0 none checked
    // The file label's text, which OK stores as the sound file whichever button is checked.
    QString soundFile;
    int repeat;
    QString repeatLabel;
    // The hidden backup spin box, which passes values the sliders would clamp, such as -5 or
    // INT_MIN.
    int backup;
};

// Reads the widgets at one moment inside the act callback, before any click changes them.
Shown shown(const TFormGeneralSettings *d)
{
    // Exactly one of the two date buttons is checked, so the style cannot be ambiguous.
    Q_ASSERT(d->rbShortDate->isChecked() != d->rbLongDate->isChecked());
    const int mode = d->rbNoSound->isChecked()        ? 1
                     : d->rbDefaultAudio->isChecked() ? 2
                     : d->rbCustomAudio->isChecked()  ? 3
                                                      : 0;
    // Aggregate initialisation: the order must follow the fields of Shown.
    return {d->tbAutoSaveMin->value(),
            d->lblAutoSave->text(),
            d->rbLongDate->isChecked(),
            d->lblDateTimeSample->text(),
            mode,
            d->lbSoundFile->text(),
            d->tbRepeatSound->value(),
            d->lbRepeatSound->text(),
            d->spSaveDailyBackup->value()};
}

// The settings the dialog edits, as the main window holds them.
struct Stored {
    // dateStyle 1 is short and 2 is long; a held 3 shows the short button yet gives long-style
    // captions, as the captions test shows.
    int autoSave, dateStyle, backup, soundMode;
    QString soundFile;
    int repeat;
    // Compares all six fields so that QCOMPARE on two snapshots fails on any one of them.
    bool operator==(const Stored &o) const
    {
        return autoSave == o.autoSave && dateStyle == o.dateStyle && backup == o.backup && soundMode == o.soundMode &&
               soundFile == o.soundFile && repeat == o.repeat;
    }
};

// Reads the main window's fields, so a test can compare them before the dialog, after OK or after
// Cancel.
Stored stored()
{
    const TFormMain *m = FormMain;
    return {m->AutoSaveMin, m->DateStyle, m->SaveDailyBackup, m->AlarmSoundMode, m->SoundFile, m->RepeatSound};
}

// QtTest finds this overload by argument-dependent lookup, since it sits in the same namespace as
// Stored, and prints both sides with it when a QCOMPARE of Stored fails.
char *toString(const Stored &s)
{
    return QTest::toString(QStringLiteral("autoSave %1, dateStyle %2, backup %3, soundMode %4, soundFile \"%5\", "
                                          "repeat %6")
                               .arg(s.autoSave)
                               .arg(s.dateStyle)
                               .arg(s.backup)
                               .arg(s.soundMode)
                               .arg(s.soundFile)
                               .arg(s.repeat));
}

// Runs the tray's settings command; `act` works on the dialog while it is shown (shown for real,
// without a modal loop, so keys and buttons act as on the screen). Returns whether the dialog ended
// with OK; the dialog must be closed by `act` (or is left open, which the result tells).
struct Run {
    // True when act hid the dialog; OK, Cancel and close() each hide it.
    bool closed = false;
    // True only when the dialog's result is Accepted; the close box yields Rejected, as the
    // captions test expects.
    bool accepted = false;
    // True once the dialog object is gone by the time runGeneralSettings returns.
    bool freed = false;
};

// The hook stands in for the modal run: it shows the dialog, lets act drive it and returns the
// Accepted result as if exec had returned it. seen and run are captured by reference, so the hook
// is cleared before they go out of scope.
Run runSettings(const std::function<void(TFormGeneralSettings *)> &act)
{
    Run run;
    QPointer<TFormGeneralSettings> seen;
    dialogs::setExecuteHook([&](QDialog *dialog) {
        auto *settings = qobject_cast<TFormGeneralSettings *>(dialog);
        if (!settings)
            throw std::logic_error("not the settings dialog");
        seen = settings;
        settings->show();
        act(settings);
        // Read right after act returns; a dialog still visible here means act never closed it.
        run.closed = !settings->isVisible();
        run.accepted = settings->result() == QDialog::Accepted;
        return run.accepted;
    });
    // Clearing the hook comes after this call; if the call throws, cleanup() clears it instead.
    runGeneralSettings();
    dialogs::setExecuteHook({});
    // A QPointer turns null when its object is destroyed. No event loop runs between the call and
    // this line, so a deferred deletion would still leave it non-null.
    run.freed = seen.isNull();
    return run;
}

} // namespace

using LineChanges = QMap<int, QString>;
// Lets Stored serve as a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Stored)

class TestGeneralSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, including ones that failed or threw inside runSettings, so no hook
    // keeps references to a finished test's locals.
    void cleanup()
    {
        dialogs::setExecuteHook({});
        dialogs::setOpenFileHook({});
    }

    // ---- Pure helpers ----

    void autoSaveText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("expected");
        // The rows show the label keeps one wording for 1 and for larger counts.
        QTest::newRow("1, same wording") << 1 << "每隔 1 分钟";
        QTest::newRow("5") << 5 << "每隔 5 分钟";
        QTest::newRow("15") << 15 << "每隔 15 分钟";
    }
    void autoSaveText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, expected);
        // A pure function: no program or dialog is needed.
        QCOMPARE(generalsettings::autoSaveText(minutes), expected);
    }

    // Each slider position is ten seconds. 0 has its own text; 6 and 12 use the minute wording;
    // other positions, even 11 (110 seconds), use the seconds wording.
    void repeatSoundText_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0: play once") << 0 << "不再次播放, 只播放一次闹铃";
        QTest::newRow("1: ten seconds") << 1 << "再次播放在 10 秒之后";
        QTest::newRow("5") << 5 << "再次播放在 50 秒之后";
        QTest::newRow("6: one minute") << 6 << "1 分钟后再次播放";
        QTest::newRow("11: digits then 0") << 11 << "再次播放在 110 秒之后";
        QTest::newRow("12: two minutes") << 12 << "2 分钟后再次播放";
    }
    void repeatSoundText()
    {
        QFETCH(int, position);
        QFETCH(QString, expected);
        QCOMPARE(generalsettings::repeatSoundText(position), expected);
    }

    void centredPosition_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("expected");
        // From 1024 × 768 to 1025 × 769, x stays 335 and y goes from 184 to 185, so the odd pixel
        // is handled per axis by integer halving.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QPoint(335, 184);
        QTest::newRow("odd remainder") << QSize(1025, 769) << QPoint(335, 185);
        // A screen smaller than the window clamps at the origin rather than going negative.
        QTest::newRow("smaller than the window") << QSize(300, 300) << QPoint(0, 0);
    }
    void centredPosition()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(generalsettings::centredPosition(screen), expected);
    }

    // ---- The layout ----

    void layoutAsDesigned()
    {
        TestProgram program;
        program.start();
        runSettings([&](TFormGeneralSettings *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("常规设置"));
            QCOMPARE(d->size(), QSize(346, 372));
            // The same point as the 1024 × 768 row of centredPosition.
            QCOMPARE(d->pos(), QPoint(335, 184));
            QCOMPARE(d->font().family(), QStringLiteral("宋体"));
            QCOMPARE(d->font().pixelSize(), 12);
            QCOMPARE(d->settingsTabs->count(), 2);
            QCOMPARE(d->settingsTabs->tabText(0), QStringLiteral("   便条    "));
            QCOMPARE(d->settingsTabs->tabText(1), QStringLiteral("   闹铃   "));
            QCOMPARE(d->settingsTabs->geometry(), QRect(8, 8, 329, 305));
            QCOMPARE(d->tbAutoSaveMin->geometry(), QRect(104, 48, 150, 33));
            QCOMPARE(d->lbSoundFile->geometry(), QRect(80, 88, 225, 25));
            // These ranges cause the clamping seen in the data rows: 40 minutes shows as 15, 0 as
            // 1, and a repeat of 40 as 12.
            QCOMPARE(QList<int>({d->tbAutoSaveMin->minimum(), d->tbAutoSaveMin->maximum(), d->tbRepeatSound->minimum(),
                                 d->tbRepeatSound->maximum()}),
                     QList<int>({1, 15, 0, 12}));
            QCOMPARE(d->tbAutoSaveMin->tickPosition(), QSlider::TicksBelow);
            QVERIFY(d->lbSoundFile->wordWrap());
            // Shown controls of the first page and the buttons; the carried-through ones stay hidden.
            for (QWidget *w : {static_cast<QWidget *>(d->tbAutoSaveMin), static_cast<QWidget *>(d->lblAutoSave),
                               static_cast<QWidget *>(d->rbShortDate), static_cast<QWidget *>(d->rbLongDate),
                               static_cast<QWidget *>(d->lblDateTimeSample), static_cast<QWidget *>(d->ButtonOK),
                               static_cast<QWidget *>(d->ButtonCancel)})
                QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            // Hidden controls still carry their values through the dialog, as
            // invisibleChecksAndIncludeTime checks.
            for (QWidget *w :
                 QList<QWidget *>{d->cbIncludeTime, d->cbConfirmDel, d->cbShareAccount, d->cbKeepDailyBackup,
                                  d->cbNewMenuStyle, d->spSaveDailyBackup, d->lblBackupDays, d->divider,
                                  d->lbRepeatSound, d->tbRepeatSound, d->ButtonHelp})
                QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
            // No button is default or auto-default, so QDialog has no default button for the Enter
            // key to press.
            for (QPushButton *b : {d->ButtonOK, d->ButtonCancel, d->ButtonHelp, d->btnSelectFile, d->btnTestAlarmSound})
                QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
            // Calls the Cancel handler directly rather than clicking, which still closes the
            // dialog for runSettings.
            d->ButtonCancelClick();
        });
    }

    // ---- Filling, confirming and cancelling ----

    void missingFileShowsTheDefaults()
    {
        TestProgram program;
        program.start();
        // Value-initialised, so a callback that never ran leaves zeros that fail the comparisons
        // below.
        Shown s{};
        runSettings([&](TFormGeneralSettings *d) {
            s = shown(d);
            d->ButtonOK->click();
        });
        QCOMPARE(s.autoSave, 5);
        QCOMPARE(s.autoSaveLabel, QStringLiteral("每隔 5 分钟"));
        QVERIFY(!s.longDate);
        // The short style of the test clock's date.
        QCOMPARE(s.sample, QStringLiteral("Mar 05, 2024"));
        QCOMPARE(s.soundMode, 2);
        // With no file, the default button shows the default sound path in the label.
        QCOMPARE(s.soundFile, program.path("sounds/Cuckoo.wav"));
        QCOMPARE(s.repeat, 6);
        QCOMPARE(s.repeatLabel, QStringLiteral("在 1 分钟之后再次播放")); // the layout's text: position 6 held
        // OK on the defaults writes exactly settingsFile's lines, which makes settingsFile a
        // faithful copy of the program's output.
        QCOMPARE(program.readLines("settings.ini"), settingsFile(program.folder()));
    }

    void damagedFileShowsHeldValues()
    {
        TestProgram program;
        program.writeFile("settings.ini", settingsFile(program.folder(), {{2, "five"}}));
        program.start();
        // A line that is not a number leaves the minutes at 0, and the later values are not taken
        // from the file either: the dialog shows zeros, false and an empty file below.
        QCOMPARE(FormMain->AutoSaveMin, 0);
        Shown s{};
        runSettings([&](TFormGeneralSettings *d) {
            s = shown(d);
            d->ButtonOK->click();
        });
        // The slider clamps the held 0 to its minimum of 1, and OK stores that 1.
        QCOMPARE(s.autoSave, 1);
        QCOMPARE(s.autoSaveLabel, QStringLiteral("每隔 1 分钟"));
        QVERIFY(!s.longDate);
        QCOMPARE(s.soundMode, 2);
        // The default button shows the held sound file, which is empty here, not the default path.
        QCOMPARE(s.soundFile, QString());
        QCOMPARE(s.repeat, 0);
        QCOMPARE(s.repeatLabel, QStringLiteral("不再次播放, 只播放一次闹铃"));
        // A held style of 0 shows the short button, so OK stores 1.
        QCOMPARE(stored(), (Stored{1, 1, 0, 2, QString(), 0}));
        QCOMPARE(program.readLines("settings.ini").mid(0, 12),
                 QStringList(
                     {"Note Table", "1", "1", "FALSE", "FALSE", "FALSE", "0", "FALSE", "Alarm Table", "2", "", "0"}));
        QVERIFY(program.errors.isEmpty());
    }

    // Each row: file lines changed; what the dialog shows (position, long style, checked sound button,
    // label, repeat position, backup value); what OK stores. Cancel must store nothing.
    void fileValuesThroughTheDialog_data()
    {
        // The alias keeps the comma of QMap<int, QString> out of the QFETCH macro's arguments.
        QTest::addColumn<LineChanges>("changes");
        QTest::addColumn<QList<int>>("shownInts"); // autoSave, longDate, soundMode, repeat, backup
        QTest::addColumn<QString>("shownFile");    // "<default>" for the default sound path
        QTest::addColumn<Stored>("afterOk");

        // The real default path depends on each TestProgram's folder, which exists only inside the
        // test function, so rows carry a placeholder that resolve() replaces.
        const QString def = QStringLiteral("<default>");
        QTest::newRow("40 on line 2") << LineChanges{{2, "40"}} << QList<int>{15, 0, 2, 6, 1} << def
                                      << Stored{15, 1, 1, 2, def, 6};
        QTest::newRow("0 on line 2") << LineChanges{{2, "0"}} << QList<int>{1, 0, 2, 6, 1} << def
                                     << Stored{1, 1, 1, 2, def, 6};
        // A held style of 3 shows the short button, so OK turns it into 1.
        QTest::newRow("3 on line 3") << LineChanges{{3, "3"}} << QList<int>{5, 0, 2, 6, 1} << def
                                     << Stored{5, 1, 1, 2, def, 6};
        QTest::newRow("long style") << LineChanges{{3, "2"}} << QList<int>{5, 1, 2, 6, 1} << def
                                    << Stored{5, 2, 1, 2, def, 6};
        QTest::newRow("mode 2, other path") << LineChanges{{11, "/music/bell.mp3"}} << QList<int>{5, 0, 2, 6, 1}
                                            << "/music/bell.mp3" << Stored{5, 1, 1, 2, "/music/bell.mp3", 6};
        // Mode 1 shows an empty label, so OK stores an empty file even though the file named one.
        QTest::newRow("mode 1 empties the label") << LineChanges{{10, "1"}, {11, "/music/bell.mp3"}}
                                                  << QList<int>{5, 0, 1, 6, 1} << "" << Stored{5, 1, 1, 1, "", 6};
        QTest::newRow("mode 3 keeps the path")
            << LineChanges{{10, "3"}, {11, "/music/bell.mp3"}} << QList<int>{5, 0, 3, 6, 1} << "/music/bell.mp3"
            << Stored{5, 1, 1, 3, "/music/bell.mp3", 6};
        // An unknown mode checks the default button, and OK stores mode 2 with the file's path
        // kept.
        QTest::newRow("mode 7 shows the default button")
            << LineChanges{{10, "7"}, {11, "/music/bell.mp3"}} << QList<int>{5, 0, 2, 6, 1} << "/music/bell.mp3"
            << Stored{5, 1, 1, 2, "/music/bell.mp3", 6};
        QTest::newRow("repeat 40 held at 12")
            << LineChanges{{12, "40"}} << QList<int>{5, 0, 2, 12, 1} << def << Stored{5, 1, 1, 2, def, 12};
        // The spin box passes the held number through unchanged, unlike the sliders.
        QTest::newRow("backup 37 passes")
            << LineChanges{{7, "37"}} << QList<int>{5, 0, 2, 6, 37} << def << Stored{5, 1, 37, 2, def, 6};
        QTest::newRow("backup -5 passes")
            << LineChanges{{7, "-5"}} << QList<int>{5, 0, 2, 6, -5} << def << Stored{5, 1, -5, 2, def, 6};
        QTest::newRow("backup at the int limits") << LineChanges{{7, "-2147483648"}} << QList<int>{5, 0, 2, 6, INT_MIN}
                                                  << def << Stored{5, 1, INT_MIN, 2, def, 6};
    }
    void fileValuesThroughTheDialog()
    {
        QFETCH(LineChanges, changes);
        QFETCH(QList<int>, shownInts);
        QFETCH(QString, shownFile);
        QFETCH(Stored, afterOk);

        // Each row runs twice with a fresh program, once ending with Cancel and once with OK, so
        // neither run sees the other's files.
        for (const bool confirm : {false, true}) {
            TestProgram program;
            const QString def = program.path("sounds/Cuckoo.wav");
            const auto resolve = [&](const QString &s) { return s == QLatin1String("<default>") ? def : s; };
            const QStringList file = settingsFile(program.folder(), changes);
            program.writeFile("settings.ini", file);
            program.start();
            // Taken before the dialog opens; Cancel must leave exactly this.
            const Stored before = stored();
            Shown s{};
            const Run run = runSettings([&](TFormGeneralSettings *d) {
                s = shown(d);
                (confirm ? d->ButtonOK : d->ButtonCancel)->click();
            });
            // Both OK and Cancel must hide the dialog and delete it.
            QVERIFY(run.closed && run.freed);
            QCOMPARE(QList<int>({s.autoSave, int(s.longDate), s.soundMode, s.repeat, s.backup}), shownInts);
            QCOMPARE(s.soundFile, resolve(shownFile));
            // The minutes label is derived from the shown position, including a clamped one.
            QCOMPARE(s.autoSaveLabel, generalsettings::autoSaveText(s.autoSave));
            if (confirm) {
                afterOk.soundFile = resolve(afterOk.soundFile);
                QCOMPARE(stored(), afterOk);
                // Index 6 is the seventh line, the backup days.
                QCOMPARE(program.readLines("settings.ini").at(6), QString::number(afterOk.backup));
            } else {
                // Cancel leaves the held values, even those the dialog clamped or remapped, and
                // writes nothing.
                QCOMPARE(stored(), before);
                QCOMPARE(program.readLines("settings.ini"), file);
                // What Cancel kept is written back at exit.
                FormMain->menuExitClick();
                // Equal lines mean held values such as 40 minutes or mode 7 are written back
                // exactly as read.
                QCOMPARE(program.readLines("settings.ini"), file);
            }
        }
    }

    void invisibleChecksAndIncludeTime()
    {
        TestProgram program;
        program.writeFile("settings.ini",
                          settingsFile(program.folder(), {{4, "FALSE"}, {5, "TRUE"}, {6, "FALSE"}, {8, "TRUE"}}));
        program.start();
        // Set after start, so the include-time box can only take its state from the main window.
        FormMain->IncludeTime = true;
        runSettings([](TFormGeneralSettings *d) {
            QCOMPARE(QList<bool>({d->cbConfirmDel->isChecked(), d->cbShareAccount->isChecked(),
                                  d->cbKeepDailyBackup->isChecked(), d->cbNewMenuStyle->isChecked(),
                                  d->cbIncludeTime->isChecked()}),
                     QList<bool>({false, true, false, true, true}));
            d->cbConfirmDel->setChecked(true);
            d->cbNewMenuStyle->setChecked(false);
            d->cbIncludeTime->setChecked(false);
            d->ButtonOK->click();
        });
        // OK copies the hidden boxes back, including the ones the callback did not change.
        QVERIFY(FormMain->ConfirmDel && FormMain->ShareAccount && !FormMain->KeepDailyBackup);
        QVERIFY(!FormMain->NewMenuStyle);
        QVERIFY(FormMain->IncludeTime); // shown, never copied back
        QCOMPARE(program.readLines("settings.ini").mid(3, 5), QStringList({"TRUE", "TRUE", "FALSE", "1", "FALSE"}));
    }

    // ---- Editing ----

    void trackBarsRelabel()
    {
        TestProgram program;
        program.start();
        runSettings([](TFormGeneralSettings *d) {
            // Moving the slider relabels at once; at opening the repeat label keeps the layout's
            // text instead.
            d->tbAutoSaveMin->setValue(12);
            QCOMPARE(d->lblAutoSave->text(), QStringLiteral("每隔 12 分钟"));
            // The label is widened to fit its new text.
            QVERIFY(d->lblAutoSave->width() >= d->lblAutoSave->sizeHint().width());
            d->tbRepeatSound->setValue(3);
            QCOMPARE(d->lbRepeatSound->text(), QStringLiteral("再次播放在 30 秒之后"));
            d->tbRepeatSound->setValue(12);
            QCOMPARE(d->lbRepeatSound->text(), QStringLiteral("2 分钟后再次播放"));
            d->ButtonOK->click();
        });
        // OK stores the slider positions, not the labels.
        QCOMPARE(FormMain->AutoSaveMin, 12);
        QCOMPARE(FormMain->RepeatSound, 12);
    }

    void soundChoice()
    {
        TestProgram program;
        program.writeFile("settings.ini", settingsFile(program.folder(), {{11, "/music/bell.mp3"}}));
        program.start();
        QStringList filters;
        QString answer;
        // The hook records the filters and returns answer; an empty answer stands for a cancelled
        // choice.
        dialogs::setOpenFileHook([&](const QStringList &nameFilters) {
            filters = nameFilters;
            return answer;
        });
        runSettings([&](TFormGeneralSettings *d) {
            d->rbNoSound->click();
            QCOMPARE(d->lbSoundFile->text(), QString());
            // The default button fills in the default path even though the file named another.
            d->rbDefaultAudio->click();
            QCOMPARE(d->lbSoundFile->text(), program.path("sounds/Cuckoo.wav"));
            // Clicking the checked button again does not run its handler.
            d->lbSoundFile->setText(QStringLiteral("kept"));
            d->rbDefaultAudio->click();
            QCOMPARE(d->lbSoundFile->text(), QStringLiteral("kept"));
            // A chosen file replaces the label and leaves the buttons as they are; a cancelled choice
            // changes nothing.
            d->rbNoSound->click();
            answer = QStringLiteral("/music/gong.wav");
            d->btnSelectFile->click();
            QCOMPARE(d->lbSoundFile->text(), QStringLiteral("/music/gong.wav"));
            QVERIFY(d->rbNoSound->isChecked());
            // With the answer empty, the second choice is cancelled and the label keeps the first.
            answer.clear();
            d->btnSelectFile->click();
            QCOMPARE(d->lbSoundFile->text(), QStringLiteral("/music/gong.wav"));
            d->ButtonOK->click();
        });
        // The filters are passed in this order.
        QCOMPARE(filters, QStringList({"所有声音文件 (*.mp3 *.wav)", "Wav 文件 (*.wav)", "MP3 文件 (*.mp3)"}));
        // The stored mode comes from the checked button and the stored file from the label, so
        // mode 1 is kept together with a chosen file.
        QCOMPARE(FormMain->AlarmSoundMode, 1);
        QCOMPARE(FormMain->SoundFile, QStringLiteral("/music/gong.wav"));
    }

    void customAfterNoSoundStoresAnEmptyFile()
    {
        TestProgram program;
        program.start();
        runSettings([](TFormGeneralSettings *d) {
            d->rbNoSound->click();
            // The custom button does not restore a path, so the label stays as none left it.
            d->rbCustomAudio->click();
            QCOMPARE(d->lbSoundFile->text(), QString());
            d->ButtonOK->click();
        });
        QCOMPARE(FormMain->AlarmSoundMode, 3);
        QCOMPARE(FormMain->SoundFile, QString());
        QCOMPARE(program.readLines("settings.ini").mid(9, 2), QStringList({"3", ""}));
    }

    void dateSampleIsFilledOnlyAtOpening()
    {
        TestProgram program;
        program.writeFile("settings.ini", settingsFile(program.folder(), {{3, "2"}}));
        program.start();
        TFormNote *note = newNote();
        // Note captions in the long style abbreviate the month; the sample spells it out.
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("Tuesday, Mar 05, 2024"));
        runSettings([&](TFormGeneralSettings *d) {
            // The sample spells out the month, unlike the caption above.
            QCOMPARE(d->lblDateTimeSample->text(), QStringLiteral("Tuesday, March 05, 2024"));
            d->rbShortDate->click();
            // Neither the style click nor a changed clock refreshes the sample.
            program.setNow(QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
            QCOMPARE(d->lblDateTimeSample->text(), QStringLiteral("Tuesday, March 05, 2024"));
            d->ButtonOK->click();
        });
        QCOMPARE(FormMain->DateStyle, 1);
        // OK redoes existing captions in the new style.
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("Mar 05, 2024"));
    }

    // ---- The sound test ----

    // The test's steps on a player wired as the main window's is: its notifications go to endTestSound.
    void soundTestOnAPlayer()
    {
        TestProgram program;
        TMediaPlayer player;
        // Connected before the spy, this handler runs first on each notification, so when a wait
        // returns, endTestSound has already acted.
        QObject::connect(&player, &TMediaPlayer::OnNotify, &player, [&player](TMediaPlayer::TMPNotifyValues value) {
            generalsettings::endTestSound(player, value);
        });
        QSignalSpy notified(&player, &TMediaPlayer::OnNotify);

        // No file named: open fails, nothing plays.
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, generalsettings::testSound(player, QString()));
        QVERIFY(!player.isOpen());
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError,
                                 generalsettings::testSound(player, mediafixtures::missingFile(program.folder())));
        QVERIFY(!player.isOpen());

        // A WAV plays to its end, which closes the player.
        const QString wav = mediafixtures::shortWav(program.folder());
        generalsettings::testSound(player, wav);
        QVERIFY(player.isOpen());
        QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
        // Waits up to ten seconds for the short WAV to end.
        QVERIFY(notified.wait(10000));
        QCOMPARE(notified.takeFirst().at(0).value<TMediaPlayer::TMPNotifyValues>(), TMediaPlayer::nvSuccessful);
        QVERIFY(!player.isOpen());

        // A second test while the first still plays closes the first; the first's late notification
        // leaves the second playing, and only the second's own end closes the player.
        const QString longer = mediafixtures::twoSecondWav(program.folder());
        generalsettings::testSound(player, wav);
        generalsettings::testSound(player, longer);
        QVERIFY(notified.wait(10000));
        // The first sound's aborted notification comes first, and endTestSound leaves the second
        // sound open.
        QCOMPARE(notified.takeFirst().at(0).value<TMediaPlayer::TMPNotifyValues>(), TMediaPlayer::nvAborted);
        QVERIFY(player.isOpen());
        QCOMPARE(player.FileName, longer);
        QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
        QVERIFY(notified.wait(10000));
        QCOMPARE(notified.takeFirst().at(0).value<TMediaPlayer::TMPNotifyValues>(), TMediaPlayer::nvSuccessful);
        QVERIFY(!player.isOpen());

        // A failed test after a playing one: the earlier sound is closed, and nothing plays.
        generalsettings::testSound(player, longer);
        // The failed open after a playing sound leaves the player closed.
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError,
                                 generalsettings::testSound(player, mediafixtures::notMedia(program.folder())));
        QVERIFY(!player.isOpen());
    }

    // The button drives the main window's own player, and the sound outlives the dialog.
    void soundTestThroughTheDialog()
    {
        TestProgram program;
        program.start();
        // The main window's own player, which outlives the dialog.
        TMediaPlayer *player = generalsettings::mainMediaPlayer();
        QVERIFY2(player, "the main window has no media player named MediaPlayer");
        const QString wav = mediafixtures::shortWav(program.folder());
        bool checked = false;
        runSettings([&](TFormGeneralSettings *d) {
            d->rbNoSound->click();
            d->btnTestAlarmSound->click();
            // The empty label gives one error message, and the dialog stays open.
            QCOMPARE(program.errors, QStringList({"没有指定要打开的文件."}));
            QVERIFY(!player->isOpen());
            QVERIFY(d->isVisible());
            d->lbSoundFile->setText(wav);
            d->btnTestAlarmSound->click();
            QVERIFY(player->isOpen());
            QCOMPARE(player->FileName, wav);
            QCOMPARE(player->mode(), TMediaPlayer::mpPlaying);
            d->ButtonCancel->click();
            checked = true;
        });
        QVERIFY(checked);
        // Still playing after Cancel deleted the dialog.
        QVERIFY(player->isOpen());
        // Spins the event loop for up to ten seconds until the sound's own end closes the player.
        QTRY_VERIFY_WITH_TIMEOUT(!player->isOpen(), 10000);
        // No error beyond the first one.
        QCOMPARE(program.errors.size(), 1);
    }

    // ---- The tray command ----

    void captionsAreRedoneHoweverTheDialogEnds()
    {
        TestProgram program;
        program.writeFile("settings.ini", settingsFile(program.folder(), {{3, "3"}}));
        // Slot 2 holds a damaged note file: its slot is reserved and left alone.
        program.writeFile("note/2.txt", {"not a number"});
        program.start();
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(FormMain->slotReserved(2));
        TFormNote *first = newNote();
        TFormNote *third = newNote();
        // Slot 2 is reserved, so the second new note takes number 3.
        QCOMPARE(third->NoteNumber, 3);
        third->CaptionText = QStringLiteral("Shopping");
        // A hidden note still gets its caption redone.
        third->hide();
        TFormNote *reserved = FormMain->Notes[2];
        reserved->NoteCaption->setText(QStringLiteral("untouched"));

        // Cancel: nothing stored, the captions are redone in the unchanged (long) style.
        first->NoteCaption->setText(QStringLiteral("stale"));
        third->NoteCaption->setText(QStringLiteral("stale"));
        Run run = runSettings([](TFormGeneralSettings *d) {
            d->rbLongDate->click();
            d->ButtonCancel->click();
        });
        QVERIFY(run.closed && !run.accepted && run.freed);
        // The long click was cancelled, so the held 3 stays and captions use its long form.
        QCOMPARE(FormMain->DateStyle, 3);
        QCOMPARE(first->NoteCaption->text(), QStringLiteral("Tuesday, Mar 05, 2024"));
        QCOMPARE(third->NoteCaption->text(), QStringLiteral("Tuesday, Mar 05, 2024 - Shopping"));

        // Closed by its close box: as Cancel.
        first->NoteCaption->setText(QStringLiteral("stale"));
        run = runSettings([](TFormGeneralSettings *d) { d->close(); });
        QVERIFY(run.closed && !run.accepted && run.freed);
        QCOMPARE(first->NoteCaption->text(), QStringLiteral("Tuesday, Mar 05, 2024"));
        QVERIFY(!QFileInfo::exists(program.path("settings.ini")) ||
                program.readLines("settings.ini").at(2) == QLatin1String("3"));

        // OK: the dialog showed the short style, which is stored; captions follow it.
        run = runSettings([](TFormGeneralSettings *d) { d->ButtonOK->click(); });
        QVERIFY(run.closed && run.accepted && run.freed);
        QCOMPARE(FormMain->DateStyle, 1);
        QCOMPARE(first->NoteCaption->text(), QStringLiteral("Mar 05, 2024"));
        QCOMPARE(third->NoteCaption->text(), QStringLiteral("Mar 05, 2024 - Shopping"));
        // The reserved slot's note is skipped when captions are redone.
        QCOMPARE(reserved->NoteCaption->text(), QStringLiteral("untouched"));
        QCOMPARE(program.errors.size(), 1);
    }

    void failedSaveStillClosesTheDialog()
    {
        TestProgram program;
        program.start();
        TFormNote *note = newNote();
        // A folder where the file should be: the settings cannot be written.
        QVERIFY(QDir().mkpath(program.path("settings.ini")));
        const Run run = runSettings([](TFormGeneralSettings *d) {
            d->rbLongDate->click();
            d->ButtonOK->click();
        });
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(run.closed && run.accepted && run.freed);
        // The new style is kept in memory and captions follow it even though writing failed.
        QCOMPARE(FormMain->DateStyle, 2);
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("Tuesday, Mar 05, 2024"));
    }

    void dialogIsFreedWhenShowingFails()
    {
        TestProgram program;
        program.start();
        TFormNote *note = newNote();
        note->NoteCaption->setText(QStringLiteral("stale"));
        QPointer<QDialog> seen;
        // The hook throws in place of showing the dialog.
        dialogs::setExecuteHook([&](QDialog *dialog) -> bool {
            seen = dialog;
            throw std::runtime_error("cannot show");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runGeneralSettings());
        // The dialog is deleted even though showing it threw.
        QVERIFY(seen.isNull());
        // With the show failing, captions are not redone, unlike after Cancel.
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("stale"));
    }
};

// Creates the application object and runs each slot above as a test.
QTEST_MAIN(TestGeneralSettings)
#include "test_generalsettings.moc"
