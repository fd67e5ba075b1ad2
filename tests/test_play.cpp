// The play window: alarm playbacks, the alarm dialog's looping test, fitting to a picture, the tray
// command that stops playing, and failures that are not reported.
#include "desktop/main.h"
#include "media/play.h"
#include "platform/controls.h"
#include "platform/filtergraph.h"
#include "platform/videowidget.h"
#include "support/mediafixtures.h"
#include "support/testprogram.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A timeout in milliseconds for every QTRY wait and signal wait below.
constexpr int Wait = 15000; // bounded waits for playback; media here last at most 2 s

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    // The counter installs itself as an event filter on the window it is given, so it only sees
    // Show events from the moment it is constructed.
    explicit ShowCounter(QWidget *window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets the window still handle every event, so counting does not change
        // its behaviour.
        return false;
    }
};

// In these tests the tray item being visible stands for a playback still being under way.
bool trayItemVisible() { return FormMain->menuStopPlaying->isVisible(); }

TFilterGraph::State graphState() { return FormPlay->FilterGraph->state(); }

} // namespace

class TestPlay : public QObject {
    Q_OBJECT

private:
    QTemporaryDir media;
    // Each path is generated once into the temporary directory by initTestCase. The directory and
    // its files go when the test object is destroyed.
    QString shortWav, twoSeconds, video640, video1280, notMedia, missing;
    std::unique_ptr<TestProgram> program;

