// Under a real X server with a window manager (Xvfb + icewm): what only frames and real input show.
// A dialog blocks its owner only: the tray menu and the play window keep working while the alarm
// dialog is open; the play window and the recorder come back where they were; dialogs open with their
// whole frame on the screen, centred as they should be.
#include "desktop/alarm.h"
#include "media/play.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/filtergraph.h"
#include "support/mediafixtures.h"
#include "support/testprogram.h"
#include "support/xserver.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

pid_t xvfb = -1;
pid_t windowManager = -1;

void startWindowManager()
{
    windowManager = fork();
    if (windowManager == 0) {
        execlp("icewm", "icewm", static_cast<char *>(nullptr));
        _exit(127);
    }
}

xcb_connection_t *connection = nullptr;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

// The window manager runs once it has announced itself on the root window.
bool windowManagerRunning()
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool running = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return running;
}

// The frame as the window manager drew it, in screen coordinates, asked of the X server (not of Qt);
// an empty rectangle while the window is not framed.
QRect frameOf(QWidget *window)
{
    if (!window->isVisible() || !window->internalWinId())
        return QRect();
    const auto id = xcb_window_t(window->internalWinId());
    xcb_get_property_reply_t *extents = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root(), 0, 0), nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    QRect frame;
    if (extents && origin && geometry && xcb_get_property_value_length(extents) == 16) {
        const auto *m = static_cast<const uint32_t *>(xcb_get_property_value(extents));
        frame = QRect(origin->dst_x - int(m[0]), origin->dst_y - int(m[2]), geometry->width + int(m[0] + m[1]),
                      geometry->height + int(m[2] + m[3]));
    }
    free(extents);
    free(origin);
    free(geometry);
    return frame;
}

// Where the X server has a window's client area, in screen coordinates.
QPoint originOf(QWidget *window)
{
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root(), 0, 0), nullptr);
    const QPoint at = origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint();
    free(origin);
    return at;
}

// Whether the X server shows the window (mapped, with its parents).
bool viewable(QWidget *window)
{
    if (!window->internalWinId())
        return false;
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window->internalWinId())), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return shown;
}

// Real pointer input: a move to a screen point, a button going down or up.
void pointerTo(const QPoint &global)
{
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(global.x()),
                        int16_t(global.y()), 0);
    xcb_flush(connection);
}
void pointerButton(uint8_t type, uint8_t button)
{
    xcb_test_fake_input(connection, type, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// A real press and release, as the user's mouse gives it.
void click(const QPoint &global, uint8_t button)
{
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(global.x()),
                        int16_t(global.y()), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// What the window manager sends when the user clicks a window's close box.
void closeBox(QWidget *window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->internalWinId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// The tray icon's window in the notification area.
QWidget *trayIconWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible())
            return w;
    return nullptr;
}

QPoint screenCentreOf(QWidget *window)
{
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root(), 0, 0), nullptr);
    const QPoint centre =
        origin ? QPoint(origin->dst_x + window->width() / 2, origin->dst_y + window->height() / 2) : QPoint();
    free(origin);
    return centre;
}

// Counts the pointer moves that reach a control.
class MoveCounter : public QObject {
public:
    explicit MoveCounter(int &moves) : m_moves(moves) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++m_moves;
        return false;
    }

private:
    int &m_moves;
};

bool haveDesktop = false;

} // namespace

class TestDesktopWm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    QString sound;

    TFormNote *startWithNoteAt(const QPoint &at)
    {
        program->writeFile(QStringLiteral("note/1.txt"), TestProgram::noteLines(at.x(), at.y()));
        program->start();
        // The real screen and its panels, not the fake one.
        program->setScreen(QSize());
        FormMain->SoundFile = sound;
        TFormNote *note = FormMain->Notes[1];
        if (note && !QTest::qWaitForWindowExposed(note))
            return nullptr;
        return note;
    }

    // Runs the note's alarm dialog; `act` runs while it is open, then the dialog is closed.
    void withAlarmDialog(TFormNote *note, const std::function<void(TFormAlarm *)> &act)
    {
        bool acted = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TFormAlarm *>(QApplication::activeModalWidget());
            if (dialog) {
                if (QTest::qWaitForWindowExposed(dialog))
                    act(dialog);
                acted = true;
                dialog->close();
            }
        });
        runAlarmDialog(note);
        QVERIFY(acted);
    }

