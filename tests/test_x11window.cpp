// Under a real X server: every window of the program stays off the taskbar and the pager, also when
// the window manager has dropped its state while the window was hidden.
#include "platform/application.h"
#include "platform/window.h"

#include "support/xserver.h"

#include <QDialog>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Set by startXvfb to the server's process id; main signals and reaps it once the tests have run.
pid_t xvfb = -1;

// Interns the name with only_if_exists at 0, so the server creates the atom when it is missing; a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

} // namespace

class TestX11Window : public QObject {
    Q_OBJECT

    xcb_connection_t *connection = nullptr;

    QList<xcb_atom_t> states(QWidget *window)
    {
        // Asks for at most 32 32-bit values of _NET_WM_STATE typed ATOM, read from Qt's native
        // window id.
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                                    atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                                   nullptr);
        QList<xcb_atom_t> result;
        if (r) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
            // The value length counts bytes, so dividing by 4 gives the atom count; a window
            // without the property yields an empty list.
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                result << data[i];
            free(r);
        }
        return result;
    }

    bool offTheTaskbar(QWidget *window)
    {
        const QList<xcb_atom_t> s = states(window);
        // Both hints are required: a window that skips the taskbar but still shows in the pager
        // fails.
        return s.contains(atom(connection, "_NET_WM_STATE_SKIP_TASKBAR")) &&
               s.contains(atom(connection, "_NET_WM_STATE_SKIP_PAGER"));
    }

    // What a window manager does when a window is withdrawn.
    void dropState(QWidget *window)
    {
        // The flush sends the deletion before the next show, so the program has to set the state
        // again rather than find it left over.
        xcb_delete_property(connection, xcb_window_t(window->winId()), atom(connection, "_NET_WM_STATE"));
        xcb_flush(connection);
    }

private slots:
    void initTestCase()
    {
        // A second connection beside Qt's own, opened on the DISPLAY that main points at Xvfb.
        connection = xcb_connect(nullptr, nullptr);
        QVERIFY(connection && !xcb_connection_has_error(connection));
    }
    void cleanupTestCase() { xcb_disconnect(connection); }

    void toolWindowsAndDialogsStayOffTheTaskbar()
    {
        QWidget note;
        platform::makeToolWindow(&note);
        note.resize(200, 180);
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        QVERIFY(offTheTaskbar(&note));

        note.hide();
        // Hiding first withdraws the window, so the state is dropped while it is unmapped, as a
        // window manager would.
        dropState(&note);
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        QVERIFY(offTheTaskbar(&note));

        // The dialog gets the note as parent and no call to makeToolWindow, yet must still stay
        // off both lists.
        QDialog dialog(&note);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(offTheTaskbar(&dialog));
    }
};

int main(int argc, char **argv)
{
    // Returns the display number, or a negative value when Xvfb did not start.
    const int display = startXvfb("800x600x24", xvfb);
    if (display < 0) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    // Both variables are set before Application is constructed, so Qt's xcb platform and
    // xcb_connect(nullptr) reach this Xvfb.
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result;
    {
        Application app(argc, argv);
        TestX11Window test;
        result = QTest::qExec(&test, argc, argv);
    }
    kill(xvfb, SIGTERM);
    // Waiting reaps the child so no zombie is left behind.
    waitpid(xvfb, nullptr, 0);
    return result;
}

#include "test_x11window.moc"