    // Waits until the medium has passed its end and started again (ticks of the position bar).
    static bool waitForRestart(QSignalSpy &ticks)
    {
        bool atEnd = false;
        qint64 endPos = 0;
        // Each tick carries the current and stop positions. A tick counts as "at end" when both
        // fall into the same block of 100, e.g. current 1950 and stop 1999 both give 19. A later
        // tick with a current position below that end position means playback started again. There
        // are at most 100 batches, each waited for up to Wait.
        for (int i = 0; i < 100; ++i) {
            for (const QList<QVariant> &tick : std::as_const(ticks)) {
                const qint64 current = tick.at(0).toLongLong(), stop = tick.at(1).toLongLong();
                if (current / 100 == stop / 100) {
                    atEnd = true;
                    endPos = current;
                } else if (atEnd && current < endPos) {
                    return true;
                }
            }
            // Clearing means each tick is examined once. atEnd and endPos carry over between
            // batches, so the end and the restart may arrive in different batches.
            ticks.clear();
            if (!ticks.wait(Wait))
                return false;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        {
            // Starting the program does not start the media framework; the first playback does.
            mediafixtures::traceLiveObjects();
            // This program lives only inside the block and is destroyed before the fixtures are
            // made. Trying to play a missing file is already enough to start the media framework.
            TestProgram first;
            first.start();
            QVERIFY(!mediafixtures::gstreamerInitialised());
            FormPlay->StartPlayback(mediafixtures::missingFile(media.path()), false, false);
            QVERIFY(mediafixtures::gstreamerInitialised());
        }
        QVERIFY(media.isValid());
        shortWav = mediafixtures::shortWav(media.path());
        twoSeconds = mediafixtures::twoSecondWav(media.path());
        video640 = mediafixtures::oggVideo(media.path(), 640, 480);
        video1280 = mediafixtures::oggVideo(media.path(), 1280, 720, true);
        notMedia = mediafixtures::notMedia(media.path());
        missing = mediafixtures::missingFile(media.path());
    }

    void init()
    {
        // Every test gets a freshly started program. cleanup drops it again, so no playback state
        // carries over between tests.
        program = std::make_unique<TestProgram>();
        program->start();
    }

    void cleanup()
    {
        // If this check fails the macro returns before the reset, and the next init's make_unique
        // replaces the program anyway.
        QVERIFY2(program->errors.isEmpty(), qPrintable(program->errors.join(QLatin1Char('\n'))));
        program.reset();
    }

    void layoutAsDesigned()
    {
        QCOMPARE(FormPlay->windowTitle(), QStringLiteral("播放"));
        QVERIFY(FormPlay->isWindow());
        QVERIFY(!FormPlay->isVisible());
        QCOMPARE(FormPlay->size(), QSize(300, 264));
        // The design stacks a 223-high video area over a 41-high control panel, giving the
        // 264-high window.
        QCOMPARE(FormPlay->PanelVideo->geometry(), QRect(0, 0, 300, 223));
        QCOMPARE(FormPlay->DSVideoWindowEx2->size(), QSize(300, 223));
        QCOMPARE(FormPlay->PanelControl->geometry(), QRect(0, 223, 300, 41));
        QCOMPARE(FormPlay->ButtonPlay->geometry(), QRect(8, 8, 25, 25));
        QCOMPARE(FormPlay->ButtonPause->geometry(), QRect(38, 8, 25, 25));
        // The bar leaves 86 pixels of the panel's width for the buttons and margins (300 - 86 =
        // 214). The same difference is checked after fitting and after a resize.
        QCOMPARE(FormPlay->DSTrackBar->geometry(), QRect(72, 8, 214, 25));
        QVERIFY(!FormPlay->ButtonPlay->icon().isNull());
        QVERIFY(!FormPlay->ButtonPause->icon().isNull());
        QCOMPARE(FormPlay->DSTrackBar->timerInterval(), 100);
        QCOMPARE(FormPlay->DSVideoWindowEx2->autoHideCursor(), 5);
        QVERIFY(!FormPlay->FilterGraph->active());
        QVERIFY(!trayItemVisible());
    }

    void fittedWindowSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("videoArea");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        // Client sizes: the video area becomes the picture, the panel stays below it.
        QTest::newRow("design, 640x480") << QSize(300, 264) << QSize(300, 223) << QSize(640, 480) << QSize(640, 521);
        // Sizes with a window frame around the client: the frame is kept.
        QTest::newRow("framed design") << QSize(308, 298) << QSize(300, 223) << QSize(640, 480) << QSize(648, 555);
        QTest::newRow("resized by hand") << QSize(500, 400) << QSize(500, 359) << QSize(320, 240) << QSize(320, 281);
        // Width 11 is the smallest width that fits, and height is not limited, so only the width
        // decides.
        QTest::newRow("tall picture") << QSize(300, 264) << QSize(300, 223) << QSize(11, 2000) << QSize(11, 2041);
    }
    void fittedWindowSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, videoArea);
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        // The result keeps the window's extra size around the video area and gives the video area
        // the picture's size. Framed design: 308 - 300 = 8 and 298 - 223 = 75, so 640 x 480
        // becomes 648 x 555. Resized by hand: 400 - 359 = 41, so 320 x 240 becomes 320 x 281.
        QCOMPARE(playwindow::fittedWindowSize(window, videoArea, 41, picture), expected);
    }

    void pictureFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        // The rows bracket both limits: widths from 11 through 999 fit, while 10 and 1000 or more
        // do not.
        QTest::newRow("10") << 10 << false;
        QTest::newRow("11") << 11 << true;
        QTest::newRow("640") << 640 << true;
        QTest::newRow("999") << 999 << true;
        QTest::newRow("1000") << 1000 << false;
        QTest::newRow("1280") << 1280 << false;
    }
    void pictureFits()
    {
        QFETCH(int, width);
        QFETCH(bool, fits);
        QCOMPARE(playwindow::pictureFits(width), fits);
    }

    void audioAlarmPlaysHidden()
    {
        // Play-flags false, false is the alarm case: the window must never be shown, so any Show
        // event counted here fails the test.
        ShowCounter shows(FormPlay);
        FormPlay->StartPlayback(shortWav, false, false);
        QVERIFY(trayItemVisible());
        QCOMPARE(graphState(), TFilterGraph::Playing);
        QVERIFY(!FormPlay->LoopPlay);
        // At the end the window closes itself: the graph is released and the tray item hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!trayItemVisible(), Wait);
        // Resized is set even for a sound, because the medium is examined once for a picture
        // before the window closes.
        QVERIFY(FormPlay->Resized); // examined once for a picture
        QVERIFY(!FormPlay->FilterGraph->active());
        QVERIFY(!FormPlay->isVisible());
        QCOMPARE(shows.shows, 0);
    }

    // A long run sounds many alarms: each one's player goes when its playback ends.
    void alarmsLeaveNothingBehind()
    {
        const auto alarms = [this](int count) {
            for (int i = 0; i < count; ++i) {
                // Odd runs play the video and even runs the sound, so both kinds of player are
                // created and released.
                FormPlay->StartPlayback(i % 2 ? video640 : shortWav, false, false);
                QTRY_VERIFY_WITH_TIMEOUT(!trayItemVisible(), Wait);
            }
            // Queued events from the last ending are handled before anything is counted.
            QCoreApplication::processEvents();
        };
        // One alarm runs before the baseline, so anything the first playback creates once is
        // already counted in it. Six more must then leave descriptor and element counts unchanged.
        alarms(1);
        const int descriptors = mediafixtures::openDescriptors();
        const int elements = mediafixtures::liveObjects("GstElement");
        alarms(6);
        QCOMPARE(mediafixtures::openDescriptors(), descriptors);
        QCOMPARE(mediafixtures::liveObjects("GstElement"), elements);
    }

    void videoAlarmFitsTheWindowOnce()
    {
        QSignalSpy ticks(FormPlay->DSTrackBar, &TDSTrackBar::timer);
        FormPlay->StartPlayback(video640, false, false);
        QVERIFY(!FormPlay->isVisible());
        // The window appears only once the picture size is known, not at StartPlayback.
        QTRY_VERIFY_WITH_TIMEOUT(FormPlay->isVisible(), Wait);
        QVERIFY(FormPlay->Resized);
        QCOMPARE(FormPlay->DSVideoWindowEx2->size(), QSize(640, 480));
        QCOMPARE(FormPlay->size(), QSize(640, 521));
        QCOMPARE(FormPlay->PanelControl->geometry(), QRect(0, 480, 640, 41));
        QCOMPARE(FormPlay->DSTrackBar->width(), 640 - 86);
        // Its frame centred on the 1024 x 768 desktop with its fitted size.
        QCOMPARE(FormPlay->pos(), QPoint((1024 - FormPlay->frameGeometry().width()) / 2,
                                         (768 - FormPlay->frameGeometry().height()) / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!FormPlay->DSVideoWindowEx2->picture().isNull(), Wait);

        // A size the user gives is not undone by later ticks; the bar follows the panel.
        FormPlay->resize(500, 400);
        QCOMPARE(FormPlay->DSTrackBar->width(), 500 - 86);
        ticks.clear();
        // The wait ends after two ticks, or earlier if the video ends first. In either case the
        // user's size must still be in place.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2 || !FormPlay->isVisible(), Wait);
        QCOMPARE(FormPlay->size(), QSize(500, 400));

        QTRY_VERIFY_WITH_TIMEOUT(!FormPlay->isVisible(), Wait);
        QVERIFY(!trayItemVisible());
        QVERIFY(!FormPlay->FilterGraph->active());
        // The picture is cleared once the window closes at the end.
        QVERIFY(FormPlay->DSVideoWindowEx2->picture().isNull());
    }

    void laterShowingsKeepThePlace()
    {
        // The first showing is centred. After the user moves the window, the next showing keeps
        // that position instead of centring again.
        FormPlay->StartPlayback(shortWav, true, true);
        QCOMPARE(FormPlay->pos(), QPoint((1024 - FormPlay->frameGeometry().width()) / 2,
                                         (768 - FormPlay->frameGeometry().height()) / 2));
        FormPlay->close();
        FormPlay->move(40, 50);
        FormPlay->StartPlayback(shortWav, true, true);
        QCOMPARE(FormPlay->pos(), QPoint(40, 50));
        FormPlay->close();
    }

    void hiddenPlaybackEndsAfterTheWindowWasClosed_data()
    {
        QTest::addColumn<bool>("closedAtEnd"); // else by the close box
        QTest::newRow("video closed at its end") << true;
        QTest::newRow("closed by the user") << false;
    }
    void hiddenPlaybackEndsAfterTheWindowWasClosed()
    {
        // The window ends either by itself at the video's end or by the close box. In both cases a
        // later sound-only alarm must stay hidden and leave no graph or ticking behind.
        QFETCH(bool, closedAtEnd);
        if (closedAtEnd) {
            FormPlay->StartPlayback(video640, false, false);
            QTRY_VERIFY_WITH_TIMEOUT(FormPlay->isVisible(), Wait);
            QTRY_VERIFY_WITH_TIMEOUT(!FormPlay->isVisible(), Wait);
        } else {
            FormPlay->StartPlayback(shortWav, true, true);
            FormPlay->close();
        }
        QVERIFY(!trayItemVisible());

        // A sound-only alarm afterwards plays hidden and ends like the first one did.
        ShowCounter shows(FormPlay);
        FormPlay->StartPlayback(shortWav, false, false);
        QVERIFY(trayItemVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!trayItemVisible(), Wait);
        QCOMPARE(graphState(), TFilterGraph::NotActive);
        QVERIFY(!FormPlay->FilterGraph->active());
        QVERIFY(!FormPlay->DSTrackBar->ticking());
        QCOMPARE(shows.shows, 0);
    }

    void wideVideoAlarmPlaysHidden()
    {
        ShowCounter shows(FormPlay);
        // pictureFits(1280) is false, so the picture is not fitted. The window is never shown and
        // keeps its design size.
        FormPlay->StartPlayback(video1280, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(FormPlay->Resized, Wait);
        QVERIFY(trayItemVisible());
        QCOMPARE(graphState(), TFilterGraph::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(!trayItemVisible(), Wait);
        QCOMPARE(shows.shows, 0);
        QCOMPARE(FormPlay->size(), QSize(300, 264));
    }

    void testPlaybackShowsAndLoops_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("close box") << false;
        QTest::newRow("tray item") << true;
    }
    void testPlaybackShowsAndLoops()
    {
        QFETCH(bool, fromTray);
        QSignalSpy ticks(FormPlay->DSTrackBar, &TDSTrackBar::timer);
        // Play-flags true, true is the dialog's test: the window shows at once, LoopPlay is set,
        // and a sound leaves the design size alone.
        FormPlay->StartPlayback(shortWav, true, true);
        QVERIFY(FormPlay->isVisible());
        QVERIFY(FormPlay->LoopPlay);
        QVERIFY(trayItemVisible());
        QCOMPARE(FormPlay->size(), QSize(300, 264)); // a sound does not resize it

        // Restarting after the end proves looping. Either way of stopping must then hide the
        // window, release the graph and hide the tray item.
        QVERIFY(waitForRestart(ticks));
        QVERIFY(FormPlay->isVisible());
        QCOMPARE(graphState(), TFilterGraph::Playing);

        if (fromTray)
            FormMain->menuStopPlaying->trigger();
        else
            FormPlay->close();
        QVERIFY(!FormPlay->isVisible());
        QVERIFY(!FormPlay->FilterGraph->active());
        QVERIFY(!trayItemVisible());
        QVERIFY(!FormPlay->DSTrackBar->ticking());
    }

    void trayStopWhileHiddenOnlyStopsTheGraph()
    {
        FormPlay->StartPlayback(twoSeconds, false, false);
        // Waiting for Resized means the medium has been examined before the stop.
        QTRY_VERIFY_WITH_TIMEOUT(FormPlay->Resized, Wait);
        // While hidden, the tray command only stops the graph. The window stays hidden and the
        // item stays visible. A second trigger changes nothing, and the next alarm plays and
        // clears the item at its end.
        FormMain->menuStopPlaying->trigger();
        QCOMPARE(graphState(), TFilterGraph::Stopped); // still active with its file
        QVERIFY(!FormPlay->DSTrackBar->ticking());
        QVERIFY(!FormPlay->isVisible());
        QVERIFY(trayItemVisible());
        // Again: nothing changes.
        FormMain->menuStopPlaying->trigger();
        QCOMPARE(graphState(), TFilterGraph::Stopped);
        QVERIFY(trayItemVisible());

        // The next alarm plays normally and the item goes at its end.
        FormPlay->StartPlayback(shortWav, false, false);
        QCOMPARE(graphState(), TFilterGraph::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(!trayItemVisible(), Wait);
        QVERIFY(!FormPlay->FilterGraph->active());
    }

    void unplayableFileReportsNothing_data()
    {
        QTest::addColumn<QString>("before"); // what plays when the file is given
        QTest::addColumn<bool>("missingFile");
        QTest::newRow("idle") << "" << false;
        QTest::newRow("idle, missing file") << "" << true;
        QTest::newRow("hidden alarm playing") << "alarm" << false;
        QTest::newRow("test playback showing") << "test" << false;
    }
    void unplayableFileReportsNothing()
    {
        QFETCH(QString, before);
        QFETCH(bool, missingFile);
        if (before == QLatin1String("alarm"))
            FormPlay->StartPlayback(twoSeconds, false, false);
        else if (before == QLatin1String("test"))
            FormPlay->StartPlayback(twoSeconds, true, true);
        const bool wasVisible = FormPlay->isVisible();
        const bool itemWasVisible = trayItemVisible();

        ShowCounter shows(FormPlay);
        // A file that cannot be played must raise neither an error nor a message. It ends any
        // earlier playback's graph, yet leaves the window's and tray item's visibility as they
        // were.
        FormPlay->StartPlayback(missingFile ? missing : notMedia, false, false);
        QVERIFY(program->errors.isEmpty());
        QVERIFY(program->messages.isEmpty());
        QVERIFY(!FormPlay->FilterGraph->active()); // an earlier playback has ended too
        QCOMPARE(FormPlay->isVisible(), wasVisible);
        QCOMPARE(trayItemVisible(), itemWasVisible);
        QCOMPARE(shows.shows, 0);

        // Whatever was left showing is ended by the close box as usual.
        FormPlay->close();
        QVERIFY(!trayItemVisible());
    }

    void newPlaybackReplacesTheRunningOne()
    {
        // An alarm during the dialog's looping test: it plays once in the showing window, which
        // closes at its end.
        FormPlay->StartPlayback(twoSeconds, true, true);
        FormPlay->StartPlayback(shortWav, false, false);
        QVERIFY(FormPlay->isVisible());
        QVERIFY(!FormPlay->LoopPlay);
        QVERIFY(trayItemVisible());
        qint64 duration = 0;
        // A duration under 1000 shows that the short file replaced the two-second one in the
        // showing window, not that the loop went on.
        QVERIFY(FormPlay->FilterGraph->duration(duration));
        QVERIFY(duration < 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!FormPlay->isVisible(), Wait);
        QVERIFY(!trayItemVisible());
    }

    void pictureClicksPauseAndSwitchFullScreen()
    {
        FormPlay->StartPlayback(video640, true, true);
        TDSVideoWindowEx2 *picture = FormPlay->DSVideoWindowEx2;
        const QPoint middle = picture->rect().center();
        QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
        QCOMPARE(graphState(), TFilterGraph::Paused);
        QVERIFY(!FormPlay->DSTrackBar->ticking());
        QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
        QCOMPARE(graphState(), TFilterGraph::Playing);

        // A double-click (its first press clicks: pause) switches full screen and plays on.
        QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
        // Together, the click, the double-click and the release form a real double-click. The
        // double-click itself switches full screen and leaves the graph playing again.
        QTest::mouseDClick(picture, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, middle);
        QVERIFY(picture->fullScreen());
        QCOMPARE(graphState(), TFilterGraph::Playing);
        QWidget *full = picture->fullScreenWindow();
        // The full-screen window takes the same click sequence at a fixed point. That sequence
        // switches back to the normal window.
        QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseDClick(full, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(full, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!picture->fullScreen());
        QCOMPARE(graphState(), TFilterGraph::Playing);

        // Closing the window while full screen leaves nothing covering the screen.
        QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
        QTest::mouseDClick(picture, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, middle);
        QVERIFY(picture->fullScreen());
        // Closing while full screen must also leave full screen.
        FormPlay->close();
        QVERIFY(!picture->fullScreen());
        QVERIFY(!trayItemVisible());
    }

    void buttonsPlayAndPause()
    {
        FormPlay->StartPlayback(twoSeconds, true, true);
        QTest::mouseClick(FormPlay->ButtonPause, Qt::LeftButton);
        QCOMPARE(graphState(), TFilterGraph::Paused);
        // The item is hidden by hand, so the check after Play shows that resuming makes it visible
        // again.
        FormMain->menuStopPlaying->setVisible(false);
        QTest::mouseClick(FormPlay->ButtonPlay, Qt::LeftButton);
        QCOMPARE(graphState(), TFilterGraph::Playing);
        QVERIFY(trayItemVisible());
        FormPlay->close();
    }
};

QTEST_MAIN(TestPlay)
#include "test_play.moc"
