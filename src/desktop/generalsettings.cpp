/*
 * Shows the main window's settings in a dialog, writes them back to the main window and saves them
 * on OK, and tries out the alarm sound on the main window's media player. The constructor takes
 * its controls from the generated form, sizes and centres the window, and connects each control to
 * its handler through runHandler; only then does FormCreate fill the controls, so the change and
 * check handlers run during filling. The namespace functions hold the label texts, date sample and
 * centring sums, and the sound test with the end-of-sound handler that the main window's player
 * notification calls. runGeneralSettings owns the dialog for the whole modal run.
 */
#include "desktop/generalsettings.h"

#include "desktop/main.h"
#include "desktop/note.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "ui_generalsettings.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <climits>

namespace generalsettings {

const QStringList SoundFileFilters = {QStringLiteral("所有声音文件 (*.mp3 *.wav)"), QStringLiteral("Wav 文件 (*.wav)"),
                                      QStringLiteral("MP3 文件 (*.mp3)")};

QString autoSaveText(int minutes) { return QStringLiteral("每隔 %1 分钟").arg(minutes); }

QString repeatSoundText(int position)
{
    // Only 0, 6 and 12 have their own wording; any other position, say 3, reads as "30" seconds,
    // and 9 as "90".
    switch (position) {
    case 0:
        return QStringLiteral("不再次播放, 只播放一次闹铃");
    case 6:
        return QStringLiteral("1 分钟后再次播放");
    case 12:
        return QStringLiteral("2 分钟后再次播放");
    default:
        // The position counts tens of seconds: its digits followed by a 0.
        return QStringLiteral("再次播放在 ") + QString::number(position) + QStringLiteral("0 秒之后");
    }
}

QString dateSample(bool shortStyle, TDateTime date)
{
    return FormatDateTime(shortStyle ? QStringLiteral("mmm dd, yyyy") : QStringLiteral("dddd, mmmm dd, yyyy"), date);
}

QPoint centredPosition(QSize screen)
{
    // On a 1024x768 screen the corner is ((1024-354)/2, (768-399)/2) = (335, 184); on a screen
    // smaller than the window qMax holds it at 0.
    return QPoint(qMax(0, (screen.width() - OuterWidth) / 2), qMax(0, (screen.height() - OuterHeight) / 2));
}

// Null before the main window exists or after it has been destroyed.
TMediaPlayer *mainMediaPlayer() { return FormMain ? FormMain->MediaPlayer : nullptr; }

void testSound(TMediaPlayer &player, const QString &fileName)
{
    try {
        player.close();
    } catch (const std::exception &) {
        // Whatever the earlier test left, the new one starts from a closed player.
    }
    player.FileName = fileName;
    // If open throws, play is never reached and the exception goes to the caller; the player keeps
    // the new file name but plays nothing.
    player.open();
    player.play();
}

void endTestSound(TMediaPlayer &player, TMediaPlayer::TMPNotifyValues value)
{
    if (value == TMediaPlayer::nvSuperseded || value == TMediaPlayer::nvAborted)
        return;
    try {
        player.close();
    } catch (const std::exception &) {
        // The sound has ended either way; there is nothing to tell the user.
    }
}

} // namespace generalsettings

