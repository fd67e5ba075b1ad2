#include "platform/window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace platform {

namespace {
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

// Qt sets no skip-taskbar state, and window managers such as icewm list tool windows and dialogs.
// The state goes on the window just before each mapping (the window manager drops it when the window
// is hidden); Qt keeps the atoms it finds there when it maps.
void setSkipTaskbar(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t atoms[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, 2, atoms);
    xcb_flush(connection);
}

// Sets the state on every window widget as it is about to be shown: the show event comes before
// the window is mapped.
class SkipTaskbarFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && !(widget->windowFlags() & Qt::X11BypassWindowManagerHint) &&
                widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
                setSkipTaskbar(widget);
        }
        return false;
    }
};
} // namespace

void makeToolWindow(QWidget *window) { window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint); }

void keepWindowsOffTheTaskbar()
{
    static SkipTaskbarFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new SkipTaskbarFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace platform

namespace platform {

bool startSystemMove(QWidget *window)
{
    QWindow *handle = window->window()->windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace platform
