#pragma once
// Window-system services for borderless tool windows.
class QWidget;

namespace platform {

// Makes a top-level window a borderless tool window. Call before the window is first shown.
void makeToolWindow(QWidget *window);

// Keeps every window of the program out of the taskbar and the pager: the program has no taskbar
// button. Installed once on the application object.
void keepWindowsOffTheTaskbar();

} // namespace platform

namespace platform {

// Hands a top-level window to the window system's own interactive move, which follows the pointer
// while the pressed button stays down. Returns false when the window system cannot do it (no
// native move, as on the offscreen platform); the caller then moves the window itself.
bool startSystemMove(QWidget *window);

} // namespace platform
