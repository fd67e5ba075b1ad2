/*
 * Edits the alarm of one note. runAlarmDialog records whether the note already has an alarm,
 * builds the dialog as the note's child, runs it modally and frees it. FormCreate fills the
 * pickers and the sound path from the note's stored alarm, or from the current time and FormMain's
 * default sound. OK writes the date, time and sound back into the note and shows its alarm menu
 * check and image, while Cancel Alarm clears them. Every access to the note goes through note(),
 * which gives null once the note's slot is freed.
 */
#include "desktop/alarm.h"

#include "desktop/main.h"
#include "desktop/note.h"
#include "media/play.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "ui_alarm.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeEdit>

namespace {

// A note still in the collection under its number; a note whose slot was freed (deleted, its window
// waiting to be destroyed) no longer counts.
bool isLive(const TFormNote *note)
{
    // Both FormMain and the slot must still point back to this very object: a note numbered 5
    // whose slot 5 now holds another note is not live.
    if (!note || !FormMain)
        return false;
    const int n = note->NoteNumber;
    return n >= 1 && n <= TFormMain::MaxNotes && FormMain->NoteUsed[size_t(n)] && FormMain->Notes[size_t(n)] == note;
}

QDate dateOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

QTime timeOf(TDateTime value)
{
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    // Milliseconds are dropped; btnOKClick also stores the time with 0 ms.
    return QTime(h, n, s);
}

// Shows a path from its start, as the beginning of a long path says more than its end.
void showSoundFile(QLineEdit *edit, const QString &path)
{
    edit->setText(path);
    edit->setCursorPosition(0);
}

} // namespace

