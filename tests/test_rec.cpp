// The voice-memo recorder: its window, recording a memo from the sound input, playing it back, keeping
// or discarding it (the note's memo check mark and icon follow), the close box, the automatic play,
// and its failures.
#include "media/rec.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "support/mediafixtures.h"
#include "support/testprogram.h"
#include "support/wavcheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Used as the timeout of every QTRY_* wait and of the signal spy's wait, so a player that never
// reaches the awaited state fails its test instead of stalling the run.
constexpr int Wait = 10000; // bounded waits; recordings and media here last well under 3 s
// The caption expected on the recorder's error boxes; its questions carry "确认" instead, as
// recordOverExistingMemo and cancel check.
const QString Caption = QStringLiteral("语音备忘录制器");

// One message box as the hook saw it, kept in the order shown so a test can check both how many
// boxes appeared and which came first.
struct Box {
    QString text, caption;
    QMessageBox::Icon icon;
};

} // namespace

// Each test runs against a fresh TestProgram made in init and destroyed in cleanup, holding only
// note 7's text file, so no memo exists unless the test puts one with putMemo.
class TestRec : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case, so the fixture paths filled in initTestCase stay valid for
    // every test.
    QTemporaryDir media;
    QString shortWav, twoSeconds;
    // Replaced in init and reset in cleanup, so no program state carries from one test to the
    // next.
    std::unique_ptr<TestProgram> program;
    // Cleared in init and filled by the hook that answerBoxes installs; tests compare its size to
    // prove a box did or did not appear.
    QList<Box> boxes;

    // The memo path that showRecorder makes the recorder use, as windowLayout confirms through
    // WavFileName.
    QString memo() const { return program->path(QStringLiteral("note/7.wav")); }
    // init verifies this is non-null, so tests may dereference it freely.
    TFormNote *note() const { return FormMain->Notes[7]; }
    void putMemo(const QString &from)
    {
        // QFile::copy refuses to overwrite an existing file, so an earlier memo is removed first.
        QFile::remove(memo());
        QVERIFY(QFile::copy(from, memo()));
        // The copy takes the fixture's permissions; owner read and write let the recorder
        // overwrite or delete it, as the Cancel and overwrite tests need.
        QFile::setPermissions(memo(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The program's message boxes are answered with the given button and kept in `boxes`.
    void answerBoxes(QMessageBox::StandardButton answer)
    {
        // Every box gets the same answer, so a test whose flow shows several boxes cannot answer
        // them differently; init installs Ok, and tests needing Cancel call this again.
        Application::setMessageBoxHook(
            [this, answer](const QString &text, const QString &caption, QMessageBox::Icon icon) {
                boxes.append({text, caption, icon});
                return answer;
            });
    }
    void showRecorder()
    {
        // Set before show, because showing is what points WavFileName at this note's memo.
        FormRec->NoteNumber = 7;
        FormRec->show();
    }
    void setMemoMark(bool checked)
    {
        note()->menuVoiceMemo->setChecked(checked);
        // The icon only follows the check mark after the layout is updated; memoIconShown reads
        // the result.
        note()->UpdateNoteLayout();
    }
    bool memoIconShown() const { return !note()->imgVoiceMemo->isHidden(); }
    // Starts a recording and waits until it holds the given time.
    void record(qint64 milliseconds)
    {
        FormRec->ButtonRecStart->click();
        // Checked straight after the click: starting to record must switch the player's mode
        // without waiting on the event loop.
        QCOMPARE(FormRec->recorderPlayer->mode(), TMediaPlayer::mpRecording);
        // Polls the player's position, so the memo holds at least this many milliseconds of sound
        // before the test goes on.
        QTRY_VERIFY_WITH_TIMEOUT(FormRec->recorderPlayer->position() >= milliseconds, Wait);
    }
    void verifyMemoFile()
    {
        wavcheck::Header header;
        QVERIFY(wavcheck::read(memo(), header));
        QString why;
        QVERIFY2(wavcheck::isMemo(header, &why), qPrintable(why));
        // A positive data size proves samples were written after the 44-byte header that CreateWav
        // alone leaves with a data size of 0.
        QVERIFY(header.dataSize > 0);
    }
    // The status row as the user reads it: the title label, then the status label.
    QString statusRow() const
    {
        // simplified() collapses the separating space and any padding, so the row compares as "状态:
        // 空闲" whatever spacing the labels carry.
        return (FormRec->LabelStatusTitle->text() + QLatin1Char(' ') + FormRec->LabelStatus->text()).simplified();
    }
    // The recorder's status and what its label shows; the row names its title once.
    void verifyStatus(TFormRec::Status status, const QString &shown)
    {
        QCOMPARE(FormRec->status(), status);
        QCOMPARE(FormRec->LabelStatus->text(), shown);
        // Exactly one "状态" in the row means the status label's own text does not repeat the title.
        QCOMPARE(statusRow().count(QStringLiteral("状态")), 1);
    }
    void verifyIdle()
    {
        verifyStatus(TFormRec::Status::Idle, TFormRec::IdleText);
        // Idle means the timer has stopped and both players are closed, not just that the label
        // reads idle.
        QVERIFY(!FormRec->Timer->isActive());
        QVERIFY(!FormRec->recorderPlayer->isOpen());
        QVERIFY(!FormRec->memoPlayer->isOpen());
    }

private slots:
    void initTestCase()
    {
        // Needed so QSignalSpy can store OnNotify's argument and value<>() can read it back in
        // playAgainRestartsAndKeepsPlaying.
        qRegisterMetaType<TMediaPlayer::TMPNotifyValues>();
        shortWav = mediafixtures::shortWav(media.path());
        twoSeconds = mediafixtures::twoSecondWav(media.path());
    }

    void init()
    {
        boxes.clear();
        program = std::make_unique<TestProgram>();
        program->writeFile(QStringLiteral("note/7.txt"), TestProgram::noteLines());
        program->start();
        QVERIFY(note());
        // Ok by default, so an overwrite or discard question goes ahead unless a test asks
        // otherwise.
        answerBoxes(QMessageBox::Ok);
    }

    void cleanup()
    {
        // Clears any hook on modal execution so it cannot reach into the next test.
        dialogs::setExecuteHook({});
        program.reset();
    }

    void windowLayout()
    {
        QCOMPARE(FormRec->windowTitle(), QStringLiteral("语音录制器"));
        QCOMPARE(FormRec->size(), QSize(257, 204));
        QCOMPARE(FormRec->GroupRecorder->title(), QStringLiteral("录音器 "));
        verifyStatus(TFormRec::Status::Idle, QStringLiteral("空闲"));
        QCOMPARE(FormRec->LabelTime->text(), QStringLiteral("0 秒"));
        QVERIFY(FormRec->LabelTime->alignment() & Qt::AlignRight);
        QCOMPARE(FormRec->TimeBar->minimum(), 0);
        // Counts seconds while recording: 5 s sets 5, and from 120 s on it stays at 120.
        QCOMPARE(FormRec->TimeBar->maximum(), 120);
        QCOMPARE(FormRec->TimeBar->value(), 0);
        QCOMPARE(FormRec->ButtonPlay->toolTip(), QStringLiteral("播放"));
        QCOMPARE(FormRec->ButtonStop->toolTip(), QStringLiteral("停止"));
        QCOMPARE(FormRec->ButtonRecStart->toolTip(), QStringLiteral("开始录制"));
        QVERIFY(FormRec->ButtonRecStop->isHidden());
        QCOMPARE(FormRec->ButtonOK->text(), QStringLiteral("确定"));
        QCOMPARE(FormRec->ButtonCancel->text(), QStringLiteral("取消"));
        QVERIFY(!FormRec->ButtonOK->isDefault() && !FormRec->ButtonOK->autoDefault());
        // 100 ms gives ten ticks per second, the rate timeCountsTimerTicks relies on.
        QCOMPARE(FormRec->Timer->interval(), 100);
        QVERIFY(!FormRec->Timer->isActive());
        // Before any showing the path names note 0's memo; showRecorder switches it to note 7's.
        QCOMPARE(FormRec->WavFileName, program->path(QStringLiteral("note/0.wav")));

        // Centred on the screen the first time; later showings leave it where it was put.
        showRecorder();
        // With a 1024 by 768 screen and a frame 265 wide, for example, the left edge is (1024 −
        // 265) / 2 = 379, the division truncating.
        QCOMPARE(FormRec->pos(),
                 QPoint((1024 - FormRec->frameGeometry().width()) / 2, (768 - FormRec->frameGeometry().height()) / 2));
        QCOMPARE(FormRec->WavFileName, memo());
        FormRec->move(40, 50);
        FormRec->close();
        showRecorder();
        // The second showing keeps the position the user moved it to rather than centring again.
        QCOMPARE(FormRec->pos(), QPoint(40, 50));
    }

    void enterClicksTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Return on OK") << "ButtonOK" << int(Qt::Key_Return);
        QTest::newRow("keypad Enter on Cancel") << "ButtonCancel" << int(Qt::Key_Enter);
    }
    void enterClicksTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        putMemo(shortWav);
        showRecorder();
        auto *pushButton = FormRec->findChild<QPushButton *>(button);
        QVERIFY(pushButton);
        QSignalSpy clicks(pushButton, &QAbstractButton::clicked);
        pushButton->setFocus();
        // Keypad Enter comes with the keypad modifier, so that row tests the keypad path and not
        // plain Return.
        QTest::keyClick(pushButton, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(clicks.size(), 1);
        // OK keeps the memo, Cancel (its question answered OK) discards it; both close the window.
        QVERIFY(!FormRec->isVisible());
        // Only OK sets the memo mark; Cancel, with its question answered Ok by init's hook, clears
        // it.
        QCOMPARE(note()->menuVoiceMemo->isChecked(), button == QLatin1String("ButtonOK"));
    }

    void createWav_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("byteRate");
        QTest::addColumn<int>("blockAlign");
        // byteRate is rate × channels × bits / 8 and blockAlign is channels × bits / 8: 11025 × 1
        // × 2 = 22050 and 1 × 2 = 2; 44100 × 2 × 2 = 176400 and 2 × 2 = 4.
        QTest::newRow("memo") << 1 << 16 << 11025 << 22050 << 2;
        QTest::newRow("stereo 8-bit") << 2 << 8 << 8000 << 16000 << 2;
        QTest::newRow("stereo 16-bit") << 2 << 16 << 44100 << 176400 << 4;
    }
    void createWav()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, byteRate);
        QFETCH(int, blockAlign);
        // Whatever the file held before is replaced by the 44-byte header.
        putMemo(shortWav);
        // The fixture's sound must be gone: the file ends up exactly 44 bytes long.
        CreateWav(quint16(channels), quint16(bits), rate, memo());
        wavcheck::Header h;
        QVERIFY(wavcheck::read(memo(), h));
        QCOMPARE(h.fileSize, qint64(44));
        QCOMPARE(h.riff, QByteArray("RIFF"));
        // The RIFF size counts everything after its own 8 bytes: 44 − 8 = 36.
        QCOMPARE(h.riffSize, 36u);
        QCOMPARE(h.wave, QByteArray("WAVE"));
        QCOMPARE(h.fmt, QByteArray("fmt "));
        QCOMPARE(h.fmtSize, 16u);
        QCOMPARE(h.audioFormat, quint16(1));
        QCOMPARE(int(h.channels), channels);
        QCOMPARE(int(h.sampleRate), rate);
        QCOMPARE(int(h.byteRate), byteRate);
        QCOMPARE(int(h.blockAlign), blockAlign);
        QCOMPARE(int(h.bitsPerSample), bits);
        QCOMPARE(h.data, QByteArray("data"));
        QCOMPARE(h.dataSize, 0u);
    }

    void createWavInMissingFolderThrows()
    {
        // A path in a folder that does not exist must raise EInOutError, not fail silently.
        QVERIFY_THROWS_EXCEPTION(EInOutError,
                                 CreateWav(1, 16, 11025, program->path(QStringLiteral("no-folder/7.wav"))));
    }

    // A FIFO, a device or a folder named as the memo is refused at once; writing into a FIFO would
    // wait for a reader for good.
    void createWavWritesOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/null") << "null";
        QTest::newRow("folder") << "folder";
    }
    void createWavWritesOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFile::remove(memo());
        if (kind == "fifo")
            mediafixtures::fifo(program->path(QStringLiteral("note")), QStringLiteral("7.wav"));
        else if (kind == "null")
            mediafixtures::symlink(program->path(QStringLiteral("note")), QStringLiteral("7.wav"),
                                   QStringLiteral("/dev/null"));
        else
            QVERIFY(QDir().mkdir(memo()));
        // Made before the call so it covers the whole of CreateWav.
        const mediafixtures::FifoGuard guard(memo(), 3000);
        QString message;
        // If nothing is thrown, message stays empty and both contains checks fail, so a call that
        // quietly succeeds fails the test too.
        try {
            CreateWav(1, 16, 11025, memo());
        } catch (const EInOutError &e) {
            message = e.message();
        }
        QVERIFY(!guard.fired()); // never waited on the FIFO
        // The path appears in native form in the error text.
        QVERIFY2(message.contains(QDir::toNativeSeparators(memo())), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("文件访问被拒绝")), qPrintable(message));
    }

    void recordingIntoAFifoFailsAtOnce()
    {
        QFile::remove(memo());
        mediafixtures::fifo(program->path(QStringLiteral("note")), QStringLiteral("7.wav"));
        const mediafixtures::FifoGuard guard(memo(), 3000);
        showRecorder();
        FormRec->ButtonRecStart->click();
        QVERIFY(!guard.fired());
        // The FIFO counts as an existing memo, so the overwrite question comes first and, answered
        // Ok, lets recording try and fail.
        QCOMPARE(boxes.size(), 2); // the overwrite question, then the failure
        QCOMPARE(boxes.at(1).text, QStringLiteral("无法初始化录音设备!"));
        verifyIdle();
        // Playing it is refused as quietly, and no more waits on it.
        FormRec->ButtonPlay->click();
        QVERIFY(!guard.fired());
        verifyIdle();
        QCOMPARE(boxes.size(), 2);
    }

    void playBarPosition_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("bar");
        // The bar is position × 120 / length, truncated: 5000 × 120 / 10000 = 60, and 2999 × 120 /
        // 3000 = 119.96, which becomes 119.
        QTest::newRow("half of a 10 s memo") << qint64(5000) << qint64(10000) << 60;
        QTest::newRow("start") << qint64(0) << qint64(10000) << 0;
        QTest::newRow("end") << qint64(10000) << qint64(10000) << 120;
        QTest::newRow("rounds down") << qint64(2999) << qint64(3000) << 119;
        // 3600000 × 120 = 432,000,000 before the division, so the product must be taken without
        // overflowing.
        QTest::newRow("long memo, no overflow") << qint64(3600000) << qint64(7200000) << 60;
        // A zero length gives 0 instead of dividing by zero.
        QTest::newRow("empty memo") << qint64(0) << qint64(0) << 0;
    }
    void playBarPosition()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, length);
        QFETCH(int, bar);
        QCOMPARE(recorder::playBarPosition(position, length), bar);
    }

    void recordStopAndKeep()
    {
        setMemoMark(false);
        showRecorder();
        record(300);
        verifyStatus(TFormRec::Status::Recording, TFormRec::RecordingText);
        QCOMPARE(statusRow(), QStringLiteral("状态: 正在录制"));
        QVERIFY(FormRec->Timer->isActive());
        FormRec->ButtonStop->click();
        verifyIdle();
        QCOMPARE(statusRow(), QStringLiteral("状态: 空闲"));
        verifyMemoFile();
        // No memo existed before, so no overwrite question was asked.
        QVERIFY(boxes.isEmpty());

        FormRec->ButtonOK->click();
        QVERIFY(note()->menuVoiceMemo->isChecked());
        QVERIFY(memoIconShown());
        QVERIFY(!FormRec->isVisible());
        QVERIFY(boxes.isEmpty());
    }

    void timeCountsTimerTicks()
    {
        showRecorder();
        FormRec->ButtonRecStart->click();
        // The display is driven by hand from here: 5.3 s, then 150 s of ticks.
        FormRec->Timer->stop();
        for (int i = 0; i < 53; ++i)
            FormRec->TimerTimer();
        // 53 ticks at 100 ms is 5.3 s; ElapsedSeconds truncates to 5.
        QCOMPARE(FormRec->TickCount, 53);
        QCOMPARE(FormRec->ElapsedSeconds, 5);
        QCOMPARE(FormRec->LabelTime->text(), QStringLiteral("5 秒"));
        QCOMPARE(FormRec->TimeBar->value(), 5);
        for (int i = 53; i < 1500; ++i)
            FormRec->TimerTimer();
        // 1500 ticks is 150 s: the label shows it in full while the bar stops at its maximum of
        // 120, and the recording is not stopped at the bar's end.
        QCOMPARE(FormRec->LabelTime->text(), QStringLiteral("150 秒"));
        QCOMPARE(FormRec->TimeBar->value(), 120);
        QCOMPARE(FormRec->recorderPlayer->mode(), TMediaPlayer::mpRecording);
        FormRec->ButtonStop->click();
        verifyIdle();

        // Shown again: the bar starts at 0, the time label keeps its last text.
        FormRec->close();
        showRecorder();
        QCOMPARE(FormRec->TimeBar->value(), 0);
        QCOMPARE(FormRec->LabelTime->text(), QStringLiteral("150 秒"));
    }

    void recordOverExistingMemo_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("cancel keeps the memo") << QMessageBox::Cancel;
        QTest::newRow("ok records anew") << QMessageBox::Ok;
    }
    void recordOverExistingMemo()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        putMemo(shortWav);
        // Saved so that the Cancel row can prove the file was left byte for byte as it was.
        const QByteArray old = program->readBytes(QStringLiteral("note/7.wav"));
        answerBoxes(answer);
        showRecorder();
        FormRec->ButtonRecStart->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("覆盖旧语音备忘录?"));
        QCOMPARE(boxes.at(0).caption, QStringLiteral("确认"));
        QCOMPARE(boxes.at(0).icon, QMessageBox::NoIcon);
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(program->readBytes(QStringLiteral("note/7.wav")), old);
            QVERIFY(!FormRec->recorderPlayer->isOpen());
            verifyStatus(TFormRec::Status::Idle, QStringLiteral("空闲"));
            return;
        }
        QCOMPARE(FormRec->recorderPlayer->mode(), TMediaPlayer::mpRecording);
        // Waits for 100 ms of recording so the new memo holds data when verifyMemoFile reads it.
        QTRY_VERIFY_WITH_TIMEOUT(FormRec->recorderPlayer->position() >= 100, Wait);
        FormRec->ButtonStop->click();
        verifyMemoFile();
    }

    void recordFailures_data()
    {
        QTest::addColumn<bool>("removeFolder");
        QTest::addColumn<QByteArray>("source");
        // The source exists, so the failure comes only from the missing note folder.
        QTest::newRow("note folder missing") << true << QByteArray("audiotestsrc");
        QTest::newRow("no sound input") << false << QByteArray("no-such-source-element");
    }
    void recordFailures()
    {
        QFETCH(bool, removeFolder);
        QFETCH(QByteArray, source);
        if (removeFolder)
            QVERIFY(QDir(program->path(QStringLiteral("note"))).removeRecursively());
        // The variable picks the sound source; its earlier value is put back right after the click
        // so later tests are not affected.
        const QByteArray before = qgetenv("PINLET_AUDIO_SRC");
        qputenv("PINLET_AUDIO_SRC", source);
        showRecorder();
        FormRec->ButtonRecStart->click();
        qputenv("PINLET_AUDIO_SRC", before);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("无法初始化录音设备!"));
        QCOMPARE(boxes.at(0).caption, Caption);
        QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
        verifyIdle();
        // A failed start never ran the timer.
        QCOMPARE(FormRec->TickCount, 0);
        // Without a sound input the memo was already replaced by the empty header.
        if (!removeFolder)
            QCOMPARE(QFileInfo(memo()).size(), qint64(44));
    }

    void commandsIgnoredWhileBusy()
    {
        showRecorder();
        // Play without a memo.
        FormRec->ButtonPlay->click();
        // With no memo, Play leaves the recorder idle and opens nothing.
        verifyStatus(TFormRec::Status::Idle, QStringLiteral("空闲"));
        QVERIFY(!FormRec->memoPlayer->isOpen());

        // Play and Record during a recording.
        record(100);
        FormRec->ButtonPlay->click();
        FormRec->ButtonRecStart->click();
        // While recording, Play and Record are both ignored: no playback starts and the recording
        // keeps its mode.
        QVERIFY(!FormRec->memoPlayer->isOpen());
        QCOMPARE(FormRec->recorderPlayer->mode(), TMediaPlayer::mpRecording);
        QVERIFY(boxes.isEmpty()); // no overwrite question
        FormRec->ButtonStop->click();

        // Record during a playback.
        putMemo(twoSeconds);
        FormRec->ButtonPlay->click();
        QCOMPARE(FormRec->memoPlayer->mode(), TMediaPlayer::mpPlaying);
        FormRec->ButtonRecStart->click();
        // Record during a playback asks no question and opens no recorder; the playback goes on.
        QVERIFY(boxes.isEmpty());
        QVERIFY(!FormRec->recorderPlayer->isOpen());
        verifyStatus(TFormRec::Status::Playing, TFormRec::PlayingText);
        FormRec->ButtonStop->click();
        verifyIdle();
    }

    void playbackEndsInIdle()
    {
        putMemo(shortWav);
        showRecorder();
        FormRec->ButtonPlay->click();
        verifyStatus(TFormRec::Status::Playing, TFormRec::PlayingText);
        QCOMPARE(statusRow(), QStringLiteral("状态: 正在播放"));
        QVERIFY(FormRec->Timer->isActive());
        QCOMPARE(FormRec->memoPlayer->mode(), TMediaPlayer::mpPlaying);
        // The end of the memo returns the recorder to idle through the player's notification.
        QTRY_COMPARE_WITH_TIMEOUT(FormRec->status(), TFormRec::Status::Idle, Wait);
        verifyIdle();
    }

    void playbackShowsPlayedShare()
    {
        putMemo(twoSeconds);
        showRecorder();
        FormRec->ButtonPlay->click();
        QTRY_COMPARE_WITH_TIMEOUT(FormRec->LabelTime->text(), QStringLiteral("1 秒"), Wait);
        // 1 s or more of 2.05 s.
        QVERIFY2(FormRec->TimeBar->value() >= 58, qPrintable(QString::number(FormRec->TimeBar->value())));
        FormRec->ButtonStop->click();
        verifyIdle();
    }

    void playAgainRestartsAndKeepsPlaying()
    {
        putMemo(twoSeconds);
        showRecorder();
        // Records every notice the memo player sends, so the test can see which playback the first
        // one belongs to.
        QSignalSpy notified(FormRec->memoPlayer, &TMediaPlayer::OnNotify);
        FormRec->ButtonPlay->click();
        FormRec->ButtonPlay->click();
        // The notice of the playback that the second press replaced does not end the new one.
        QVERIFY(notified.wait(Wait));
        // The first notice marks the replaced playback as superseded, and the next checks show it
        // did not end the new one.
        QCOMPARE(notified.at(0).at(0).value<TMediaPlayer::TMPNotifyValues>(), TMediaPlayer::nvSuperseded);
        QCOMPARE(FormRec->memoPlayer->mode(), TMediaPlayer::mpPlaying);
        verifyStatus(TFormRec::Status::Playing, TFormRec::PlayingText);
        QVERIFY(FormRec->Timer->isActive());
        FormRec->ButtonStop->click();
        verifyIdle();
    }

    void okWithoutMemoStaysOpen()
    {
        setMemoMark(false);
        // No memo file exists, so OK has nothing to keep.
        showRecorder();
        FormRec->ButtonOK->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("你还没有录制语音备忘！"));
        QCOMPARE(boxes.at(0).caption, Caption);
        QCOMPARE(boxes.at(0).icon, QMessageBox::Critical);
        // After the error box the window stays open and the mark stays cleared.
        QVERIFY(FormRec->isVisible());
        QVERIFY(!note()->menuVoiceMemo->isChecked());
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("memoExists");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("memo, question answered OK") << true << QMessageBox::Ok << true;
        QTest::newRow("memo, question answered Cancel") << true << QMessageBox::Cancel << false;
        // Without a memo no question is asked, and Cancel clears the mark and closes at once.
        QTest::newRow("no memo, no question") << false << QMessageBox::Ok << true;
    }
    void cancel()
    {
        QFETCH(bool, memoExists);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, discarded);
        if (memoExists)
            putMemo(shortWav);
        setMemoMark(true);
        answerBoxes(answer);
        showRecorder();
        FormRec->ButtonCancel->click();
        QCOMPARE(boxes.size(), memoExists ? 1 : 0);
        if (memoExists) {
            QCOMPARE(boxes.at(0).text, QStringLiteral("删除当前语音备忘?"));
            QCOMPARE(boxes.at(0).caption, QStringLiteral("确认"));
        }
        // The file survives only when it existed and the question was answered Cancel.
        QCOMPARE(QFileInfo::exists(memo()), memoExists && !discarded);
        QCOMPARE(note()->menuVoiceMemo->isChecked(), !discarded);
        QCOMPARE(memoIconShown(), !discarded);
        QCOMPARE(FormRec->isVisible(), !discarded);
    }

    void okAndCancelEndWhatRuns_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("OK during a recording keeps it") << true;
        QTest::newRow("Cancel during a playback discards the memo") << false;
    }
    void okAndCancelEndWhatRuns()
    {
        QFETCH(bool, keep);
        // The mark starts opposite to the expected outcome, so each row proves OK set it or Cancel
        // cleared it.
        setMemoMark(!keep);
        showRecorder();
        if (keep) {
            record(200);
            // OK during a recording ends it and keeps what was recorded.
            FormRec->ButtonOK->click();
            verifyMemoFile();
        } else {
            putMemo(twoSeconds);
            FormRec->ButtonPlay->click();
            QCOMPARE(FormRec->memoPlayer->mode(), TMediaPlayer::mpPlaying);
            FormRec->ButtonCancel->click();
            // Cancel during playback ends the playback and deletes the memo, with init's Ok answer
            // to the question.
            QVERIFY(!QFileInfo::exists(memo()));
        }
        verifyIdle();
        QCOMPARE(note()->menuVoiceMemo->isChecked(), keep);
        QVERIFY(!FormRec->isVisible());
    }

    void closeBoxChangesNothingInTheNote_data()
    {
        QTest::addColumn<bool>("whileRecording");
        QTest::newRow("after a recording") << false;
        QTest::newRow("during a recording, which is kept") << true;
    }
    void closeBoxChangesNothingInTheNote()
    {
        QFETCH(bool, whileRecording);
        setMemoMark(false);
        showRecorder();
        // Set only after showing, so that what clears it must be the close.
        FormRec->AutoPlay = true; // cleared by every close
        record(200);
        if (!whileRecording)
            FormRec->ButtonStop->click();
        FormRec->close();
        QVERIFY(!FormRec->isVisible());
        QVERIFY(!FormRec->AutoPlay);
        verifyIdle();
        verifyMemoFile();
        // The memo file is written, yet the close box neither sets the mark nor shows the icon.
        QVERIFY(!note()->menuVoiceMemo->isChecked());
        QVERIFY(!memoIconShown());
    }

    void autoPlayOnModalShowing()
    {
        putMemo(shortWav);
        bool playedAtOnce = false;
        // The icon's double-click: the recorder is shown modally and plays the memo at once; it is
        // closed by its close box while playing.
        QTimer::singleShot(0, FormRec, [&] {
            playedAtOnce = FormRec->memoPlayer->mode() == TMediaPlayer::mpPlaying &&
                           FormRec->status() == TFormRec::Status::Playing &&
                           FormRec->LabelStatus->text() == TFormRec::PlayingText;
            FormRec->close();
        });
        FormRec->NoteNumber = 7;
        FormRec->AutoPlay = true;
        // Returns only when the window is closed, so playedAtOnce has been set by then.
        dialogs::execute(FormRec);
        QVERIFY(playedAtOnce);
        QVERIFY(!FormRec->AutoPlay);
        // The playback left running ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!FormRec->memoPlayer->isOpen(), Wait);
        verifyStatus(TFormRec::Status::Idle, TFormRec::IdleText);

        // The next showing from the menu item does not play.
        bool played = true;
        // AutoPlay is not set this time, and the previous close cleared it, so nothing may be open
        // when the window first shows.
        QTimer::singleShot(0, FormRec, [&] {
            played = FormRec->memoPlayer->isOpen();
            FormRec->close();
        });
        FormRec->NoteNumber = 7;
        dialogs::execute(FormRec);
        QVERIFY(!played);
    }
};

// QTEST_MAIN creates the application and runs every private slot in order, each one wrapped by
// init and cleanup.
QTEST_MAIN(TestRec)
#include "test_rec.moc"
