#include "platform/window.h"

#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVariant>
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

const char *const PlacementProperty = "pinletPlacement";
const char *const PlacedAtProperty = "pinletPlacedAt";       // where the program last moved a window
const char *const HiddenAtProperty = "pinletHiddenAt";       // the client position Qt knew when hidden
const char *const ShownClientProperty = "pinletShownClient"; // where the client area really was

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// _NET_FRAME_EXTENTS of a window (left, right, top, bottom), when the window manager has put it there.
bool readFrameExtents(xcb_connection_t *connection, xcb_window_t id, xcb_atom_t extents, QMargins &margins)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool found =
        reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
    if (found) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(reply);
    return found;
}

// Windows that get a frame from the window manager: dialogs, the play window, the recorder; not the
// borderless notes, menus and tips.
bool isFramedWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowFlags flags = widget->windowFlags();
    const Qt::WindowType type = widget->windowType();
    return !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)) && type != Qt::Popup &&
           type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
}

// The widget a window is modal to or owned by, when it is showing.
QWidget *shownOwner(const QWidget *window)
{
    QWindow *handle = window->windowHandle();
    QWindow *owner = handle ? handle->transientParent() : nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (owner && candidate->windowHandle() == owner)
            return candidate->isVisible() ? candidate : nullptr;
    QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return parent && parent->isVisible() ? parent : nullptr;
}

QRect screenRect() { return QRect(QPoint(0, 0), screenSize()); }

// Where the X server has a window's client area, in screen coordinates; `fallback` where it cannot
// tell (no X server, no native window).
QPoint clientOrigin(const QWidget *window, QPoint fallback)
{
    if (xcb_connection_t *connection = x11Connection(); connection && window->internalWinId()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, xcb_window_t(window->internalWinId()), root, 0, 0),
            nullptr);
        if (reply)
            fallback = QPoint(reply->dst_x, reply->dst_y);
        free(reply);
    }
    return fallback;
}

// Notes where a framed window's client area was when it was hidden, as the X server has it.
void rememberPlace(QWidget *window)
{
    window->setProperty(HiddenAtProperty, window->geometry().topLeft());
    window->setProperty(ShownClientProperty, clientOrigin(window, window->geometry().topLeft()));
}

// Puts a framed window where it belongs just before it is mapped (see Placement).
void place(QWidget *window)
{
    const QMargins margins = frameMargins(window);
    const QSize frameSize = window->size().grownBy(margins);
    QPoint frameTopLeft;
    const QVariant hiddenAt = window->property(HiddenAtProperty);
    if (hiddenAt.isValid() && hiddenAt.toPoint() == window->geometry().topLeft()) {
        // Where it was: set again explicitly, as the position Qt holds may be off by what a window
        // manager's synthetic configure notices told it.
        frameTopLeft = window->property(ShownClientProperty).toPoint() - QPoint(margins.left(), margins.top());
    } else if (hiddenAt.isValid()) {
        frameTopLeft = window->pos(); // moved by the program while hidden
    } else {
        const auto placement = Placement(window->property(PlacementProperty).toInt());
        QWidget *owner = shownOwner(window);
        if (placement == Placement::CentreOnScreen ||
            (placement == Placement::Default && !owner && !window->testAttribute(Qt::WA_Moved)))
            frameTopLeft = centredOver(frameSize, screenRect());
        else if (placement == Placement::Default && window->testAttribute(Qt::WA_Moved))
            frameTopLeft = window->pos();
        else
            frameTopLeft = centredOver(frameSize, owner ? owner->frameGeometry() : screenRect());
    }
    frameTopLeft = keepInside(QRect(frameTopLeft, frameSize), availableArea());
    window->setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window->size()));
}

// On every window widget as it is about to be shown (the show event comes before the window is
// mapped): the skip-taskbar state, and for framed windows their place.
class WindowShowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move) || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        if (type == QEvent::Move) {
            // The program's own moves come as sent events, the window system's reports as
            // spontaneous ones.
            if (!event->spontaneous() && !windowPositionsReported())
                widget->setProperty(PlacedAtProperty, widget->pos());
            return false;
        }
        if (type == QEvent::Hide) {
            if (isFramedWindow(widget))
                rememberPlace(widget);
            return false;
        }
        if (isFramedWindow(widget))
            place(widget);
        if (!(widget->windowFlags() & Qt::X11BypassWindowManagerHint) && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip)
            setSkipTaskbar(widget);
        return false;
    }
};
} // namespace

void makeToolWindow(QWidget *window) { window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint); }

void keepOffScreen(QWidget *window) { window->setAttribute(Qt::WA_DontShowOnScreen); }

void keepWindowsOffTheTaskbar()
{
    static QPointer<WindowShowFilter> filter;
    if (!filter && qApp) {
        filter = new WindowShowFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace platform

namespace platform {

bool windowPositionsReported()
{
    static const bool reported = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return reported;
}

QPoint windowPosition(const QWidget *window)
{
    if (windowPositionsReported())
        return window->pos();
    const QVariant placed = window->property(PlacedAtProperty);
    return placed.isValid() ? placed.toPoint() : window->pos();
}

bool startSystemMove(QWidget *window)
{
    QWindow *handle = window->window()->windowHandle();
    return handle && handle->startSystemMove();
}

void moveWithPointer(QWidget *window, const QPoint &topLeft)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible()) {
        window->move(topLeft);
        return;
    }
    // The widget takes its position from the window system's reports, as after a move by the user.
    handle->setPosition(topLeft);
}

void endMoveWithPointer(QWidget *window)
{
    if (!window->isVisible())
        return;
    // A window manager that refuses a move does not always say so (icewm, keeping a window off its
    // taskbar, sends no notice for a repeated refusal), and Qt then holds the refused place. The
    // last request of the move is where the window really is, so that both agree from here on.
    const QPoint shown = clientOrigin(window, window->pos());
    if (shown != window->pos())
        window->move(shown);
}

} // namespace platform

namespace platform {

void setPlacement(QWidget *window, Placement placement)
{
    window->setProperty(PlacementProperty, int(placement));
    keepWindowsOffTheTaskbar(); // the same filter places windows
}

QPoint keepInside(const QRect &frame, const QRect &area)
{
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

QPoint centredOver(const QSize &frame, const QRect &over)
{
    return QPoint(over.left() + (over.width() - frame.width()) / 2, over.top() + (over.height() - frame.height()) / 2);
}

QRect availableArea()
{
    const QSize screen = screenSize();
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary || screen != primary->geometry().size())
        return QRect(QPoint(0, 0), screen); // an injected screen has no panels
    return primary->availableGeometry();
}

QMargins frameMargins(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    QMargins margins;
    if (readFrameExtents(connection, id, extents, margins))
        return margins;
    // Not framed yet: the window manager is asked for the frame it will give (an EWMH request that
    // window managers answer by setting the property), and given a short while to answer.
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 250) {
        if (readFrameExtents(connection, id, extents, margins))
            return margins;
        QThread::msleep(2);
    }
    return window->windowHandle()->frameMargins();
}

} // namespace platform
