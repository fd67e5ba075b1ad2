// The multimedia player: the device chosen by the extension, open failures, recording a memo from the
// sound input, playing with an end notification, stop and close, and notifications of playbacks that
// later commands cut short.
#include "media/rec.h"
#include "platform/errors.h"
#include "platform/mciplayer.h"
#include "support/mediafixtures.h"
#include "support/wavcheck.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(TMediaPlayer &)>)

namespace {

constexpr int Wait = 10000; // bounded waits; the media here last at most 2 s
// Exact text every command on a player with no open device must throw, compared whole in
// commandsNeedAnOpenDevice.
const QString NotOpen = QStringLiteral("无 MCI 设备打开");

// Reads the notify value carried by the i-th recorded OnNotify emission; the spy can record that
// argument only because initTestCase registers the type, and the caller must already have waited
// for at least i + 1 emissions.
TMediaPlayer::TMPNotifyValues valueAt(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<TMediaPlayer::TMPNotifyValues>();
}

// Runs a command that must throw EMCIDeviceError; returns its message (empty when it did not throw).
template <typename F> QString deviceError(F &&command)
{
    try {
        command();
    } catch (const EMCIDeviceError &e) {
        // An empty message becomes a marker, so a throw always yields a non-empty string and
        // callers can tell "threw" from "did not throw" by isEmpty alone.
        return e.message().isEmpty() ? QStringLiteral("(empty message)") : e.message();
    }
    // Only EMCIDeviceError is caught; any other exception leaves this helper and reaches the test
    // framework.
    return QString();
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order; a slot's _data companion
// supplies its rows, and the fixtures made once in initTestCase are shared by every case.
class TestMciPlayer : public QObject {
    Q_OBJECT

private:
    // Holds every fixture and memo the cases write; QTemporaryDir removes it with its contents
    // when the test object is destroyed.
    QTemporaryDir dir;
    // Filled by initTestCase, which Qt Test runs before any _data slot, so the data rows can
    // already use these paths.
    QString shortWav, twoSeconds, mp3, garbageMp3;

    QString path(const QString &name) const { return dir.filePath(name); }
    QString emptyMemo(const QString &name)
    {
        // Header-only memo; closeDropsUnsavedRecording shows such a file is 44 bytes with a zero
        // data size, and the 22050 bytes per second used below match 11025 samples of 2 bytes in
        // one channel.
        CreateWav(1, 16, 11025, path(name));
        return path(name);
    }
    // Records about `milliseconds` of sound into a fresh memo and leaves the player recording.
    void startRecording(TMediaPlayer &player, const QString &file, qint64 milliseconds)
    {
        // A QCOMPARE or QTRY failure in this helper returns only from the helper, so the calling
        // case goes on after the failure has been recorded.
        player.FileName = file;
        player.open();
        player.record();
        QCOMPARE(player.mode(), TMediaPlayer::mpRecording);
        // With 0 ms the wait passes at the first check; otherwise it polls until the recorded
        // position reaches the request or Wait runs out.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= milliseconds, Wait);
    }

private slots:
    void initTestCase()
    {
        // Started before any player or pipeline exists, so the live-object counts read in
        // everyUseReleasesWhatItMade include objects made from this point on.
        mediafixtures::traceLiveObjects();
        // Needed for QSignalSpy to store the OnNotify argument and for the TMPNotifyValues data
        // column in lateNotificationDoesNotEndNewPlay.
        qRegisterMetaType<TMediaPlayer::TMPNotifyValues>();
        QVERIFY(dir.isValid());
        // GStreamer starts with the first command that needs it, not with a player.
        {
            TMediaPlayer player;
            player.close();
            QCOMPARE(player.mode(), TMediaPlayer::mpNotReady);
        }
        // Checked before any fixture is made, because the runPipeline call below runs GStreamer
        // itself and would make this check meaningless.
        QVERIFY(!mediafixtures::gstreamerInitialised());
        shortWav = mediafixtures::shortWav(dir.path());
        twoSeconds = mediafixtures::twoSecondWav(dir.path());
        mp3 = path(QStringLiteral("tone.mp3"));
        QString why;
        // 30 buffers of 441 samples at 44100 Hz are 13230 samples, 0.3 s of tone, which is why
        // playNotifiesAtEnd allows 300 to 360 ms; on failure, why holds the reason shown in the
        // message.
        QVERIFY2(mediafixtures::runPipeline(
                     QStringLiteral("audiotestsrc num-buffers=30 samplesperbuffer=441 ! "
                                    "audio/x-raw,rate=44100,channels=1 ! audioconvert ! "
                                    "lamemp3enc target=bitrate cbr=true bitrate=64 ! filesink location=\"%1\"")
                         .arg(mp3),
                     &why),
                 qPrintable(why));
        garbageMp3 = path(QStringLiteral("garbage.mp3"));
        QFile garbage(garbageMp3);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' under an .mp3 name: the extension picks the play-only device, but
        // nothing in it can be decoded; the QFile closes and flushes when initTestCase returns.
        garbage.write(QByteArray(4096, 'x'));
    }

    void openChoosesDeviceByExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("canRecord");
        QTest::addColumn<qint64>("length");
        QTest::newRow("wave") << shortWav << true << qint64(300);
        // An empty file column tells the test to make the upper-case copy itself.
        QTest::newRow("wave, upper-case extension") << QString() << true << qint64(300);
        // An MP3's length may be known only once it has played (below).
        QTest::newRow("mp3 plays only") << mp3 << false << qint64(-1);
        // "@memo" is a marker replaced in the test by a fresh header-only memo, whose length is 0.
        QTest::newRow("empty memo") << QString(QStringLiteral("@memo")) << true << qint64(0);
    }
    void openChoosesDeviceByExtension()
    {
        QFETCH(QString, file);
        QFETCH(bool, canRecord);
        QFETCH(qint64, length);
        // QFile::copy does not overwrite an existing target, so any earlier copy is removed first
        // and the copy can succeed when the row runs again.
        if (file.isEmpty()) {
            file = path(QStringLiteral("SHORT.WAV"));
            QFile::remove(file);
            QVERIFY(QFile::copy(shortWav, file));
        } else if (file == QLatin1String("@memo")) {
            file = emptyMemo(QStringLiteral("empty.wav"));
        }
        TMediaPlayer player;
        player.FileName = file;
        player.open();
        QVERIFY(player.isOpen());
        QCOMPARE(player.canRecord(), canRecord);
        QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        QCOMPARE(player.position(), qint64(0));
        // The mp3 row passes -1 to skip the length check at open.
        if (length >= 0)
            QCOMPARE(player.length(), length);
        player.close();
        QCOMPARE(player.mode(), TMediaPlayer::mpNotReady);
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("inMessage");
        // An empty inMessage is contained in every string, so such rows check only that open
        // threw.
        QTest::newRow("no file name") << QString() << QString();
        QTest::newRow("missing") << mediafixtures::missingFile(dir.path()) << QStringLiteral("no-such-sound.wav");
        QTest::newRow("text named .wav") << mediafixtures::notMedia(dir.path()) << QStringLiteral("not-media.wav");
        QTest::newRow("garbage named .mp3") << garbageMp3 << QStringLiteral("garbage.mp3");
        QTest::newRow("a folder") << dir.path() << QString();
    }
    void openFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, inMessage);
        TMediaPlayer player;
        // A player that was open is closed by the failed open.
        player.FileName = shortWav;
        // The player is opened on a good file first, so the failed open below must also close a
        // device that was already open.
        player.open();
        player.FileName = file;
        const QString message = deviceError([&] { player.open(); });
        QVERIFY2(!message.isEmpty(), "open did not throw EMCIDeviceError");
        QVERIFY2(message.contains(inMessage), qPrintable(message));
        QVERIFY(!player.isOpen());
        QCOMPARE(player.mode(), TMediaPlayer::mpNotReady);
    }

    void onlyRegularFilesOpen_data() { mediafixtures::addRegularFileRows(dir.path(), shortWav); }
    void onlyRegularFilesOpen()
    {
        QFETCH(QString, file);
        QFETCH(bool, plays);
        TMediaPlayer player;
        // The refusal of a missing file is the reference text; the rows that must not play have to
        // produce exactly this text with only the path changed.
        const QString missing = mediafixtures::missingFile(dir.path());
        player.FileName = missing;
        const QString missingRefusal = deviceError([&] { player.open(); });
        QVERIFY(!missingRefusal.isEmpty());

        player.FileName = file;
        // Made after FileName is set and just before open, so it watches only this one open.
        const mediafixtures::FifoGuard guard(file, 3000);
        const QString message = deviceError([&] { player.open(); });
        QVERIFY(!guard.fired()); // the player never waited on the FIFO
        if (plays) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        } else {
            // Refused as a missing file is, before the media framework sees it.
            QCOMPARE(
                message,
                QString(missingRefusal).replace(QDir::toNativeSeparators(missing), QDir::toNativeSeparators(file)));
            QVERIFY(!player.isOpen());
        }
    }

    void commandsNeedAnOpenDevice_data()
    {
        // Each row carries one command as a value; position and length count as commands that need
        // a device, just as play and record do.
        QTest::addColumn<std::function<void(TMediaPlayer &)>>("command");
        QTest::newRow("play") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.play(); });
        QTest::newRow("record") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.record(); });
        QTest::newRow("stop") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.stop(); });
        QTest::newRow("save") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.save(); });
        QTest::newRow("position") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.position(); });
        QTest::newRow("length") << std::function<void(TMediaPlayer &)>([](TMediaPlayer &p) { p.length(); });
    }
    void commandsNeedAnOpenDevice()
    {
        QFETCH(std::function<void(TMediaPlayer &)>, command);
        TMediaPlayer player;
        // A player that was never opened.
        QCOMPARE(deviceError([&] { command(player); }), NotOpen);
        // Also after a close.
        player.FileName = shortWav;
        player.open();
        player.close();
        player.close(); // closing a closed player does nothing
        // After open, close and a second close, every command still throws the same message as on
        // a fresh player.
        QCOMPARE(deviceError([&] { command(player); }), NotOpen);
    }

    void recordsMemoFromSoundInput()
    {
        const QString file = emptyMemo(QStringLiteral("memo.wav"));
        TMediaPlayer player;
        // Records at least 400 ms, which at 22050 bytes per second is the 8820-byte lower bound
        // checked below.
        startRecording(player, file, 400);
        player.stop();
        QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        // Read after stop and before save, then compared with what the file holds once saved.
        const qint64 recorded = player.length();
        player.save();
        player.close();

        wavcheck::Header header;
        QVERIFY(wavcheck::read(file, header));
        QString why;
        QVERIFY2(wavcheck::isMemo(header, &why), qPrintable(why));
        // At least what was waited for, and no more than the bounded waits allow.
        QVERIFY2(header.dataSize >= 22050 * 4 / 10 && header.dataSize <= 22050 * 10,
                 qPrintable(QString::number(header.dataSize)));
        // Integer division in milliseconds: a data size of 9000 bytes gives 9000 * 1000 / 22050 =
        // 408 ms, truncated.
        QCOMPARE(recorded, qint64(header.dataSize) * 1000 / 22050);
        // The test source's sine tone, not silence.
        QVERIFY(header.sound.count('\0') < header.sound.size() / 2);

        // The memo plays back to its end.
        player.FileName = file;
        player.open();
        // Reopening the saved memo must report the same length as the recording did before save.
        QCOMPARE(player.length(), recorded);
        QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
        player.play();
        QVERIFY(notified.wait(Wait));
        QCOMPARE(valueAt(notified, 0), TMediaPlayer::nvSuccessful);
    }

    void recordReplacesOldSound()
    {
        // A memo with a second of sound in it: the new recording starts again at the data start.
        const QString file = path(QStringLiteral("rerecord.wav"));
        // 22050 bytes of 0x7f after the header are one second of sound at 22050 bytes per second.
        QByteArray old = recorder::wavHeader(1, 16, 11025) + QByteArray(22050, '\x7f');
        // The RIFF size at offset 4 counts the whole file minus its first 8 bytes.
        qToLittleEndian<quint32>(quint32(old.size() - 8), old.data() + 4);
        // The data chunk size sits at offset 40 of the 44-byte header.
        qToLittleEndian<quint32>(22050u, old.data() + 40);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(old) == old.size());
        out.close();
        TMediaPlayer player;
        player.FileName = file;
        player.open();
        // 22050 bytes / 22050 bytes per second = 1000 ms.
        QCOMPARE(player.length(), qint64(1000));
        // startRecording opens again on a player that is already open; open closes the earlier
        // device first, as the recording round in everyUseReleasesWhatItMade also relies on.
        startRecording(player, file, 200);
        player.save(); // ends the recording first
        QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        player.close();
        wavcheck::Header header;
        QVERIFY(wavcheck::read(file, header));
        QString why;
        QVERIFY2(wavcheck::isMemo(header, &why), qPrintable(why));
        // The first 64 sound bytes are no longer the old 0x7f fill, so recording overwrote the
        // data from its start instead of appending after it.
        QVERIFY(!header.sound.startsWith(QByteArray(64, '\x7f')));
    }

    void closeDropsUnsavedRecording()
    {
        const QString file = emptyMemo(QStringLiteral("dropped.wav"));
        TMediaPlayer player;
        startRecording(player, file, 200);
        player.close();
        QCOMPARE(player.mode(), TMediaPlayer::mpNotReady);
        // 44 bytes is the header alone; the RIFF size 36 is 44 - 8 with a data size of 0.
        QCOMPARE(QFileInfo(file).size(), qint64(44));
        wavcheck::Header header;
        QVERIFY(wavcheck::read(file, header));
        QCOMPARE(header.dataSize, 0u);
        QCOMPARE(header.riffSize, 36u);
    }

    // The settings dialog's sound test and the recorder open a player for each use: whatever a use
    // made goes when the player closes, whether it played to the end, recorded, or failed to open.
    void everyUseReleasesWhatItMade()
    {
        const QString memo = path(QStringLiteral("released.wav"));
        // Each round plays the mp3 to its end, records and saves a memo, cuts its playback short
        // and fails to open the garbage file; a QVERIFY failure here returns only from this
        // lambda.
        const auto rounds = [&](int count) {
            for (int i = 0; i < count; ++i) {
                TMediaPlayer player;
                QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
                player.FileName = mp3;
                player.open();
                player.play();
                QVERIFY(notified.wait(Wait));
                player.close();

                // Resets the memo to header only before every recording, so each round starts from
                // the same file.
                CreateWav(1, 16, 11025, memo);
                startRecording(player, memo, 100);
                player.stop();
                player.save();
                player.FileName = memo;
                player.open(); // closes the recording player first
                player.play();
                player.close(); // cut short

                player.FileName = garbageMp3;
                // The failed open must release whatever it made, like the successful uses before
                // it.
                QVERIFY(!deviceError([&] { player.open(); }).isEmpty());
            }
            QCoreApplication::processEvents(); // notices queued for closed players
        };
        rounds(1); // plug-ins and GStreamer's own threads come with the first use
        // The baselines are taken after the first round, so one-time setup does not count as a
        // leak.
        const int descriptors = mediafixtures::openDescriptors();
        const int elements = mediafixtures::liveObjects("GstElement");
        const int buses = mediafixtures::liveObjects("GstBus");
        QVERIFY(elements >= 0); // the tracer runs
        // Six more rounds must leave descriptor and object counts exactly at the baseline, which a
        // per-use leak would raise.
        rounds(6);
        QCOMPARE(mediafixtures::openDescriptors(), descriptors);
        QCOMPARE(mediafixtures::liveObjects("GstElement"), elements);
        QCOMPARE(mediafixtures::liveObjects("GstBus"), buses);
    }

    void recordFailuresThrow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("source");
        // source is put into PINLET_AUDIO_SRC before record; the mp3 row keeps a working source so
        // that only the play-only device can make record fail.
        QTest::newRow("play-only device") << mp3 << QByteArray("audiotestsrc");
        QTest::newRow("no such sound input") << QStringLiteral("@memo") << QByteArray("no-such-source-element");
        // "@float" marks a memo patched in the test to declare a non-PCM format.
        QTest::newRow("not PCM") << QStringLiteral("@float") << QByteArray("audiotestsrc");
    }
    void recordFailuresThrow()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, source);
        if (file == QLatin1String("@memo")) {
            file = emptyMemo(QStringLiteral("nosource.wav"));
        } else if (file == QLatin1String("@float")) {
            file = emptyMemo(QStringLiteral("float.wav"));
            QFile f(file);
            // Offset 20 is the format tag of the fmt chunk in the 44-byte header; ReadWrite keeps
            // the rest of the file as it was.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(20));
            f.write(QByteArray("\x03\x00", 2)); // IEEE float
        }
        const QByteArray before = qgetenv("PINLET_AUDIO_SRC");
        qputenv("PINLET_AUDIO_SRC", source);
        TMediaPlayer player;
        player.FileName = file;
        player.open();
        const QString message = deviceError([&] { player.record(); });
        // The old value goes back before any check, so a failing QVERIFY below cannot leave this
        // source set for later cases.
        qputenv("PINLET_AUDIO_SRC", before);
        QVERIFY2(!message.isEmpty(), "record did not throw");
        // A failed record leaves the player stopped, not recording.
        QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        // A wave memo keeps only its 44-byte header after the failure; the mp3 row is not a memo
        // and is skipped.
        if (file.endsWith(QLatin1String(".wav")))
            QCOMPARE(QFileInfo(file).size(), qint64(44));
    }

    void playNotifiesAtEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("wave") << shortWav;
        QTest::newRow("mp3") << mp3;
    }
    void playNotifiesAtEnd()
    {
        QFETCH(QString, file);
        TMediaPlayer player;
        player.FileName = file;
        player.open();
        QThread *notifiedOn = nullptr;
        connect(&player, &TMediaPlayer::OnNotify, this, [&] { notifiedOn = QThread::currentThread(); });
        QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
        player.play();
        QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
        // The end notification arrives asynchronously, so play returns while playing and the spy
        // waits for it.
        QVERIFY(notified.wait(Wait));
        QCOMPARE(notified.size(), 1);
        QCOMPARE(valueAt(notified, 0), TMediaPlayer::nvSuccessful);
        QCOMPARE(notifiedOn, QThread::currentThread());
        QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
        // At the end the position equals the length.
        QCOMPARE(player.position(), player.length());
        // MP3 frames round the length up a little.
        QVERIFY2(player.length() >= 300 && player.length() <= 360, qPrintable(QString::number(player.length())));

        // At the end, play starts again from the start.
        player.play();
        QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
        // A position below the length shows the second play restarted from the beginning rather
        // than staying at the end.
        QVERIFY(player.position() < player.length());
        QVERIFY(notified.wait(Wait));
        QCOMPARE(notified.size(), 2);
        QCOMPARE(valueAt(notified, 1), TMediaPlayer::nvSuccessful);
    }

    void stopAndCloseAbortPlay_data()
    {
        QTest::addColumn<bool>("closeIt");
        QTest::newRow("stop") << false;
        QTest::newRow("close") << true;
    }
    void stopAndCloseAbortPlay()
    {
        QFETCH(bool, closeIt);
        TMediaPlayer player;
        player.FileName = twoSeconds;
        player.open();
        QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
        player.play();
        // Waits until at least 200 ms have played, so the stopped position in the stop row lies
        // between 200 ms and the two-second end.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 200, Wait);
        if (closeIt) {
            player.close();
            QCOMPARE(player.mode(), TMediaPlayer::mpNotReady);
        } else {
            player.stop();
            QCOMPARE(player.mode(), TMediaPlayer::mpStopped);
            const qint64 kept = player.position();
            QVERIFY(kept >= 200 && kept < player.length());
        }
        // Even after close the aborted notice still arrives later, so it has to be waited for.
        QVERIFY(notified.wait(Wait));
        QCOMPARE(valueAt(notified, 0), TMediaPlayer::nvAborted);
        // Exactly one notification for the command.
        QCoreApplication::processEvents();
        // After queued events are processed, the count is still one: the interrupted play produced
        // exactly one notification.
        QCOMPARE(notified.size(), 1);
        if (!closeIt) {
            // Playing again goes on from where it stopped.
            const qint64 kept = player.position();
            player.play();
            QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
            // Allows up to 50 ms of drift between the stopped position and the position once play
            // resumes.
            QVERIFY(player.position() >= kept - 50);
            player.close();
            QVERIFY(notified.wait(Wait));
            // Closing during the resumed play aborts it with a second notice.
            QCOMPARE(valueAt(notified, 1), TMediaPlayer::nvAborted);
        }
    }

    void lateNotificationDoesNotEndNewPlay_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<TMediaPlayer::TMPNotifyValues>("firstNotice");
        // Close and reopen abort the first play; a second play on the same device supersedes it
        // instead.
        QTest::newRow("closed and reopened while playing") << shortWav << true << TMediaPlayer::nvAborted;
        QTest::newRow("played again while playing") << shortWav << false << TMediaPlayer::nvSuperseded;
        // The empty memo's play ends at once; its notice is still on its way when the next play starts.
        QTest::newRow("end overtaken by a new play") << QStringLiteral("@memo") << true << TMediaPlayer::nvSuperseded;
    }
    void lateNotificationDoesNotEndNewPlay()
    {
        QFETCH(QString, first);
        QFETCH(bool, reopen);
        QFETCH(TMediaPlayer::TMPNotifyValues, firstNotice);
        if (first == QLatin1String("@memo"))
            first = emptyMemo(QStringLiteral("late.wav"));
        TMediaPlayer player;
        QList<TMediaPlayer::TMPNotifyValues> values;
        // The sound test's handler: close on every notification that ends the current play.
        connect(&player, &TMediaPlayer::OnNotify, this, [&](TMediaPlayer::TMPNotifyValues value) {
            values.append(value);
            if (value == TMediaPlayer::nvSuccessful || value == TMediaPlayer::nvFailure)
                player.close();
        });
        player.FileName = first;
        player.open();
        player.play();
        if (reopen) {
            player.close();
            player.FileName = twoSeconds;
            player.open();
        }
        // In the reopen rows this plays the two-second file; in the other row it plays the same
        // file again while it is still playing.
        player.play();
        // The first command's notice comes first, and the new playback goes on after it.
        QTRY_COMPARE_WITH_TIMEOUT(values.size(), 1, Wait);
        QCOMPARE(values.at(0), firstNotice);
        // Still playing after the first notice, because that notice was not one the handler closes
        // on.
        QCOMPARE(player.mode(), TMediaPlayer::mpPlaying);
        QTRY_COMPARE_WITH_TIMEOUT(values.size(), 2, Wait);
        QCOMPARE(values.at(1), TMediaPlayer::nvSuccessful);
        // The second play's success made the handler close the player.
        QVERIFY(!player.isOpen());
    }

    void playRefusedWhileRecording()
    {
        const QString file = emptyMemo(QStringLiteral("busy.wav"));
        TMediaPlayer player;
        // Waits for no recorded sound; it only needs the player to be recording.
        startRecording(player, file, 0);
        QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
        player.play();
        // The refusal is reported through errorMessage rather than thrown, and the recording goes
        // on.
        QVERIFY(!player.errorMessage().isEmpty());
        QCOMPARE(player.mode(), TMediaPlayer::mpRecording);
        QVERIFY(notified.wait(Wait));
        // The refusal is also reported as an asynchronous nvFailure notice.
        QCOMPARE(valueAt(notified, 0), TMediaPlayer::nvFailure);
        player.stop();
    }
};

// Creates the application object and runs every private slot; the moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMciPlayer)
#include "test_mciplayer.moc"
