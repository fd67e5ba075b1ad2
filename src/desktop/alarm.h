#pragma once
// The alarm dialog: sets, changes, tries out and cancels the alarm of the note that opened it.
#include "platform/datetime.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TFormNote;

namespace Ui {
class TFormAlarm;
}

class TFormAlarm : public QDialog {
    Q_OBJECT
public:
    // Created owned by the note whose alarm it edits, and filled from that note.
    explicit TFormAlarm(TFormNote *note);
    ~TFormAlarm() override;

    // Controls.
    QGroupBox *groupAlarmOptions;
    QLabel *lblTime;
    QTimeEdit *TimePicker;
    QLabel *lblDate;
    QDateEdit *DatePicker;
    QPushButton *btnNow;
    QFrame *divider;
    QLabel *lblMediaFile;
    QLineEdit *lblAlarmSoundFile;
    QPushButton *btnOpenFile;
    QPushButton *btnPlay;
    QPushButton *btnOK;
    QPushButton *btnCancelAlarm;

    void FormCreate();
    void btnOKClick();
    void btnCancelAlarmClick();
    void btnOpenFileClick();
    void btnPlayClick();
    void btnNowClick();
    // Enter clicks btnOK and is used up (true); any other key passes on.
    bool TimePickerKeyDown(int key, Qt::KeyboardModifiers shift);
    bool DatePickerKeyDown(int key, Qt::KeyboardModifiers shift);

    // The note that opened the dialog, or null once that note has been deleted.
    TFormNote *note() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::TFormAlarm *ui;
    // Held by the object, not by its slot number: notes activated, created or deleted while the
    // dialog is open never receive this dialog's alarm.
    QPointer<TFormNote> m_note;
};

// The note's alarm command: opens the dialog on the note's alarm (the existing one when the note's
// alarm item is checked), shows it modally, then frees it, makes the note the current one and lays it
// out again, also after an error; after a normal end it brings the tray menu up to date. A note deleted
// while the dialog is open is left alone.
void runAlarmDialog(TFormNote *note);

namespace alarmdialog {

// The open-file dialog's filter: description|patterns pairs, patterns separated by ";".
extern const QString OpenFilter;

// Converts a "description|pat;pat|..." filter to Qt name filters ("description (pat pat)"): empty and
// repeated patterns are dropped, "*.*" becomes "*" (names without a dot match too) and a pattern list
// already written in the description is not repeated.
QStringList nameFilters(const QString &filter);

// The date picker's display format from the locale's short date format, with two-digit years widened
// to four so that an edited date never jumps to another century.
QString pickerDateFormat(const QString &shortFormat);

// The alarm icon's hint for an alarm armed in the dialog: "hh:mm:ss  dd,mmm,yyyy, ".
QString alarmHint(TDateTime time, TDateTime date);

} // namespace alarmdialog
