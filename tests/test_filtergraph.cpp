// The filter graph, its position bar and its video window, on media generated at test time.
#include "platform/errors.h"
#include "platform/filtergraph.h"
#include "platform/videowidget.h"
#include "support/mediafixtures.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {
// Milliseconds, given both to the QTRY_..._WITH_TIMEOUT checks and to QSignalSpy::wait, so a graph
// that never reaches the awaited state fails its row instead of holding up the run.
constexpr int Wait = 15000; // bounded waits for playback; media here last at most 2 s
}

// Each slot builds its own graph, bar or video window on the stack, so nothing made by one slot
// outlives it; only the fixture files below are shared.
class TestFilterGraph : public QObject {
    Q_OBJECT

private:
    // Holds every fixture file and is removed with the test object; its own path also serves as
    // the folder row that rendering must refuse.
    QTemporaryDir dir;
    // Filled once in initTestCase; the data functions read them too, which works because QtTest
    // runs initTestCase before any test's data function.
    QString shortWav, twoSeconds, video640, notMedia, missing;

    // An active graph with the file rendered into it.
    static void render(TFilterGraph &graph, const QString &file)
    {
        // The order matters: renderNeedsAnActiveGraph shows that renderFile throws on a graph that
        // is not active yet.
        graph.setActive(true);
        graph.renderFile(file);
    }

private slots:
    void initTestCase()
    {
        // Started before any graph exists, so the GStreamer objects made later are counted by
        // liveObjects in everyActivationReleasesWhatItMade.
        mediafixtures::traceLiveObjects();
        // A failure here stops the whole test case, since every slot needs these files.
        QVERIFY(dir.isValid());
        shortWav = mediafixtures::shortWav(dir.path());
        twoSeconds = mediafixtures::twoSecondWav(dir.path());
        video640 = mediafixtures::oggVideo(dir.path(), 640, 480);
        notMedia = mediafixtures::notMedia(dir.path());
        missing = mediafixtures::missingFile(dir.path());
    }

