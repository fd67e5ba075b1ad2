// On a Wayland desktop (weston, headless): the window system reports no window positions, so each
// note keeps the position it was loaded or placed with through the minute's saves and the exit
// save; sizes are written as they are. The real program starts there with only WAYLAND_DISPLAY, and
// also when DISPLAY names an X server that is not there.
#include "platform/application.h"
#include "platform/platformchoice.h"
#include "platform/window.h"
#include "support/testprogram.h"
#include "support/weston.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

pid_t weston = -1;
const char *const Socket = "pinlet-wayland";
QString runtimeFolder;
QByteArray deadDisplay;

// A DISPLAY that no X server answers.
QByteArray unusedDisplay()
{
    int n = 990;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        ++n;
    return ":" + QByteArray::number(n);
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;

    QStringList positionAndSize(int n) { return program->readLines(QStringLiteral("note/%1.txt").arg(n)).mid(0, 4); }
    static QStringList expected(int left, int top, int width, int height)
    {
        return {QString::number(left), QString::number(top), QString::number(width), QString::number(height)};
    }

    // Notes 1 and 2 shown, note 3 hidden; the shown ones mapped by the compositor.
    void startWithThreeNotes()
    {
        program->writeFile(QStringLiteral("note/1.txt"), TestProgram::noteLines(300, 250));
        program->writeFile(QStringLiteral("note/2.txt"), TestProgram::noteLines(520, 90, 240, 200));
        QStringList hidden = TestProgram::noteLines(100, 400);
        hidden[6] = QStringLiteral("FALSE");
        program->writeFile(QStringLiteral("note/3.txt"), hidden);
        program->start();
        program->setScreen(QSize(1024, 768));
        for (int n : {1, 2}) {
            QVERIFY(QTest::qWaitForWindowExposed(FormMain->Notes[n]));
            // What Qt holds for a mapped window here: the position the program must not write.
            QTRY_COMPARE(FormMain->Notes[n]->pos(), QPoint(0, 0));
        }
    }

private slots:
    void initTestCase()
    {
        if (weston < 0)
            QSKIP("weston or Qt's Wayland platform is not installed");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(!platform::windowPositionsReported());
    }
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    void positionsKeptByTheMinutesSavesAndTheExitSave()
    {
        startWithThreeNotes();
        const QDate day(2024, 3, 5);
        for (const QTime &at : {QTime(9, 0, 0), QTime(9, 1, 0), QTime(9, 2, 0)}) {
            tickAt(*program, QDateTime(day, at));
            QCOMPARE(positionAndSize(1), expected(300, 250, 200, 180));
            QCOMPARE(positionAndSize(2), expected(520, 90, 240, 200));
            QCOMPARE(positionAndSize(3), expected(100, 400, 200, 180));
        }
        FormMain->Notes[2]->resize(300, 220); // sizes are written as they are
        FormMain->menuExitClick();
        QCOMPARE(positionAndSize(1), expected(300, 250, 200, 180));
        QCOMPARE(positionAndSize(2), expected(520, 90, 300, 220));
        QCOMPARE(positionAndSize(3), expected(100, 400, 200, 180));
    }

    // Cascade and tile set positions of the program's own choosing: those are written.
    void cascadeAndTileWriteTheirPositions_data()
    {
        QTest::addColumn<bool>("tile");
        QTest::newRow("cascade") << false;
        QTest::newRow("tile") << true;
    }
    void cascadeAndTileWriteTheirPositions()
    {
        QFETCH(bool, tile);
        startWithThreeNotes();
        QList<QRect> cells;
        if (tile) {
            FormMain->menuTileClick();
            cells = collection::tile(2, QSize(1024, 768));
        } else {
            std::array<bool, TFormMain::MaxNotes + 2> visible{};
            visible[1] = visible[2] = true;
            FormMain->menuCascadeClick();
            for (const QPoint &p : collection::cascade(visible, QSize(1024, 768)))
                cells.append(QRect(p, QSize(200, 180)));
        }
        // Whatever the compositor reports back meanwhile.
        QTest::qWait(100);
        tickAt(*program, QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
        for (int n : {1, 2}) {
            const QRect cell = cells[n - 1];
            QCOMPARE(positionAndSize(n), expected(cell.x(), cell.y(), cell.width(), cell.height()));
        }
        QCOMPARE(positionAndSize(3), expected(100, 400, 200, 180));
    }

    // The real program with only WAYLAND_DISPLAY, and with a DISPLAY where no X server listens: it
    // runs on Wayland (it says so once) and its exit save keeps the loaded position.
    void realProgramKeepsPositions_data()
    {
        QTest::addColumn<bool>("staleDisplay");
        QTest::newRow("only WAYLAND_DISPLAY") << false;
        QTest::newRow("stale DISPLAY") << true;
    }
    void realProgramKeepsPositions()
    {
        QFETCH(bool, staleDisplay);
        QTemporaryDir folder;
        const QString pinlex = folder.filePath(QStringLiteral("pinlex"));
        QVERIFY(QFile::copy(QStringLiteral(PINLEX_PATH), pinlex));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("note"))));
        program->writeFile(QStringLiteral("note/1.txt"), TestProgram::noteLines(300, 250));
        QVERIFY(
            QFile::copy(program->path(QStringLiteral("note/1.txt")), folder.filePath(QStringLiteral("note/1.txt"))));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        if (staleDisplay)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(deadDisplay));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(Socket));
        // The program's single-instance lock lives beside the compositor's socket.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(pinlex, {});
        QVERIFY(run.waitForStarted(10000));
        // The error box's text reaches standard error once the loop runs, after the notes are shown.
        QByteArray error;
        QTRY_VERIFY_WITH_TIMEOUT((error += run.readAllStandardError()).contains("此桌面上无法保持便条的位置"), 20000);
        QTest::qWait(500); // the compositor maps the note and reports its 0,0
        run.terminate();
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QFile file(folder.filePath(QStringLiteral("note/1.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().startsWith("300\r\n250\r\n200\r\n180\r\n"), "position or size not kept");
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir runtime; // created private to the user, as weston wants it
    runtimeFolder = runtime.path();
    deadDisplay = unusedDisplay();
    weston = startWeston(runtimeFolder, QString::fromLatin1(Socket));
    if (weston > 0) {
        // As a user's session would have it, with a DISPLAY left over from an X server that is gone.
        qputenv("XDG_RUNTIME_DIR", runtimeFolder.toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", Socket);
        qputenv("DISPLAY", deadDisplay);
        qunsetenv("QT_QPA_PLATFORM");
        const platform::PlatformChoice choice = platform::applyPlatformChoice();
        if (choice.platform != "wayland" || !choice.positionsLost) {
            fprintf(stderr, "the program would not run on Wayland here\n");
            endChild(weston);
            return 1;
        }
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result;
    {
        Application app(argc, argv);
        TestWayland test;
        result = QTest::qExec(&test, argc, argv);
    }
    endChild(weston);
    return result;
}

#include "test_wayland.moc"
