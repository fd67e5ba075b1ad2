/*
 * Emulates a shell's notification-icon calls on top of QSystemTrayIcon. shellNotifyIcon sends add,
 * modify and delete requests to realShell unless a test hook replaces it, and realShell keeps a
 * static table of TrayEntry records keyed by owning window and id. Each entry's tray icon reports
 * activations, which deliver turns into mouse messages posted to the owning MessageWindow as its
 * callback message, so the window procedure handles them from the event loop. An entry goes away
 * through NIM_DELETE or when its icon dies with its parent window. Cursor position and window
 * activation also go through replaceable hooks.
 */
#include "platform/notifyicon.h"

#include "platform/application.h"
#include "platform/textfile.h"

#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace notifyicon {

MessageWindow::MessageWindow(WindowProc proc, QObject *parent) : QObject(parent), m_proc(std::move(proc)) {}

qintptr MessageWindow::sendMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    // Without a procedure the message falls to defWindowProc, which answers 0.
    return m_proc ? m_proc(msg, wParam, lParam) : defWindowProc(this, msg, wParam, lParam);
}

void MessageWindow::postMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    // The three values are captured by copy, so the queued call does not depend on the caller's
    // stack; with this as context, Qt drops the call if the window is destroyed before the event
    // loop reaches it.
    QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { runHandler([&] { sendMessage(msg, wParam, lParam); }); },
        Qt::QueuedConnection);
}

qintptr defWindowProc(MessageWindow *, quint32, quintptr, qintptr) { return 0; }

// qstrnlen stops at the field's 64 bytes, so a tip with no terminating zero yields all 64 bytes
// and nothing beyond them.
QByteArray NotifyIconData::tip() const { return QByteArray(szTip, int(qstrnlen(szTip, sizeof szTip))); }