namespace {

// A label that sizes itself to its text keeps doing so when its text changes.
void setCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

// A picture at twice the size of a small menu picture, for the icons of the dialog's sections.
QPixmap sectionIcon(const QString &resource)
{
    const QPixmap picture(resource);
    // Doubling both sides keeps the proportions; fast transformation copies pixels instead of
    // blending them, so the small picture stays sharp.
    return picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

TFormGeneralSettings::TFormGeneralSettings(TFormMain *owner) : QDialog(owner), ui(new Ui::TFormGeneralSettings)
{
    ui->setupUi(this);
    settingsTabs = ui->settingsTabs;
    tabNotes = ui->tabNotes;
    groupAutoSave = ui->groupAutoSave;
    imgAutoSave = ui->imgAutoSave;
    lblAutoSaveHint = ui->lblAutoSaveHint;
    lblAutoSaveLow = ui->lblAutoSaveLow;
    tbAutoSaveMin = ui->tbAutoSaveMin;
    lblAutoSaveHigh = ui->lblAutoSaveHigh;
    lblAutoSave = ui->lblAutoSave;
    groupDateFormat = ui->groupDateFormat;
    imgDateFormat = ui->imgDateFormat;
    rbShortDate = ui->rbShortDate;
    rbLongDate = ui->rbLongDate;
    cbIncludeTime = ui->cbIncludeTime;
    lblDateTimeSample = ui->lblDateTimeSample;
    cbConfirmDel = ui->cbConfirmDel;
    cbShareAccount = ui->cbShareAccount;
    cbKeepDailyBackup = ui->cbKeepDailyBackup;
    cbNewMenuStyle = ui->cbNewMenuStyle;
    spSaveDailyBackup = ui->spSaveDailyBackup;
    lblBackupDays = ui->lblBackupDays;
    tabAlarm = ui->tabAlarm;
    imgAlarmSound = ui->imgAlarmSound;
    rbNoSound = ui->rbNoSound;
    rbDefaultAudio = ui->rbDefaultAudio;
    rbCustomAudio = ui->rbCustomAudio;
    lbSoundFile = ui->lbSoundFile;
    btnSelectFile = ui->btnSelectFile;
    btnTestAlarmSound = ui->btnTestAlarmSound;
    divider = ui->divider;
    lbRepeatSound = ui->lbRepeatSound;
    tbRepeatSound = ui->tbRepeatSound;
    ButtonHelp = ui->ButtonHelp;
    ButtonOK = ui->ButtonOK;
    ButtonCancel = ui->ButtonCancel;

    // At its designed size, centred on the whole screen.
    dialogs::setUpFrame(this, QSize(346, 372), dialogs::Sizing::Starting);
    // Centring uses the fixed outer size, not the frame's measured size.
    move(generalsettings::centredPosition(platform::screenSize()));
    for (QLabel *label : {lblAutoSaveHint, lblAutoSaveLow, lblAutoSaveHigh, lblAutoSave, lblDateTimeSample,
                          lblBackupDays, lbRepeatSound})
        label->adjustSize();
    imgAutoSave->setPixmap(sectionIcon(QStringLiteral(":/menu/save.xpm")));
    imgAutoSave->adjustSize();
    imgDateFormat->setPixmap(sectionIcon(QStringLiteral(":/menu/date.xpm")));
    imgAlarmSound->setPixmap(sectionIcon(QStringLiteral(":/menu/alarm.xpm")));
    imgAlarmSound->adjustSize();

    // The hidden spin edit never clamps: whatever value it is given, it gives back.
    spSaveDailyBackup->setRange(INT_MIN, INT_MAX);

    // No button is a default or cancel button: Enter clicks the focused button and nothing else.
    dialogs::withoutDefaultButton(this);

    // Turns a handler into a slot that runs it through runHandler, so an exception from any
    // handler goes there and not into Qt's event loop.
    const auto handle = [this](void (TFormGeneralSettings::*handler)()) {
        return [this, handler] { runHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(ButtonOK, &QPushButton::clicked, this, handle(&TFormGeneralSettings::ButtonOKClick));
    connect(ButtonCancel, &QPushButton::clicked, this, handle(&TFormGeneralSettings::ButtonCancelClick));
    connect(btnSelectFile, &QPushButton::clicked, this, handle(&TFormGeneralSettings::btnSelectFileClick));
    connect(btnTestAlarmSound, &QPushButton::clicked, this, handle(&TFormGeneralSettings::btnTestAlarmSoundClick));
    // A track bar reports a change only when its held position changes.
    connect(tbAutoSaveMin, &QSlider::valueChanged, this, handle(&TFormGeneralSettings::tbAutoSaveMinChange));
    connect(tbRepeatSound, &QSlider::valueChanged, this, handle(&TFormGeneralSettings::tbRepeatSoundChange));
    // A radio button's click handler runs when it becomes checked, by the user or by the program, and
    // not when it was checked already.
    const auto onChecked = [this, handle](QRadioButton *button, void (TFormGeneralSettings::*handler)()) {
        // The init capture builds the runner once per button, when it is connected.
        connect(button, &QRadioButton::toggled, this, [run = handle(handler)](bool checked) {
            if (checked)
                run();
        });
    };
    // rbCustomAudio has no handler: choosing it keeps whatever file path the label shows.
    onChecked(rbNoSound, &TFormGeneralSettings::rbNoSoundClick);
    onChecked(rbDefaultAudio, &TFormGeneralSettings::rbDefaultAudioClick);

    // Called last, after every connection is made.
    runHandler([this] { FormCreate(); });
}

TFormGeneralSettings::~TFormGeneralSettings() { delete ui; }

void TFormGeneralSettings::FormCreate()
{
    // Changing the slider fires tbAutoSaveMinChange and fills its label; a value equal to the
    // slider's starting value fires nothing and leaves the designed text.
    tbAutoSaveMin->setValue(FormMain->AutoSaveMin);
    // Short is checked first, so any DateStyle other than 2 shows as short.
    rbShortDate->setChecked(true);
    if (FormMain->DateStyle == 2)
        rbLongDate->setChecked(true);
    cbIncludeTime->setChecked(FormMain->IncludeTime);
    setCaption(lblDateTimeSample, generalsettings::dateSample(rbShortDate->isChecked(), Date()));
    cbConfirmDel->setChecked(FormMain->ConfirmDel);
    cbShareAccount->setChecked(FormMain->ShareAccount);
    cbKeepDailyBackup->setChecked(FormMain->KeepDailyBackup);
    spSaveDailyBackup->setValue(FormMain->SaveDailyBackup);
    cbNewMenuStyle->setChecked(FormMain->NewMenuStyle);
    // The order matters: checking rbDefaultAudio fires rbDefaultAudioClick, which shows the
    // default path; the saved path then replaces it; mode 1 checks rbNoSound, whose handler
    // empties the label again. Mode 3 keeps the saved path, and any mode other than 1 or 3 shows
    // as default.
    rbDefaultAudio->setChecked(true);
    lbSoundFile->setText(FormMain->SoundFile);
    if (FormMain->AlarmSoundMode == 1)
        rbNoSound->setChecked(true);
    if (FormMain->AlarmSoundMode == 3)
        rbCustomAudio->setChecked(true);
    tbRepeatSound->setValue(FormMain->RepeatSound);
}

void TFormGeneralSettings::ButtonOKClick()
{
    FormMain->AutoSaveMin = tbAutoSaveMin->value();
    // Any state but long is stored as 1.
    FormMain->DateStyle = rbLongDate->isChecked() ? 2 : 1;
    FormMain->ConfirmDel = cbConfirmDel->isChecked();
    FormMain->ShareAccount = cbShareAccount->isChecked();
    FormMain->KeepDailyBackup = cbKeepDailyBackup->isChecked();
    FormMain->SaveDailyBackup = spSaveDailyBackup->value();
    FormMain->NewMenuStyle = cbNewMenuStyle->isChecked();
    // If none of the three is checked, AlarmSoundMode keeps its earlier value.
    if (rbNoSound->isChecked())
        FormMain->AlarmSoundMode = 1;
    else if (rbDefaultAudio->isChecked())
        FormMain->AlarmSoundMode = 2;
    else if (rbCustomAudio->isChecked())
        FormMain->AlarmSoundMode = 3;
    // The label's text is stored as it is, so the no-sound mode stores an empty file name.
    FormMain->SoundFile = lbSoundFile->text();
    FormMain->RepeatSound = tbRepeatSound->value();
    // The values are in effect whether or not they could be written: a failed save shows its error,
    // and the dialog closes all the same.
    runHandler([] { FormMain->SaveSettings(); });
    accept();
}

// The main window's fields are untouched; whatever was changed in the controls is dropped.
void TFormGeneralSettings::ButtonCancelClick() { reject(); }

void TFormGeneralSettings::tbAutoSaveMinChange()
{
    setCaption(lblAutoSave, generalsettings::autoSaveText(tbAutoSaveMin->value()));
}

void TFormGeneralSettings::tbRepeatSoundChange()
{
    setCaption(lbRepeatSound, generalsettings::repeatSoundText(tbRepeatSound->value()));
}

void TFormGeneralSettings::btnSelectFileClick()
{
    // An empty path means the dialog was cancelled, and the shown file stays.
    const QString path = dialogs::getOpenFileName(this, generalsettings::SoundFileFilters);
    if (!path.isEmpty())
        lbSoundFile->setText(path);
}

void TFormGeneralSettings::btnTestAlarmSoundClick()
{
    TMediaPlayer *player = generalsettings::mainMediaPlayer();
    // The error reaches runHandler through the handler's wrapper; nothing is played.
    if (!player)
        throw EMCIDeviceError(QStringLiteral("无 MCI 设备打开"));
    generalsettings::testSound(*player, lbSoundFile->text());
}

void TFormGeneralSettings::rbDefaultAudioClick()
{
    // AppPath is joined directly, as elsewhere in the program.
    lbSoundFile->setText(FormMain->AppPath + QStringLiteral("sounds/Cuckoo.wav"));
}

void TFormGeneralSettings::rbNoSoundClick() { lbSoundFile->setText(QString()); }

void runGeneralSettings()
{
    // Null first, so that a throw from the constructor reaches the handler with nothing to delete;
    // deleting null does nothing.
    TFormGeneralSettings *dialog = nullptr;
    try {
        dialog = new TFormGeneralSettings(FormMain);
        dialogs::execute(dialog);
    } catch (...) {
        delete dialog;
        throw;
    }
    delete dialog;
    // Runs after OK and after Cancel alike; the captions use DateStyle, so a changed date style
    // shows on every note at once.
    FormMain->forEachNote([](int, TFormNote *note) { FormMain->GetCaptionText(note); });
}
