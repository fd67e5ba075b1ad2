#pragma once
// The settings dialog: shows the main window's settings, writes them back and saves them on OK, and
// tries out the alarm sound on the main window's media player.
#include "platform/datetime.h"
#include "platform/mciplayer.h"

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class TFormMain;

namespace Ui {
class TFormGeneralSettings;
}

class TFormGeneralSettings : public QDialog {
    Q_OBJECT
public:
    // Created owned by the main window; fills its controls from the main window's settings.
    explicit TFormGeneralSettings(TFormMain *owner);
    ~TFormGeneralSettings() override;

    // Controls.
    QTabWidget *settingsTabs;
    QWidget *tabNotes;
    QGroupBox *groupAutoSave;
    QLabel *imgAutoSave;
    QLabel *lblAutoSaveHint;
    QLabel *lblAutoSaveLow;
    QSlider *tbAutoSaveMin;
    QLabel *lblAutoSaveHigh;
    QLabel *lblAutoSave;
    QGroupBox *groupDateFormat;
    QLabel *imgDateFormat;
    QRadioButton *rbShortDate;
    QRadioButton *rbLongDate;
    QCheckBox *cbIncludeTime;
    QLabel *lblDateTimeSample;
    QCheckBox *cbConfirmDel;
    QCheckBox *cbShareAccount;
    QCheckBox *cbKeepDailyBackup;
    QCheckBox *cbNewMenuStyle;
    QSpinBox *spSaveDailyBackup;
    QLabel *lblBackupDays;
    QWidget *tabAlarm;
    QLabel *imgAlarmSound;
    QRadioButton *rbNoSound;
    QRadioButton *rbDefaultAudio;
    QRadioButton *rbCustomAudio;
    QLabel *lbSoundFile;
    QPushButton *btnSelectFile;
    QPushButton *btnTestAlarmSound;
    QFrame *divider;
    QLabel *lbRepeatSound;
    QSlider *tbRepeatSound;
    QPushButton *ButtonHelp;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    void FormCreate();
    void ButtonOKClick();
    void ButtonCancelClick();
    void tbAutoSaveMinChange();
    void tbRepeatSoundChange();
    void btnSelectFileClick();
    void btnTestAlarmSoundClick();
    void rbDefaultAudioClick();
    void rbNoSoundClick();

private:
    Ui::TFormGeneralSettings *ui;
};

// The tray's settings command: opens the dialog owned by the main window, shows it modally and frees
// it (also after an error); then, however it was closed, redoes the caption of every used note.
void runGeneralSettings();

namespace generalsettings {

// The outer size of the dialog's window, by which it is centred on the screen.
constexpr int OuterWidth = 354;
constexpr int OuterHeight = 399;

// The open-file dialog's filters: all sound files, WAV files, MP3 files.
extern const QStringList SoundFileFilters;

// The text of the auto-save label for a track bar position.
QString autoSaveText(int minutes);
// The text of the repeat label for a track bar position (tens of seconds).
QString repeatSoundText(int position);
// The date sample: today's date in the short style, or with the full month and day names.
QString dateSample(bool shortStyle, TDateTime date);
// The top-left corner of a window of the dialog's outer size centred on a screen of the given size.
QPoint centredPosition(QSize screen);

// The main window's media player (its child named "MediaPlayer"), or null while it has none.
TMediaPlayer *mainMediaPlayer();
// The sound test on a player: closes what it had open (ignoring errors), opens the file (a failure
// throws EMCIDeviceError and nothing plays) and plays it with a notification at its end.
void testSound(TMediaPlayer &player, const QString &fileName);
// The player's notification handler: closes the player, ignoring errors, when its current play
// command has ended. A notification of a command that a later one cut short (the earlier test that
// the next one closed) says nothing about the sound now playing and leaves it alone.
void endTestSound(TMediaPlayer &player, TMediaPlayer::TMPNotifyValues value);

} // namespace generalsettings
