#pragma once
// Window-system services for borderless tool windows, and where framed windows go when shown.
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace platform {

// Makes a top-level window a borderless tool window. Call before the window is first shown.
void makeToolWindow(QWidget *window);

// Keeps a window that must never be seen off the screen for good: it counts as shown and hidden as
// usual, but the window system is never asked to map it. A window mapped and at once unmapped can
// stay on the screen: a window manager that handles the map request only after the unmap (as
// XWayland's does at times) maps it anyway.
void keepOffScreen(QWidget *window);

// Keeps every window of the program out of the taskbar and the pager: the program has no taskbar
// button. Installed once on the application object.
void keepWindowsOffTheTaskbar();

} // namespace platform

namespace platform {

// Whether the window system tells where a window is. A Wayland compositor does not: Qt reports 0,0
// for every window it has mapped, and a window cannot place itself.
bool windowPositionsReported();

// Where a top-level window is, in screen coordinates: where the window system has it; where that is
// not reported, where the program last put it (loaded, placed, cascaded), which is never replaced by
// a position the window system did not give.
QPoint windowPosition(const QWidget *window);

// Hands a top-level window to the window system's own interactive move, which follows the pointer
// while the pressed button stays down. Returns false when the window system cannot do it (no
// native move, as on the offscreen platform); the caller then moves the window itself.
bool startSystemMove(QWidget *window);

// Moves a shown top-level window that follows the pointer to a new top-left corner. The window then
// holds the position the window system reports, not the one asked for: a window manager may keep a
// window from a place (icewm keeps windows above its taskbar), and when it refuses step after step
// Qt reports no move for the refusals, so a window moved as QWidget::move does would take the last
// refused place for its own (and a save would write a place the window never was).
void moveWithPointer(QWidget *window, const QPoint &topLeft);
// Ends such a move: the window's position becomes where the window system really has it.
void endMoveWithPointer(QWidget *window);

} // namespace platform

namespace platform {

// Where a framed window (a dialog, the play window, the recorder) goes the first time it is shown.
// What is placed is its frame as the window manager draws it. Later showings leave it where it was.
// Every showing keeps the whole frame inside the screen's available area.
enum class Placement {
    Default,         // where the program moved it; otherwise centred over its owner, or on the screen
    CentreOverOwner, // centred over the frame of the window it is modal to
    CentreOnScreen,  // centred on the screen
};
void setPlacement(QWidget *window, Placement placement);

// Top-left corner that moves `frame` as little as possible to lie inside `area`; a frame larger than
// the area keeps its top-left corner (title bar and close box) inside.
QPoint keepInside(const QRect &frame, const QRect &area);
// Top-left corner of a frame of the given size centred over `over`.
QPoint centredOver(const QSize &frame, const QRect &over);

// The screen's area for windows: the desktop less its panels (the injected screen size in tests).
QRect availableArea();

// The margins the window manager's frame adds around a window's client area: the real ones once
// the window has been framed, before that the window manager's own estimate; none without a
// window manager.
QMargins frameMargins(QWidget *window);

} // namespace platform
