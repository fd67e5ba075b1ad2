/*
 * Records and plays back the voice memo of one note, kept as a WAV file named after the note
 * number in the program folder's "note" subfolder. TFormRec drives two media players:
 * recorderPlayer records into a file that CreateWav first creates as a bare 44-byte header, and
 * memoPlayer plays that file. A 100-ms Timer updates the time label and bar, reading m_status
 * (kept by setStatus) to decide whether it counts recording ticks or shows the playback position.
 * Stop, the end notice of a playback, closing the window, OK and Cancel all end activity through
 * ButtonStopClick. OK then checks the note's voice-memo item; Cancel unchecks it, after deleting
 * the file if the user confirms.
 */
#include "media/rec.h"

#include "desktop/main.h"
#include "desktop/note.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/regularfile.h"
#include "platform/window.h"

#include "ui_rec.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QtEndian>

TFormRec *FormRec = nullptr;

// The row's title label says "状态:" already; the status label shows only the state after it.
const QString TFormRec::IdleText = QStringLiteral("空闲  ");
const QString TFormRec::RecordingText = QStringLiteral("正在录制   ");
const QString TFormRec::PlayingText = QStringLiteral("正在播放 ");

namespace {

const QString RecorderCaption = QStringLiteral("语音备忘录制器");
const QString ConfirmCaption = QStringLiteral("确认");

enum class Glyph { Play, Stop, Record };

// Draws a 16x16 icon on a transparent pixmap: a green triangle for play, a black square for stop
// and a red disc for record, each inside a 3-pixel margin. With the pen off, the shapes are filled
// without an outline.
QIcon glyph(Glyph kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case Glyph::Play: {
        QPainterPath triangle;
        triangle.moveTo(4, 2);
        triangle.lineTo(13, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        painter.fillPath(triangle, QColor(0, 128, 0));
        break;
    }
    case Glyph::Stop:
        painter.fillRect(QRectF(3, 3, 10, 10), Qt::black);
        break;
    case Glyph::Record:
        painter.setBrush(QColor(200, 0, 0));
        painter.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    }
    return QIcon(pixmap);
}

// Only these two notices count as the end of a playback; memoPlayerNotify ignores every other
// value.
bool ended(TMediaPlayer::TMPNotifyValues value)
{
    return value == TMediaPlayer::nvSuccessful || value == TMediaPlayer::nvFailure;
}

} // namespace

namespace recorder {

// The folder is joined without a separator, so it must end with one: "/opt/p/" and note 7 give
// "/opt/p/note/7.wav".
QString wavFileName(const QString &programFolder, int noteNumber)
{
    return programFolder + QStringLiteral("note/%1.wav").arg(noteNumber);
}

// Builds a canonical PCM header with little-endian fields: format tag 1, a 16-byte fmt chunk, and
// RIFF size 36 with data size 0, which describe an empty data chunk. For 1 channel, 16 bits and
// 11025 Hz, the byte rate is 1*11025*2 = 22050 and the block align is 2.
QByteArray wavHeader(quint16 channels, quint16 bitsPerSample, qint32 sampleRate)
{
    QByteArray header(44, '\0');
    char *at = header.data();
    const auto put16 = [at](int offset, quint16 value) { qToLittleEndian<quint16>(value, at + offset); };
    const auto put32 = [at](int offset, quint32 value) { qToLittleEndian<quint32>(value, at + offset); };
    // Integer division, so a depth that is not a multiple of 8 is rounded down (12 bits gives 1
    // byte).
    const quint16 bytesPerSample = bitsPerSample / 8;
    memcpy(at, "RIFF", 4);
    put32(4, 36);
    memcpy(at + 8, "WAVE", 4);
    memcpy(at + 12, "fmt ", 4);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, quint32(sampleRate));
    put32(28, quint32(channels) * quint32(sampleRate) * bytesPerSample);
    put16(32, quint16(bytesPerSample * channels));
    put16(34, bitsPerSample);
    memcpy(at + 36, "data", 4);
    put32(40, 0);
    return header;
}

QString timeText(qint64 seconds) { return QString::number(seconds) + QStringLiteral(" 秒"); }

// Scales the position onto 0..120: position 1500 of length 6000 gives 30. A zero or negative
// length gives 0 rather than dividing by zero.
int playBarPosition(qint64 position, qint64 length) { return length > 0 ? int(position * 120 / length) : 0; }

} // namespace recorder

// Writes only the header and truncates any existing file, so an old memo is replaced. A failure
// throws EInOutError, whose reason is regularfile's explanation if it gave one, otherwise QFile's
// error string.
void CreateWav(quint16 channels, quint16 bitsPerSample, qint32 sampleRate, const QString &fileName)
{
    const QByteArray header = recorder::wavHeader(channels, bitsPerSample, sampleRate);
    QFile file(fileName);
    // A FIFO or device named as the memo is refused before it is written: writing into a FIFO would
    // wait for a reader for good.
    QString openFailure;
    const bool ok = regularfile::open(file, QIODevice::WriteOnly | QIODevice::Truncate, &openFailure) &&
                    file.write(header) == header.size() && file.flush();
    const QString why = openFailure.isEmpty() ? file.errorString() : openFailure;
    file.close();
    if (!ok)
        throw EInOutError(QStringLiteral("无法写入文件 \"%1\" (%2)").arg(QDir::toNativeSeparators(fileName), why));
}

