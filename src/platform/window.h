#pragma once
// Window-system services for borderless tool windows.
class QWidget;

namespace platform {

// Makes a top-level window a borderless tool window without a taskbar or pager entry. Call before
// the window is first shown.
void makeToolWindow(QWidget *window);

} // namespace platform
