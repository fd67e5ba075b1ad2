#pragma once
// The notification area: icons added, changed and removed through one record, as the shell takes
// them. An icon's mouse activity comes back to the window that owns it as the record's callback
// message, with the icon's id in wParam and the mouse message in lParam, so the owner's own window
// procedure decides what a click does.
#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QVector>
#include <functional>

class QMenu;
class QWidget;

namespace notifyicon {

// Messages of the shell call.
constexpr quint32 NIM_ADD = 0;
constexpr quint32 NIM_MODIFY = 1;
constexpr quint32 NIM_DELETE = 2;

// Which fields of the record count.
constexpr quint32 NIF_MESSAGE = 1;
constexpr quint32 NIF_ICON = 2;
constexpr quint32 NIF_TIP = 4;

constexpr quint32 WM_USER = 0x400;

// Mouse messages an icon reports in lParam.
constexpr qintptr WM_MOUSEMOVE = 0x200;
constexpr qintptr WM_LBUTTONDOWN = 0x201;
constexpr qintptr WM_LBUTTONUP = 0x202;
constexpr qintptr WM_LBUTTONDBLCLK = 0x203;
constexpr qintptr WM_RBUTTONDOWN = 0x204;
constexpr qintptr WM_RBUTTONUP = 0x205;
constexpr qintptr WM_RBUTTONDBLCLK = 0x206;
constexpr qintptr WM_MBUTTONDOWN = 0x207;

// A window procedure: message, wParam, lParam in; the message's result out.
using WindowProc = std::function<qintptr(quint32 msg, quintptr wParam, qintptr lParam)>;

// A hidden window that only receives messages. It is never shown; its address is its handle.
class MessageWindow : public QObject {
public:
    explicit MessageWindow(WindowProc proc, QObject *parent = nullptr);

    // Runs the window procedure now and returns its result.
    qintptr sendMessage(quint32 msg, quintptr wParam, qintptr lParam);
    // Queues the message; the procedure runs from the event loop, and an exception that leaves it
    // reaches the error box.
    void postMessage(quint32 msg, quintptr wParam, qintptr lParam);

private:
    WindowProc m_proc;
};

// The system's default handling of a message the window procedure does not handle itself.
qintptr defWindowProc(MessageWindow *window, quint32 msg, quintptr wParam, qintptr lParam);

// The record that describes one icon, in the shell's first layout (88 bytes, single-byte tip).
struct NotifyIconData {
    quint32 cbSize = 0;
    MessageWindow *hWnd = nullptr; // receives the callback message
    quint32 uID = 0;               // the icon's id among the window's icons
    quint32 uFlags = 0;            // NIF_* of the fields that count
    quint32 uCallbackMessage = 0;  // 0: no messages
    QIcon hIcon;                   // a null icon is no image
    char szTip[64] = {};           // zero-terminated text in the program's code page

    // The tip's bytes up to the terminating zero.
    QByteArray tip() const;
};

// Adds, changes or removes an icon; true when the shell took the request. An icon is known by its
// window and id: adding one that is there, or changing or removing one that is not, fails.
bool shellNotifyIcon(quint32 message, const NotifyIconData &data);

// Hands an icon's menu to a notification area that draws icon menus itself: a StatusNotifier host
// (the panels of Xfce, LXQt, KDE Plasma, GNOME's AppIndicator extension) shows no menu of the
// program's and sends no right click, so Qt publishes the menu over D-Bus as the item's menu, with
// its items' current texts, pictures, check marks and enabled and visible states. True when the
// desktop shows the menu that way. Elsewhere (an XEmbed tray, or none) the menu is not handed over,
// so the icon's owner alone pops it up; a null menu takes a handed menu back.
bool setIconMenu(MessageWindow *window, quint32 id, QMenu *menu);

// The mouse messages, in order, for an activation reported by the tray. `afterPress` tells that the
// icon's previous activation was a left press: a double-click then stands for the second press
// alone, as the shell reports a double-click in place of the second press.
QVector<qintptr> activationMessages(QSystemTrayIcon::ActivationReason reason, bool afterPress);

// The cursor's position in screen coordinates.
QPoint cursorPos();

// Brings a window to the front and activates it; false when it cannot (no window, or hidden).
bool setForegroundWindow(QWidget *window);

// Tests: replace the shell, the cursor and the foreground request. Empty functions restore them.
using ShellHook = std::function<bool(quint32 message, const NotifyIconData &data)>;
void setShellHook(ShellHook hook);
void setCursorPosHook(std::function<QPoint()> hook);
void setForegroundHook(std::function<bool(QWidget *)> hook);

// Tests: a stand-in shell that records every call, and answers each with `answer`. It installs
// itself while it lives.
class ShellRecorder {
public:
    struct Call {
        quint32 message;
        MessageWindow *window;
        quint32 id;
        quint32 flags;
        quint32 callbackMessage;
        QIcon icon;
        QByteArray tip;      // up to the zero
        QByteArray tipField; // all 64 bytes
    };

    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    QVector<Call> calls;
    bool answer = true;
};

} // namespace notifyicon