namespace alarmdialog {

// Pairs of description and patterns joined by '|', with the patterns separated by ';'; nameFilters
// turns them into Qt's form and drops repeated patterns.
const QString OpenFilter = QStringLiteral(
    "所有支持文件|*.mp3;*.mp2;*.mpeg;*.mpg;*.dat;*.mpe;*.m1v;*.mp2;*.mpv2;*.mp2v;*.mpa;*.dat;*.vob;*.avi;*.wma;*.wax;"
    "*.wmv;*.wvx;*.asf;*.asx;*.wpl;*.wm;*.wmx;*.wmd;*.wmz;*.wav;*.mid;*.midi;*.rmi;*.au;*.snd|音频文件|*.mp3;*.mp2;"
    "*.wma;*.wax;*.wav;*.mid;*.midi;*.rmi;*.au;*.snd|视频文件|*.mpeg;*.mpg;*.avi;*.dat;*.mpe;*.m1v;*.mp2;*.mpv2;"
    "*.mp2v;*.mpa;*.dat;*.vob;*.wmv;*.wvx;*.asf;*.asx;*.wpl;*.wm;*.wmx;*.wmd;*.wmz|所有文件 (*.*)|*.*;");

QStringList nameFilters(const QString &filter)
{
    // Removes a pattern list already written into a description, so "(*.*)" is not shown twice.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Walks the parts two at a time; an unpaired last part is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        description.remove(shownPatterns);
        QStringList patterns;
        for (QString pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // Qt's wildcard "*.*" needs a dot in the name; "*" matches every file.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            // Keeps the first of repeated patterns, so a pattern listed twice in a group appears
            // once.
            if (!pattern.isEmpty() && !patterns.contains(pattern))
                patterns.append(pattern);
        }
        // For example, the pair "所有文件 (*.*)" and "*.*;" gives the description "所有文件" and the
        // pattern "*", producing "所有文件 (*)".
        result.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

QString pickerDateFormat(const QString &shortFormat)
{
    if (shortFormat.contains(QLatin1String("yyyy")))
        return shortFormat;
    QString format = shortFormat;
    // Matches exactly two y's, so "M/d/yy" becomes "M/d/yyyy" and the picker shows full years.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString alarmHint(TDateTime time, TDateTime date)
{
    // Only the time part of `time` and the date part of `date` are formatted, each on its own.
    return FormatDateTime(QStringLiteral("hh:mm:ss"), time) + FormatDateTime(QStringLiteral("  dd,mmm,yyyy, "), date);
}

} // namespace alarmdialog

// The note is the dialog's parent, so deleting the note also destroys the dialog; this is why
// runAlarmDialog holds the dialog through a QPointer.
TFormAlarm::TFormAlarm(TFormNote *note) : QDialog(note), ui(new Ui::TFormAlarm), m_note(note)
{
    ui->setupUi(this);
    groupAlarmOptions = ui->groupAlarmOptions;
    lblTime = ui->lblTime;
    TimePicker = ui->TimePicker;
    lblDate = ui->lblDate;
    DatePicker = ui->DatePicker;
    btnNow = ui->btnNow;
    divider = ui->divider;
    lblMediaFile = ui->lblMediaFile;
    lblAlarmSoundFile = ui->lblAlarmSoundFile;
    btnOpenFile = ui->btnOpenFile;
    btnPlay = ui->btnPlay;
    btnOK = ui->btnOK;
    btnCancelAlarm = ui->btnCancelAlarm;

    dialogs::setUpFrame(this, QSize(306, 286));
    platform::setPlacement(this, platform::Placement::CentreOverOwner);
    for (QLabel *label : {lblMediaFile, lblDate, lblTime})
        label->adjustSize();

    // Lowers the picker's minimum so an old stored date is shown as it is rather than clamped.
    DatePicker->setMinimumDate(QDate(100, 1, 1));
    DatePicker->setDisplayFormat(alarmdialog::pickerDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
    // The filter turns Enter in either picker into a click on OK.
    TimePicker->installEventFilter(this);
    DatePicker->installEventFilter(this);
    // No button is a default button: Enter clicks the button that has the focus and nothing else.
    dialogs::withoutDefaultButton(this);

    const auto bind = [this](QPushButton *button, void (TFormAlarm::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(btnOK, &TFormAlarm::btnOKClick);
    bind(btnCancelAlarm, &TFormAlarm::btnCancelAlarmClick);
    bind(btnOpenFile, &TFormAlarm::btnOpenFileClick);
    bind(btnPlay, &TFormAlarm::btnPlayClick);
    bind(btnNow, &TFormAlarm::btnNowClick);

    btnOK->setFocus(Qt::OtherFocusReason);
    // Runs last, so the dates it sets already meet the minimum and display format set above.
    FormCreate();
}

TFormAlarm::~TFormAlarm() { delete ui; }

TFormNote *TFormAlarm::note() const { return isLive(m_note) ? m_note.data() : nullptr; }

void TFormAlarm::FormCreate()
{
    TFormNote *n = note();
    if (!n)
        return;
    // runAlarmDialog sets this from the menu check before constructing the dialog, because
    // FormCreate runs inside the constructor.
    if (n->EditExistingAlarm) {
        DatePicker->setDate(dateOf(n->AlarmDate));
        TimePicker->setTime(timeOf(n->AlarmTime));
        showSoundFile(lblAlarmSoundFile, n->AlarmSound);
    } else {
        // Read once, so the time and the date come from the same instant.
        const TDateTime now = Now();
        TimePicker->setTime(timeOf(now));
        DatePicker->setDate(dateOf(now));
        showSoundFile(lblAlarmSoundFile, FormMain->SoundFile);
    }
}

void TFormAlarm::btnOKClick()
{
    if (TFormNote *n = note()) {
        n->AlarmOn = true;
        // Cleared so that the new alarm can fire even if an earlier one already did.
        n->AlarmFired = false;
        const QDate date = DatePicker->date();
        const QTime time = TimePicker->time();
        // The date and the time are stored as two separate values, and the time is stored without
        // milliseconds.
        n->AlarmDate = EncodeDate(date.year(), date.month(), date.day());
        n->AlarmTime = EncodeTime(time.hour(), time.minute(), time.second(), 0);
        n->AlarmSound = lblAlarmSoundFile->text();
        n->menuNoteAlarm->setChecked(true);
        n->imgAlarm->setVisible(true);
        n->imgAlarm->setToolTip(alarmdialog::alarmHint(n->AlarmTime, n->AlarmDate));
    }
    // Closes the dialog even when the note is gone and nothing was stored.
    accept();
}

void TFormAlarm::btnCancelAlarmClick()
{
    if (TFormNote *n = note()) {
        n->AlarmOn = false;
        n->menuNoteAlarm->setChecked(false);
        n->imgAlarm->setVisible(false);
        n->imgAlarm->setToolTip(QString());
        n->repaint();
    }
    reject();
}

void TFormAlarm::btnOpenFileClick()
{
    const QString path = dialogs::getOpenFileName(this, alarmdialog::nameFilters(alarmdialog::OpenFilter));
    // An empty path from the file dialog keeps the current sound.
    if (!path.isEmpty())
        showSoundFile(lblAlarmSoundFile, path);
}

void TFormAlarm::btnPlayClick()
{
    const QString file = lblAlarmSoundFile->text();
    if (!file.isEmpty())
        FormPlay->StartPlayback(file, true, true);
}

void TFormAlarm::btnNowClick()
{
    TimePicker->setTime(timeOf(Now()));
    DatePicker->setDate(dateOf(Now()));
}

bool TFormAlarm::TimePickerKeyDown(int key, Qt::KeyboardModifiers)
{
    // Only Enter is consumed; every other key, whatever its modifiers, goes on to the picker.
    if (!dialogs::isEnterKey(key))
        return false;
    btnOK->click();
    return true;
}

bool TFormAlarm::DatePickerKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!dialogs::isEnterKey(key))
        return false;
    btnOK->click();
    return true;
}

bool TFormAlarm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == TimePicker || watched == DatePicker)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Stays false unless the key handler reports the key as used, so the key otherwise passes
        // on to the picker.
        bool used = false;
        runHandler([&] {
            used = watched == TimePicker ? TimePickerKeyDown(key->key(), key->modifiers())
                                         : DatePickerKeyDown(key->key(), key->modifiers());
        });
        if (used)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void runAlarmDialog(TFormNote *note)
{
    // Held weakly because the note may be deleted during the modal loop.
    QPointer<TFormNote> owner(note);
    QPointer<TFormAlarm> dialog;
    // Runs when the showing has ended, also after an error. The dialog may already be gone with a
    // note deleted while it was open.
    const auto finish = [&] {
        delete dialog.data();
        // The note becomes the current note and its layout is refreshed only if it survived the
        // dialog.
        if (isLive(owner)) {
            FormMain->CurrentNote = owner->NoteNumber;
            owner->UpdateNoteLayout();
        }
    };
    note->EditExistingAlarm = note->menuNoteAlarm->isChecked();
    try {
        dialog = new TFormAlarm(note);
        dialogs::execute(dialog);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // Reached only when no error occurred, because the catch block rethrows.
    FormMain->UpdateMenu();
}