    void renderRefusesWhatCannotPlay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << missing;
        QTest::newRow("not media") << notMedia;
        QTest::newRow("a folder") << dir.path();
        // An empty name: contains() of an empty string is always true, so this row checks only
        // that the message is longer than 20 characters.
        QTest::newRow("no name") << QString();
    }
    void renderRefusesWhatCannotPlay()
    {
        QFETCH(QString, file);
        TFilterGraph graph;
        graph.setActive(true);
        // The refusal must be an EDirectShowException; any other exception type escapes this catch
        // and fails the row.
        try {
            graph.renderFile(file);
            QFAIL("rendering did not throw");
        } catch (const EDirectShowException &e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
            QVERIFY(e.message().size() > file.size() + 20); // the reason follows the name
        }
        // The graph stays active and empty: nothing to play, nothing to query.
        QCOMPARE(graph.state(), TFilterGraph::Stopped);
        qint64 ms = 0;
        QVERIFY(!graph.duration(ms));
        TBasicVideo video;
        QVERIFY(!graph.queryBasicVideo(video));
        QVERIFY_THROWS_EXCEPTION(EDirectShowException, graph.play());
        // A playable file renders in the same graph afterwards.
        graph.renderFile(shortWav);
        QVERIFY(graph.duration(ms));
    }

    void onlyRegularFilesRender_data() { mediafixtures::addRegularFileRows(dir.path(), shortWav); }
    void onlyRegularFilesRender()
    {
        QFETCH(QString, file);
        QFETCH(bool, plays);
        TFilterGraph graph;
        graph.setActive(true);
        // Returns the refusal text, or an empty string when renderFile accepted the name, so both
        // outcomes can be compared as strings.
        const auto refusal = [&graph](const QString &name) {
            try {
                graph.renderFile(name);
            } catch (const EDirectShowException &e) {
                return e.message();
            }
            return QString();
        };
        // The reference wording of a refusal; a non-regular file must be refused with exactly this
        // text apart from the name.
        const QString missingRefusal = refusal(missing);
        QVERIFY(!missingRefusal.isEmpty());

        // Constructed before the render and checked after it, so it sees whether opening the file
        // would have blocked.
        const mediafixtures::FifoGuard guard(file, 3000);
        const QString message = refusal(file);
        QVERIFY(!guard.fired()); // the graph never waited on the FIFO
        if (plays) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QVERIFY(graph.play());
        } else {
            // Refused as a missing file is, before the media framework sees it.
            QCOMPARE(
                message,
                QString(missingRefusal).replace(QDir::toNativeSeparators(missing), QDir::toNativeSeparators(file)));
        }
    }

    void unreadableFileIsRefused()
    {
        // Permission bits do not stop the superuser, so the row would read the file and prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        const QString locked = dir.filePath(QStringLiteral("locked.wav"));
        QVERIFY(QFile::copy(shortWav, locked));
        // WriteOwner alone clears every read bit, leaving a file that exists but cannot be opened
        // for reading.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        TFilterGraph graph;
        graph.setActive(true);
        QVERIFY_THROWS_EXCEPTION(EDirectShowException, graph.renderFile(locked));
    }

    void renderNeedsAnActiveGraph()
    {
        TFilterGraph graph;
        // The graph is never activated, so even a playable file is refused.
        QVERIFY_THROWS_EXCEPTION(EDirectShowException, graph.renderFile(shortWav));
    }

    void statesFollowTheCommands()
    {
        TFilterGraph graph;
        QSignalSpy changes(&graph, &TFilterGraph::stateChanged);
        QCOMPARE(graph.state(), TFilterGraph::NotActive);
        // On an inactive graph the commands return false, change no state and emit nothing: the
        // spy's list below starts with the activation.
        QVERIFY(!graph.play());
        QVERIFY(!graph.pause());
        QVERIFY(!graph.stop());
        QCOMPARE(graph.state(), TFilterGraph::NotActive);

        graph.setActive(true);
        QVERIFY(graph.active());
        QCOMPARE(graph.state(), TFilterGraph::Stopped);
        // Rendering does not change the state, so it adds no entry to the spy.
        graph.renderFile(twoSeconds);
        QCOMPARE(graph.state(), TFilterGraph::Stopped);
        QVERIFY(graph.play());
        QCOMPARE(graph.state(), TFilterGraph::Playing);
        // A repeated play still returns true but emits no stateChanged, which keeps the expected
        // list at six entries.
        QVERIFY(graph.play()); // again: nothing changes
        QVERIFY(graph.pause());
        QCOMPARE(graph.state(), TFilterGraph::Paused);
        QVERIFY(graph.play());
        QVERIFY(graph.stop());
        QCOMPARE(graph.state(), TFilterGraph::Stopped);
        // clear empties the graph but keeps it active and Stopped, again without a signal.
        graph.clear();
        QVERIFY(graph.active());
        QCOMPARE(graph.state(), TFilterGraph::Stopped);
        graph.setActive(false);
        QCOMPARE(graph.state(), TFilterGraph::NotActive);

        QList<TFilterGraph::State> seen;
        for (const QList<QVariant> &change : changes)
            seen << change.at(0).value<TFilterGraph::State>();
        // Traced: setActive(true) Stopped, play Playing, second play nothing, pause Paused, play
        // Playing, stop Stopped, clear nothing, setActive(false) NotActive.
        QCOMPARE(seen,
                 (QList<TFilterGraph::State>{TFilterGraph::Stopped, TFilterGraph::Playing, TFilterGraph::Paused,
                                             TFilterGraph::Playing, TFilterGraph::Stopped, TFilterGraph::NotActive}));
    }

    void pictureSizeOfVideoAndSound()
    {
        TFilterGraph graph;
        TBasicVideo video;
        QVERIFY(!graph.queryBasicVideo(video)); // not active: refused
        graph.setActive(true);
        QVERIFY(!graph.queryBasicVideo(video)); // nothing rendered: refused

        graph.renderFile(video640);
        QVERIFY(graph.queryBasicVideo(video));
        int w = 0, h = 0;
        QVERIFY(video.videoWidth(w));
        QVERIFY(video.videoHeight(h));
        QCOMPARE(QSize(w, h), QSize(640, 480));

        // A sound has the interface but no size to read.
        graph.renderFile(shortWav);
        TBasicVideo sound;
        // queryBasicVideo succeeds for sound too; only the size reads fail, so callers must check
        // videoWidth and videoHeight rather than the query.
        QVERIFY(graph.queryBasicVideo(sound));
        QVERIFY(!sound.videoWidth(w));
        QVERIFY(!sound.videoHeight(h));
    }

    void durationAndPosition()
    {
        TFilterGraph graph;
        qint64 duration = -1, position = -1;
        QVERIFY(!graph.duration(duration));
        QVERIFY(!graph.position(position));
        render(graph, twoSeconds);
        QVERIFY(graph.duration(duration));
        // The reported length of the two-second fixture is expected within 5 ms of 2050.
        QVERIFY(qAbs(duration - 2050) <= 5);
        QVERIFY(graph.position(position));
        QCOMPARE(position, 0);
        // The seek is done while Stopped; the position still follows, with 100 ms of slack below
        // the target.
        QVERIFY(graph.seekTo(1500));
        QTRY_VERIFY_WITH_TIMEOUT(graph.position(position) && position >= 1400, Wait);
        QVERIFY(position <= duration);
    }

    void positionBarTicksOnlyWhilePlaying()
    {
        TFilterGraph graph;
        TDSTrackBar bar;
        bar.setFilterGraph(&graph);
        QSignalSpy ticks(&bar, &TDSTrackBar::timer);
        render(graph, twoSeconds);
        // A rendered but stopped graph does not tick; ticking starts only with play.
        QVERIFY(!bar.ticking());

        graph.play();
        QVERIFY(bar.ticking());
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, Wait);
        // Each tick carries the position and the stop time in milliseconds; the bar's range is in
        // tenths of a second, so a stop of 2050 gives maximum 20.
        qint64 current = ticks.last().at(0).toLongLong(), stop = ticks.last().at(1).toLongLong();
        QVERIFY(qAbs(stop - 2050) <= 5);
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), int(stop / 100));
        QCOMPARE(bar.value(), int(current / 100));

        graph.pause();
        QVERIFY(!bar.ticking());
        graph.play();
        QVERIFY(bar.ticking());
        graph.stop();
        QVERIFY(!bar.ticking());
        graph.play();
        // Deactivating a playing graph stops the ticks without a separate stop call.
        graph.setActive(false);
        QVERIFY(!bar.ticking());
    }

    void playingGoesOnAtTheEnd()
    {
        TFilterGraph graph;
        TDSTrackBar bar;
        bar.setFilterGraph(&graph);
        QSignalSpy ended(&graph, &TFilterGraph::endOfMedium);
        QSignalSpy ticks(&bar, &TDSTrackBar::timer);
        render(graph, shortWav);
        graph.play();
        QVERIFY(ended.wait(Wait));
        // At the end of the medium the graph stays Playing and the bar keeps ticking rather than
        // stopping.
        QCOMPARE(graph.state(), TFilterGraph::Playing);
        QVERIFY(bar.ticking());
        // Ticks after the end report the position at the duration: Position = Max.
        const qsizetype before = ticks.size();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= before + 2, Wait);
        QCOMPARE(ticks.last().at(0).toLongLong(), ticks.last().at(1).toLongLong());
        QCOMPARE(bar.value(), bar.maximum());
        // maximum is int(stop / 100), so 3 means the short fixture's stop time lies between 300
        // and 399 ms.
        QCOMPARE(bar.maximum(), 3);

        // Back to the start, the medium plays again and ends again.
        ticks.clear();
        const qsizetype endsBefore = ended.size();
        bar.seekToStart();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > endsBefore, Wait);
        // A tick whose position is below the stop time can only come from the replay, since ticks
        // at the end report position equal to stop.
        const bool playedAgain = std::any_of(ticks.cbegin(), ticks.cend(), [](const QList<QVariant> &tick) {
            return tick.at(0).toLongLong() < tick.at(1).toLongLong();
        });
        QVERIFY(playedAgain);
    }

    void releasingTheBarSeeks()
    {
        TFilterGraph graph;
        TDSTrackBar bar;
        bar.resize(214, 25);
        bar.setFilterGraph(&graph);
        QSignalSpy ticks(&bar, &TDSTrackBar::timer);
        render(graph, twoSeconds);
        graph.play();
        // Waiting for maximum 20 makes sure the first tick has set the range before the click maps
        // a pixel to a value.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 1 && bar.maximum() == 20, Wait);
        // A click on the bar's right end moves the thumb; the release seeks to the thumb's time.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 3, bar.height() / 2));
        const int target = bar.value();
        // The thumb must have moved well into the range; a click that left it near zero would make
        // the seek check below trivial.
        QVERIFY(target >= 5);
        qint64 position = 0;
        // value is in tenths of a second: a target of 19 requires a position of at least 1800 ms.
        QTRY_VERIFY_WITH_TIMEOUT(graph.position(position) && position >= target * 100 - 100, Wait);
    }

    void framesReachTheVideoWindowOnTheUserInterfaceThread()
    {
        TFilterGraph graph;
        TDSVideoWindowEx2 window;
        window.resize(320, 240);
        window.setFilterGraph(&graph);
        QThread *deliveredOn = nullptr;
        // A direct connection runs the lambda in the emitting thread, so the recorded thread is
        // the one that emitted frameReady.
        connect(
            &graph, &TFilterGraph::frameReady, this, [&] { deliveredOn = QThread::currentThread(); },
            Qt::DirectConnection);
        render(graph, video640);
        graph.play();
        QTRY_VERIFY_WITH_TIMEOUT(!window.picture().isNull(), Wait);
        // The picture keeps the source size, 640x480, although the window is 320x240; scaling
        // happens only when painting.
        QCOMPARE(window.picture().size(), QSize(640, 480));
        QCOMPARE(deliveredOn, qApp->thread());
        // Clearing the graph takes the picture away.
        graph.clear();
        QVERIFY(window.picture().isNull());
    }

    // Alarms and tests build a graph for each playback: whatever a playback made goes with its graph,
    // whether it played to the end, was cut short, or failed to render.
    void everyActivationReleasesWhatItMade()
    {
        // All objects are locals, so each call tears down its graph and window; a failed check
        // returns from the lambda only, but still fails the slot.
        const auto playback = [this](const QString &file, bool toTheEnd) {
            TFilterGraph graph;
            TDSVideoWindowEx2 window;
            window.setFilterGraph(&graph);
            QSignalSpy ended(&graph, &TFilterGraph::endOfMedium);
            render(graph, file);
            QVERIFY(graph.play());
            if (toTheEnd)
                QVERIFY(ended.wait(Wait));
            graph.stop();
            graph.setActive(false);
        };
        const auto failure = [this] {
            TFilterGraph graph;
            graph.setActive(true);
            QVERIFY_THROWS_EXCEPTION(EDirectShowException, graph.renderFile(notMedia));
            graph.setActive(false);
        };
        const auto rounds = [&](int count) {
            for (int i = 0; i < count; ++i) {
                playback(shortWav, true);
                // Stopped before the end, to cover a playback cut short.
                playback(video640, false);
                failure();
            }
            // Frames and bus notices still queued for released graphs are delivered and dropped.
            QCoreApplication::processEvents();
        };
        rounds(1); // plug-ins and GStreamer's own threads come with the first playback
        // Baselines taken after the first round, so one-time plug-in loading is not mistaken for a
        // leak.
        const int descriptors = mediafixtures::openDescriptors();
        const int elements = mediafixtures::liveObjects("GstElement");
        const int buses = mediafixtures::liveObjects("GstBus");
        QVERIFY(elements >= 0); // the tracer runs
        // Eight more rounds must leave every count unchanged; a leak of one object per playback of
        // a kind would show a difference of at least eight.
        rounds(8);
        QCOMPARE(mediafixtures::openDescriptors(), descriptors);
        QCOMPARE(mediafixtures::liveObjects("GstElement"), elements);
        QCOMPARE(mediafixtures::liveObjects("GstBus"), buses);
    }

    void letterbox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        // The picture is scaled by the smaller of the two ratios and centred: 640x480 into 400x240
        // scales by 0.5 to 320x240, placed at x = (400 - 320) / 2 = 40.
        QTest::newRow("same shape") << QSize(640, 480) << QRect(0, 0, 320, 240) << QRect(0, 0, 320, 240);
        QTest::newRow("bars left and right") << QSize(640, 480) << QRect(0, 0, 400, 240) << QRect(40, 0, 320, 240);
        // 1280x720 into 640x480 scales by 0.5 to 640x360, placed at y = (480 - 360) / 2 = 60.
        QTest::newRow("bars above and below") << QSize(1280, 720) << QRect(0, 0, 640, 480) << QRect(0, 60, 640, 360);
        // Scaling goes up as well: 16x16 into 100x50 becomes 50x50 at x = 25.
        QTest::newRow("enlarged") << QSize(16, 16) << QRect(0, 0, 100, 50) << QRect(25, 0, 50, 50);
        QTest::newRow("area offset") << QSize(100, 100) << QRect(10, 20, 100, 100) << QRect(10, 20, 100, 100);
        // A null picture size or an area of zero width gives a null rectangle rather than a
        // degenerate one.
        QTest::newRow("no picture") << QSize() << QRect(0, 0, 100, 50) << QRect();
        QTest::newRow("empty area") << QSize(640, 480) << QRect(0, 0, 0, 50) << QRect();
    }
    void letterbox()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(TDSVideoWindowEx2::letterbox(picture, area), expected);
    }

    void paintsPictureLetterboxedOnBlack()
    {
        TDSVideoWindowEx2 window;
        window.resize(200, 100);
        TFilterGraph graph;
        window.setFilterGraph(&graph);
        QImage white(50, 50, QImage::Format_RGB32);
        white.fill(Qt::white);
        // The frame is emitted directly, with no playback, and grab renders the widget without
        // showing it.
        emit graph.frameReady(white);
        const QImage shot = window.grab().toImage();
        // The 50x50 frame fills a 100x100 square at x 50 to 149, so x 10 and x 190 fall in the
        // bars and x 100 in the picture.
        QCOMPARE(QColor(shot.pixel(10, 50)), QColor(Qt::black));  // bar
        QCOMPARE(QColor(shot.pixel(100, 50)), QColor(Qt::white)); // picture
        QCOMPARE(QColor(shot.pixel(190, 50)), QColor(Qt::black)); // bar
    }

    void fullScreenAndBack()
    {
        QWidget owner;
        owner.resize(300, 200);
        auto *window = new TDSVideoWindowEx2(&owner);
        window->resize(300, 200);
        TFilterGraph graph;
        window->setFilterGraph(&graph);
        owner.show();
        QVERIFY(!window->fullScreen());

        window->startFullScreen();
        QVERIFY(window->fullScreen());
        // Full screen uses a separate frameless top-level window sized to the video window's
        // screen, not the video window itself.
        QWidget *full = window->fullScreenWindow();
        QVERIFY(full->isVisible());
        QVERIFY(full->isWindow());
        QCOMPARE(full->geometry(), window->screen()->geometry());
        QVERIFY(full->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(full->windowFlags() & Qt::WindowStaysOnTopHint));

        // Clicks on the full-screen picture are the video window's clicks.
        QSignalSpy clicks(window, &TDSVideoWindowEx2::clicked);
        QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.size(), 1);

        // normalPlayback hides the full-screen window rather than destroying it; the same pointer
        // is still checked.
        window->normalPlayback();
        QVERIFY(!window->fullScreen());
        QVERIFY(!full->isVisible());

        // A released graph leaves no full-screen window behind.
        graph.setActive(true);
        window->startFullScreen();
        // Deactivating the graph ends full screen on its own.
        graph.setActive(false);
        QVERIFY(!window->fullScreen());
    }

    void clickAndDoubleClick()
    {
        TDSVideoWindowEx2 window;
        window.resize(100, 100);
        window.show();
        QSignalSpy clicks(&window, &TDSVideoWindowEx2::clicked);
        QSignalSpy doubleClicks(&window, &TDSVideoWindowEx2::doubleClicked);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(doubleClicks.size(), 0);
        // A double-click: the click of its first press, then the double-click, no second click.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
        // The double-click event follows a completed click, matching the order the window system
        // delivers a real double-click in.
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(doubleClicks.size(), 1);
        // A release outside the picture is no click; the right button does not click.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
        // The window is 100 wide, so the release at x 150 lies outside it and must not count as a
        // click.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(150, 50));
        QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(50, 50));
        QCOMPARE(clicks.size(), 2);
    }

    void cursorHidesWhenTheMouseRests()
    {
        TDSVideoWindowEx2 window;
        window.setAutoHideCursor(5);
        window.resize(100, 100);
        window.show();
        const auto moveTo = [&window](int x, int y) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), window.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &move);
        };
        // Moves are sent straight to the widget as events; each one restarts the rest timer and
        // shows the arrow at once.
        moveTo(20, 20);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        // Waits with the shared bound for the cursor to turn blank after the mouse rests.
        QTRY_COMPARE_WITH_TIMEOUT(window.cursor().shape(), Qt::BlankCursor, Wait);
        // Moving brings it back until the mouse rests again.
        moveTo(30, 30);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE_WITH_TIMEOUT(window.cursor().shape(), Qt::BlankCursor, Wait);
        // Leaving the picture shows it again.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&window, &leave);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }
};

// Creates the application object and runs every private slot in declaration order, with each data
// function before its test.
QTEST_MAIN(TestFilterGraph)
#include "test_filtergraph.moc"