// Worked cases: Trigger gives {WM_LBUTTONDOWN}; DoubleClick right after a Trigger gives
// {WM_LBUTTONDBLCLK} alone; DoubleClick otherwise gives a press followed by the double-click;
// Unknown gives nothing.
QVector<qintptr> activationMessages(QSystemTrayIcon::ActivationReason reason, bool afterPress)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN};
    case QSystemTrayIcon::DoubleClick:
        if (afterPress)
            return {WM_LBUTTONDBLCLK};
        return {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    case QSystemTrayIcon::MiddleClick:
        return {WM_MBUTTONDOWN};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

namespace {

// One icon shown through Qt's tray icon.
struct TrayEntry {
    // Becomes null once the window is destroyed, which deliver checks before posting.
    QPointer<MessageWindow> window;
    quint32 id = 0;
    quint32 callbackMessage = 0;
    QSystemTrayIcon *icon = nullptr;
    // Whether the previous activation was a Trigger, the left press.
    bool afterPress = false;
};

QHash<QPair<MessageWindow *, quint32>, TrayEntry *> &entries()
{
    static QHash<QPair<MessageWindow *, quint32>, TrayEntry *> all;
    return all;
}

// A record without an image still gets its place in the notification area, as an empty picture.
QIcon blankIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// Only fields whose NIF_ bit is set change, so uFlags = NIF_TIP (4) replaces the tooltip and keeps
// the icon and callback message.
void apply(TrayEntry *entry, const NotifyIconData &data)
{
    if (data.uFlags & NIF_MESSAGE)
        entry->callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        entry->icon->setIcon(data.hIcon.isNull() ? blankIcon() : data.hIcon);
    if (data.uFlags & NIF_TIP)
        entry->icon->setToolTip(textfile::decode(data.tip()));
}

void deliver(TrayEntry *entry, QSystemTrayIcon::ActivationReason reason)
{
    const QVector<qintptr> messages = activationMessages(reason, entry->afterPress);
    // Updated before the early return, so the press state follows the tray even while no message
    // can be delivered.
    entry->afterPress = reason == QSystemTrayIcon::Trigger;
    if (!entry->window || entry->callbackMessage == 0)
        return;
    for (const qintptr mouse : messages)
        entry->window->postMessage(entry->callbackMessage, entry->id, mouse);
}

bool realShell(quint32 message, const NotifyIconData &data)
{
    // A record without a window is refused.
    if (!data.hWnd)
        return false;
    const auto key = qMakePair(data.hWnd, data.uID);
    TrayEntry *entry = entries().value(key);
    switch (message) {
    case NIM_ADD: {
        if (entry)
            return false;
        entry = new TrayEntry;
        entry->window = data.hWnd;
        entry->id = data.uID;
        // The icon lives with its window: a window destroyed without removing its icon takes it along.
        entry->icon = new QSystemTrayIcon(data.hWnd);
        entries().insert(key, entry);
        QObject::connect(entry->icon, &QSystemTrayIcon::activated, entry->icon,
                         [entry](QSystemTrayIcon::ActivationReason reason) { deliver(entry, reason); });
        // Runs when the parent window deletes the icon. The key check keeps the entry from being
        // freed twice: NIM_DELETE removes the key before deleting the icon, so this handler then
        // finds no match.
        QObject::connect(entry->icon, &QObject::destroyed, [key, entry] {
            if (entries().value(key) == entry) {
                entries().remove(key);
                delete entry;
            }
        });
        // A new icon always gets an image, blank unless the record supplies one.
        if (!(data.uFlags & NIF_ICON))
            entry->icon->setIcon(blankIcon());
        apply(entry, data);
        // Shown only after apply, so it first appears with its image and tip already set.
        entry->icon->show();
        return true;
    }
    case NIM_MODIFY:
        if (!entry)
            return false;
        apply(entry, data);
        return true;
    case NIM_DELETE:
        if (!entry)
            return false;
        // Removed from the table first so the destroyed handler, fired by the next line, leaves
        // the entry alone.
        entries().remove(key);
        delete entry->icon;
        delete entry;
        return true;
    default:
        return false;
    }
}

// An empty hook means the real shell.
ShellHook &shellHook()
{
    static ShellHook hook;
    return hook;
}

std::function<QPoint()> &cursorHook()
{
    static std::function<QPoint()> hook;
    return hook;
}

std::function<bool(QWidget *)> &foregroundHook()
{
    static std::function<bool(QWidget *)> hook;
    return hook;
}

} // namespace

bool setIconMenu(MessageWindow *window, quint32 id, QMenu *menu)
{
    // An unknown window and id pair gives false without touching any menu.
    TrayEntry *entry = entries().value(qMakePair(window, id));
    if (!entry)
        return false;
    entry->icon->setContextMenu(menu);
    // Qt makes a platform menu for the tray's menu only when it publishes it over D-Bus. An XEmbed
    // tray would instead pop the menu up by itself on a right click, beside the owner's own popup,
    // so there the menu is taken back at once.
    if (menu && !menu->platformMenu()) {
        entry->icon->setContextMenu(nullptr);
        return false;
    }
    return menu != nullptr;
}

bool shellNotifyIcon(quint32 message, const NotifyIconData &data)
{
    // A set hook takes every request in place of realShell, and its answer is returned as is.
    if (shellHook())
        return shellHook()(message, data);
    return realShell(message, data);
}

QPoint cursorPos() { return cursorHook() ? cursorHook()() : QCursor::pos(); }

bool setForegroundWindow(QWidget *window)
{
    if (foregroundHook())
        return foregroundHook()(window);
    // A null or hidden window is refused.
    if (!window || !window->isVisible())
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

void setShellHook(ShellHook hook) { shellHook() = std::move(hook); }
void setCursorPosHook(std::function<QPoint()> hook) { cursorHook() = std::move(hook); }
void setForegroundHook(std::function<bool(QWidget *)> hook) { foregroundHook() = std::move(hook); }

ShellRecorder::ShellRecorder()
{
    // Each call copies the record's fields, and answer is read at the time of the call, so
    // changing it later affects only later calls.
    setShellHook([this](quint32 message, const NotifyIconData &data) {
        calls.append({message, data.hWnd, data.uID, data.uFlags, data.uCallbackMessage, data.hIcon, data.tip(),
                      QByteArray(data.szTip, int(sizeof data.szTip))});
        return answer;
    });
}

ShellRecorder::~ShellRecorder() { setShellHook({}); }

} // namespace notifyicon