private slots:
    void initTestCase()
    {
        if (!haveDesktop)
            QSKIP("Xvfb or icewm is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void init()
    {
        program = std::make_unique<TestProgram>();
        sound = mediafixtures::twoSecondWav(program->folder());
    }
    void cleanup() { program.reset(); }

    // "播放" in the alarm dialog starts a looping sound in the play window; it is stopped while the
    // dialog is still open.
    void playbackStopsWhileTheAlarmDialogIsOpen_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("play window's close box") << false;
        QTest::newRow("tray menu's stop item") << true;
    }
    void playbackStopsWhileTheAlarmDialogIsOpen()
    {
        QFETCH(bool, fromTray);
        TFormNote *note = startWithNoteAt(QPoint(300, 250));
        QVERIFY(note);
        withAlarmDialog(note, [&](TFormAlarm *dialog) {
            dialog->btnPlay->click();
            QTRY_VERIFY(FormPlay->isVisible() && FormPlay->FilterGraph->active());
            QVERIFY(QTest::qWaitForWindowExposed(FormPlay));
            if (fromTray) {
                QWidget *icon = trayIconWindow();
                QVERIFY(icon);
                QTRY_VERIFY(!frameOf(dialog).isEmpty());
                // The menu runs its own loop: its item is clicked from a timer once it shows.
                bool menuShown = false;
                QTimer whenShown;
                connect(&whenShown, &QTimer::timeout, this, [&] {
                    QMenu *menu = FormMain->TrayMenu;
                    if (menuShown || !menu->isVisible() || !FormMain->menuStopPlaying->isVisible())
                        return;
                    menuShown = true;
                    click(menu->mapToGlobal(menu->actionGeometry(FormMain->menuStopPlaying).center()), 1);
                });
                whenShown.start(50);
                click(screenCentreOf(icon), 3);
                QTRY_VERIFY(menuShown);
            } else {
                closeBox(FormPlay);
            }
            QTRY_VERIFY(!FormPlay->isVisible());
            QVERIFY(!FormPlay->FilterGraph->active());
            QVERIFY(!FormMain->menuStopPlaying->isVisible());
            QVERIFY(dialog->isVisible());
        });
    }

    // Shown, hidden and shown again, the window's frame is where it was.
    void laterShowingsKeepTheFrame_data()
    {
        QTest::addColumn<bool>("recorder");
        QTest::newRow("play window") << false;
        QTest::newRow("recorder") << true;
    }
    void laterShowingsKeepTheFrame()
    {
        QFETCH(bool, recorder);
        program->start();
        QWidget *window = recorder ? static_cast<QWidget *>(FormRec) : static_cast<QWidget *>(FormPlay);
        // The frame extents are announced before the window manager has placed the frame: a frame
        // counts once the window is viewable, and a window manager that moves the frame does so
        // once it has framed it.
        const auto framed = [window] {
            [&] { QTRY_VERIFY(viewable(window) && !frameOf(window).isEmpty()); }();
            QTest::qWait(100);
            return frameOf(window);
        };
        window->show();
        const QRect first = framed();
        for (int showing = 2; showing <= 3; ++showing) {
            window->close();
            QTRY_VERIFY(!window->isVisible());
            window->show();
            QCOMPARE(framed(), first);
        }
        window->close();
    }

    // The alarm dialog's frame is centred over its note, moved only as far as it takes to keep it
    // inside the screen's available area.
    void alarmDialogFrameCentredOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("noteAt");
        QTest::addColumn<bool>("centred");
        QTest::newRow("note where new notes start") << QPoint(10, 20) << false;
        QTest::newRow("note in the middle") << QPoint(400, 300) << true;
        QTest::newRow("note at the bottom right") << QPoint(820, 560) << false;
    }
    void alarmDialogFrameCentredOnTheScreen()
    {
        QFETCH(QPoint, noteAt);
        QFETCH(bool, centred);
        TFormNote *note = startWithNoteAt(noteAt);
        QVERIFY(note);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        withAlarmDialog(note, [&](TFormAlarm *dialog) {
            QTRY_VERIFY(!frameOf(dialog).isEmpty());
            QTest::qWait(100);
            const QRect frame = frameOf(dialog);
            QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                               .arg(frame.x())
                                                               .arg(frame.y())
                                                               .arg(frame.width())
                                                               .arg(frame.height())));
            if (centred) {
                const QPoint offset = frame.center() - note->geometry().center();
                QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                         qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
            }
        });
    }

    // The main window is shown at the end of start-up and hidden by the first tick, but it never
    // reaches the screen: not in between, and not when the window manager is slow to map it.
    void mainWindowNeverOnScreen()
    {
        TFormMain *main = program->start();
        main->show();
        QVERIFY(main->isVisible());
        // The window manager handles map requests in order: once a window shown after it is on the
        // screen, the main window would be too.
        QWidget later;
        later.resize(50, 50);
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QVERIFY(!viewable(main));
        tickAt(*program, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY(!main->isVisible());
        QVERIFY(!viewable(main));
    }

    // A note dragged by its caption label keeps the grabbed point under the pointer from the first
    // move to the release, whatever the size of the first step; the next drag does the same, and a
    // drag whose button comes up at once leaves the note where the pointer let it go.
    void draggedNoteStaysUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("firstStep");
        QTest::newRow("1 px") << QPoint(1, 0);
        QTest::newRow("10 px") << QPoint(10, 0);
        QTest::newRow("30 and 25 px") << QPoint(30, 25);
        QTest::newRow("100 px up and left") << QPoint(-100, -60);
    }
    void draggedNoteStaysUnderThePointer()
    {
        QFETCH(QPoint, firstStep);
        TFormNote *note = startWithNoteAt(QPoint(400, 300));
        QVERIFY(note);
        QTRY_COMPARE(originOf(note), QPoint(400, 300));
        const QPoint grabbed = note->NoteCaption->mapTo(note, QPoint(30, 6));
        QPoint pointer = QPoint(400, 300) + grabbed;
        // A failed comparison leaves the row with the button still down: it comes up for the next.
        bool down = false;
        auto release = qScopeGuard([&] {
            if (down)
                pointerButton(XCB_BUTTON_RELEASE, 1);
        });
        const auto drag = [&](const QList<QPoint> &steps, bool waitEach) {
            pointerTo(QPoint(5, 5));
            pointerTo(pointer);
            QTRY_VERIFY(note->NoteCaption->underMouse());
            pointerButton(XCB_BUTTON_PRESS, 1);
            down = true;
            for (const QPoint &step : steps) {
                pointer += step;
                pointerTo(pointer);
                if (waitEach)
                    QTRY_COMPARE(originOf(note), pointer - grabbed);
            }
            pointerButton(XCB_BUTTON_RELEASE, 1);
            down = false;
            QTRY_COMPARE(originOf(note), pointer - grabbed);
            QTRY_COMPARE(note->pos(), pointer - grabbed);
            // After the release the pointer no longer drags the note.
            pointerTo(pointer + QPoint(50, 50));
            QTest::qWait(200);
            QCOMPARE(originOf(note), pointer - grabbed);
        };
        drag({firstStep, QPoint(15, 10), QPoint(40, -20), QPoint(-7, 33)}, true);
        if (QTest::currentTestFailed())
            return;
        drag({QPoint(-20, -20), QPoint(-20, -20)}, true);
        if (QTest::currentTestFailed())
            return;
        drag({firstStep}, false);
    }

    // A note dragged down onto the taskbar stops where the window manager keeps it (icewm keeps
    // windows above its taskbar and refuses each further step). The note then knows where it really
    // is, so its file keeps the place the user saw, not the last refused one.
    void noteDraggedOntoTheTaskbarKnowsWhereItIs()
    {
        TFormNote *note = startWithNoteAt(QPoint(400, 300));
        QVERIFY(note);
        QTRY_COMPARE(originOf(note), QPoint(400, 300));
        // Each step is one move of the note: the next goes only once the label has had the last.
        int moves = 0;
        MoveCounter counter(moves);
        note->NoteCaption->installEventFilter(&counter);
        const QPoint grabbed = note->NoteCaption->mapTo(note, QPoint(30, 6));
        QPoint pointer = QPoint(400, 300) + grabbed;
        bool down = false;
        auto release = qScopeGuard([&] {
            if (down)
                pointerButton(XCB_BUTTON_RELEASE, 1);
        });
        pointerTo(QPoint(5, 5));
        pointerTo(pointer);
        QTRY_VERIFY(note->NoteCaption->underMouse());
        pointerButton(XCB_BUTTON_PRESS, 1);
        down = true;
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom();
        while (pointer.y() < bottom - 2) {
            pointer.setY(std::min(pointer.y() + 40, bottom - 2));
            const int before = moves;
            pointerTo(pointer);
            QTRY_VERIFY(moves > before);
        }
        pointerButton(XCB_BUTTON_RELEASE, 1);
        down = false;
        QTRY_VERIFY(!(QGuiApplication::mouseButtons() & Qt::LeftButton));
        QTRY_COMPARE(note->pos(), originOf(note));
        const QPoint shown = originOf(note);
        QVERIFY2(shown.y() < pointer.y() - grabbed.y(), "the window manager let the note go where the pointer went");
        FormMain->SaveAllNotes();
        const QStringList lines = program->readLines(QStringLiteral("note/1.txt"));
        QCOMPARE(QPoint(lines.value(0).toInt(), lines.value(1).toInt()), shown);
    }
};

int main(int argc, char **argv)
{
    haveDesktop = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
                  !QStandardPaths::findExecutable(QStringLiteral("icewm")).isEmpty();
    int display = -1;
    if (haveDesktop) {
        display = startXvfb("1024x768x24", xvfb);
        if (display < 0) {
            fprintf(stderr, "Xvfb could not be started\n");
            return 1;
        }
        qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
        startWindowManager();
    }
    qputenv("QT_QPA_PLATFORM", haveDesktop ? "xcb" : "offscreen");
    int result;
    {
        Application app(argc, argv);
        if (haveDesktop)
            connection = xcb_connect(nullptr, nullptr);
        TestDesktopWm test;
        result = QTest::qExec(&test, argc, argv);
        if (connection)
            xcb_disconnect(connection);
    }
    for (pid_t child : {windowManager, xvfb}) {
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }
    return result;
}

#include "test_desktop_wm.moc"
