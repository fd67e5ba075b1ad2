#pragma once
// The voice-memo recorder window, created hidden at start-up. A note shows it modally to record, play
// back, keep or discard its memo, the WAV file note/<n>.wav beside the note's file. One player
// records into the file, the other plays it back.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include "platform/mciplayer.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class TFormNote;

namespace Ui {
class TFormRec;
}

class TFormRec : public QDialog {
    Q_OBJECT
public:
    explicit TFormRec(QWidget *parent = nullptr);
    ~TFormRec() override;

    // Components.
    QGroupBox *GroupRecorder;
    QLabel *LabelStatusTitle;
    QLabel *LabelStatus;
    QLabel *LabelTime;
    QSlider *TimeBar;
    QToolButton *ButtonPlay;
    QToolButton *ButtonStop;
    QToolButton *ButtonRecStart;
    QLabel *LabelHint;
    QPushButton *ButtonRecStop;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    TMediaPlayer *recorderPlayer; // records
    TMediaPlayer *memoPlayer;     // plays
    QTimer *Timer;

    // Fields.
    int TickCount = 0;      // timer ticks since the recording started (10 a second)
    int ElapsedSeconds = 0; // the seconds shown while recording
    int NoteNumber = 0;     // the note whose memo the recorder works on; set by the note
    QString WavFileName;    // the memo file's full path
    bool AutoPlay = false;  // play the memo as soon as the recorder is shown

    // What the recorder is doing; the status label shows it.
    enum class Status { Idle, Recording, Playing };
    Q_ENUM(Status)
    Status status() const { return m_status; }

    // Status texts; the trailing blanks belong to them.
    static const QString IdleText;
    static const QString RecordingText;
    static const QString PlayingText;

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void ButtonRecStartClick();
    void ButtonPlayClick();
    void ButtonStopClick();
    void memoPlayerNotify(TMediaPlayer::TMPNotifyValues value);
    void TimerTimer();
    void ButtonOKClick();
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Sets the status and the label's text for it.
    void setStatus(Status status);
    // The note the recorder works on, or null when that slot holds none.
    TFormNote *note() const;

    Ui::TFormRec *ui;
    Status m_status = Status::Idle; // the label keeps its design text until the first change
};

extern TFormRec *FormRec;

// Writes the 44-byte header of an empty PCM wave file, creating or emptying the file. Throws
// EInOutError when the file cannot be written (its folder missing, for one) or is no regular file.
void CreateWav(quint16 channels, quint16 bitsPerSample, qint32 sampleRate, const QString &fileName);

// Arithmetic of the recorder, kept apart so it can be checked without windows.
namespace recorder {

// The path of a note's memo in the program folder (with its final "/").
QString wavFileName(const QString &programFolder, int noteNumber);
// The 44 bytes of a PCM wave header announcing no sound yet.
QByteArray wavHeader(quint16 channels, quint16 bitsPerSample, qint32 sampleRate);
// The time label's text for a number of seconds.
QString timeText(qint64 seconds);
// The time bar while playing: the share played on the bar's scale of 0..120; 0 for an empty memo.
int playBarPosition(qint64 position, qint64 length);

} // namespace recorder