TFormRec::TFormRec(QWidget *parent) : QDialog(parent), ui(new Ui::TFormRec)
{
    ui->setupUi(this);
    // Centred on the desktop the first time it is shown; later showings leave it where it was.
    platform::setPlacement(this, platform::Placement::CentreOnScreen);
    setFont(interfaceFont(12));

    GroupRecorder = ui->GroupRecorder;
    LabelStatusTitle = ui->LabelStatusTitle;
    LabelStatus = ui->LabelStatus;
    LabelTime = ui->LabelTime;
    TimeBar = ui->TimeBar;
    ButtonPlay = ui->ButtonPlay;
    ButtonStop = ui->ButtonStop;
    ButtonRecStart = ui->ButtonRecStart;
    LabelHint = ui->LabelHint;
    ButtonRecStop = ui->ButtonRecStop;
    ButtonOK = ui->ButtonOK;
    ButtonCancel = ui->ButtonCancel;
    recorderPlayer = new TMediaPlayer(this);
    recorderPlayer->setObjectName(QStringLiteral("recorderPlayer"));
    memoPlayer = new TMediaPlayer(this);
    memoPlayer->setObjectName(QStringLiteral("memoPlayer"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Ten ticks a second; TimerTimer turns the tick count into whole seconds.
    Timer->setInterval(100);

    LabelStatus->adjustSize();
    ButtonPlay->setIcon(glyph(Glyph::Play));
    ButtonStop->setIcon(glyph(Glyph::Stop));
    ButtonRecStart->setIcon(glyph(Glyph::Record));
    dialogs::withoutDefaultButton(this);

    connect(ButtonPlay, &QToolButton::clicked, this, [this] { runHandler([this] { ButtonPlayClick(); }); });
    connect(ButtonStop, &QToolButton::clicked, this, [this] { runHandler([this] { ButtonStopClick(); }); });
    connect(ButtonRecStart, &QToolButton::clicked, this, [this] { runHandler([this] { ButtonRecStartClick(); }); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { runHandler([this] { ButtonOKClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { runHandler([this] { ButtonCancelClick(); }); });
    // Only memoPlayer's notices are handled; a recording ends only through ButtonStopClick.
    connect(memoPlayer, &TMediaPlayer::OnNotify, this,
            [this](TMediaPlayer::TMPNotifyValues value) { runHandler([&] { memoPlayerNotify(value); }); });
    connect(Timer, &QTimer::timeout, this, [this] { runHandler([this] { TimerTimer(); }); });

    FormCreate();
}

TFormRec::~TFormRec()
{
    // The players end their streams before the window's controls go.
    delete recorderPlayer;
    delete memoPlayer;
    delete ui;
}

// Returns null when there is no main window, when the number lies outside 1..MaxNotes or when that
// slot is unused. OK and Cancel then leave the note list untouched.
TFormNote *TFormRec::note() const
{
    if (!FormMain || NoteNumber < 1 || NoteNumber > TFormMain::MaxNotes || !FormMain->NoteUsed[size_t(NoteNumber)])
        return nullptr;
    return FormMain->Notes[size_t(NoteNumber)];
}

void TFormRec::setStatus(Status status)
{
    // TimerTimer reads m_status to choose between counting recording time and showing the playback
    // position.
    m_status = status;
    switch (status) {
    case Status::Idle:
        LabelStatus->setText(IdleText);
        break;
    case Status::Recording:
        LabelStatus->setText(RecordingText);
        break;
    case Status::Playing:
        LabelStatus->setText(PlayingText);
        break;
    }
    // The three texts differ in length, so the label is resized after each change.
    LabelStatus->adjustSize();
}

void TFormRec::FormCreate() { WavFileName = recorder::wavFileName(platform::programFolder(), NoteNumber); }

void TFormRec::FormShow()
{
    TimeBar->setValue(0);
    // Recomputed at each showing, so the number set before show() wins over the one seen when the
    // window was created.
    WavFileName = recorder::wavFileName(platform::programFolder(), NoteNumber);
    // AutoPlay starts the memo as soon as the window appears; FormClose clears it again.
    if (AutoPlay)
        ButtonPlayClick();
}

void TFormRec::FormClose()
{
    AutoPlay = false;
    // A recording does not go on behind the hidden window: it is ended and kept, as Stop does.
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording)
        ButtonStopClick();
}

void TFormRec::ButtonRecStartClick()
{
    // No new recording while one runs or while the memo plays.
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording || memoPlayer->mode() == TMediaPlayer::mpPlaying)
        return;
    if (QFileInfo::exists(WavFileName) &&
        Application::messageBox(QStringLiteral("覆盖旧语音备忘录?"), ConfirmCaption, QMessageBox::NoIcon,
                                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    try {
        // Mono, 16-bit, 11025 Hz; the file must exist with a valid header before the player opens
        // it.
        CreateWav(1, 16, 11025, WavFileName);
        recorderPlayer->FileName = WavFileName;
        recorderPlayer->open();
        recorderPlayer->record();
        Timer->start();
        // Resetting after start() is enough, because no timeout can run before this handler
        // returns.
        TickCount = 0;
        ElapsedSeconds = 0;
        setStatus(Status::Recording);
    } catch (const std::exception &) {
        // A player left open by a failed start is not in use.
        recorderPlayer->close();
        TickCount = 0;
        ElapsedSeconds = 0;
        setStatus(Status::Idle);
        Application::messageBox(QStringLiteral("无法初始化录音设备!"), RecorderCaption, QMessageBox::Critical);
    }
}

void TFormRec::ButtonPlayClick()
{
    // Does nothing while recording or when no memo file exists.
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording || !QFileInfo::exists(WavFileName))
        return;
    memoPlayer->FileName = WavFileName;
    try {
        memoPlayer->open();
        memoPlayer->play();
        setStatus(Status::Playing);
        Timer->start();
        TickCount = 0;
        ElapsedSeconds = 0;
    } catch (const std::exception &) {
        memoPlayer->close();
        // A playback that this one replaced is gone with the player.
        if (Timer->isActive()) {
            Timer->stop();
            setStatus(Status::Idle);
        }
    }
}

void TFormRec::ButtonStopClick()
{
    // A recording is stopped, saved and closed. On failure the player is still closed and the user
    // told; either way the recorder goes idle.
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording) {
        try {
            recorderPlayer->stop();
            recorderPlayer->save();
            recorderPlayer->close();
        } catch (const std::exception &) {
            recorderPlayer->close();
            Application::messageBox(QStringLiteral("无法保存语音备忘录！请重试。"), RecorderCaption,
                                    QMessageBox::Critical);
        }
        setStatus(Status::Idle);
        Timer->stop();
    }
    // Ends a playback, whether it is playing or was merely left open.
    if (memoPlayer->isOpen()) {
        Timer->stop();
        memoPlayer->close();
        setStatus(Status::Idle);
    }
}

void TFormRec::memoPlayerNotify(TMediaPlayer::TMPNotifyValues value)
{
    // Only the end of the current playback returns the recorder to idle; the late notice of a
    // playback that a newer one replaced leaves the newer one playing.
    if (ended(value))
        ButtonStopClick();
}

void TFormRec::TimerTimer()
{
    if (m_status == Status::Recording) {
        ++TickCount;
        // Whole seconds by integer division: 25 ticks give 2 s.
        ElapsedSeconds = TickCount / 10;
        TimeBar->setValue(ElapsedSeconds);
        LabelTime->setText(recorder::timeText(ElapsedSeconds));
    } else {
        // The division by 1000 for the label treats the position as milliseconds; the bar uses the
        // 0..120 scale.
        const qint64 position = memoPlayer->position();
        LabelTime->setText(recorder::timeText(position / 1000));
        TimeBar->setValue(recorder::playBarPosition(position, memoPlayer->length()));
    }
}

void TFormRec::ButtonOKClick()
{
    // Ends any recording or playback first, so the file checked below is complete and not in use.
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording)
        ButtonStopClick();
    if (memoPlayer->mode() == TMediaPlayer::mpPlaying)
        ButtonStopClick();
    if (!QFileInfo::exists(WavFileName)) {
        Application::messageBox(QStringLiteral("你还没有录制语音备忘！"), RecorderCaption, QMessageBox::Critical);
        return;
    }
    // The note is updated only if it still exists; close() then runs FormClose through closeEvent.
    if (TFormNote *memoNote = note()) {
        memoNote->menuVoiceMemo->setChecked(true);
        memoNote->UpdateNoteLayout();
    }
    close();
}

void TFormRec::ButtonCancelClick()
{
    if (recorderPlayer->mode() == TMediaPlayer::mpRecording)
        ButtonStopClick();
    if (memoPlayer->mode() == TMediaPlayer::mpPlaying)
        ButtonStopClick();
    if (QFileInfo::exists(WavFileName)) {
        // Declining keeps both the file and the window open.
        if (Application::messageBox(QStringLiteral("删除当前语音备忘?"), ConfirmCaption, QMessageBox::NoIcon,
                                    QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        QFile::remove(WavFileName); // a failure is ignored: the memo is dropped from the note all the same
    }
    if (TFormNote *memoNote = note()) {
        memoNote->menuVoiceMemo->setChecked(false);
        memoNote->UpdateNoteLayout();
    }
    close();
}

void TFormRec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base handler, inside runHandler like every other handler.
    runHandler([this] { FormShow(); });
}

void TFormRec::closeEvent(QCloseEvent *event)
{
    // FormClose saves any running recording before the base class completes the close.
    runHandler([this] { FormClose(); });
    QDialog::closeEvent(event);
}
