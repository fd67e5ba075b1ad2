#include "desktop/SysTray.h"

#include "platform/menus.h"
#include "platform/textfile.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstring>

using namespace notifyicon;

namespace systray {

QString cutHint(const QString &hint)
{
    constexpr int MaxTipBytes = 63;
    if (textfile::encode(hint).size() <= MaxTipBytes)
        return hint;
    // The code page's encoding of a text is the encodings of its characters one after another, so
    // the bytes can be counted character by character (a surrogate pair is one character).
    int bytes = 0;
    int end = 0;
    while (end < hint.size()) {
        const int length = hint.at(end).isHighSurrogate() && end + 1 < hint.size() ? 2 : 1;
        bytes += int(textfile::encode(hint.mid(end, length)).size());
        if (bytes > MaxTipBytes)
            break;
        end += length;
    }
    return hint.left(end);
}

} // namespace systray

TSysTray::TSysTray(QObject *owner) : QObject(owner), m_hint(QStringLiteral("SysTray Component."))
{
    auto *form = qobject_cast<QWidget *>(owner);
    OwnerHandle = form && form->isWindow() ? form : nullptr;
    WindowHandle = new MessageWindow(
        [this](quint32 msg, quintptr wParam, qintptr lParam) { return TrayWndProc(msg, wParam, lParam); });
    FillData();
}

TSysTray::~TSysTray()
{
    if (m_active)
        RemoveIcon();
    delete WindowHandle;
}

void TSysTray::setActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    if (value)
        AddIcon();
    else
        RemoveIcon();
}

void TSysTray::setShowDesigning(bool) {}

void TSysTray::setIcon(const QIcon &value)
{
    m_icon = value;
    ModifyIcon();
}

void TSysTray::setHint(const QString &value)
{
    m_hint = systray::cutHint(value);
    ModifyIcon();
}

void TSysTray::FillData()
{
    m_data.cbSize = 88;
    m_data.hWnd = WindowHandle;
    m_data.uID = 0;
    m_data.uCallbackMessage = TrayMessage;
    m_data.hIcon = m_icon;
    // The hint is already cut to fit; the field keeps its final zero whatever comes.
    const QByteArray tip = textfile::encode(m_hint).left(int(sizeof m_data.szTip) - 1);
    std::memset(m_data.szTip, 0, sizeof m_data.szTip);
    std::memcpy(m_data.szTip, tip.constData(), size_t(tip.size()));
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

void TSysTray::setPopupMenu(QMenu *value)
{
    m_popupMenu = value;
    if (m_active)
        handMenuToDesktop();
}

void TSysTray::AddIcon()
{
    FillData();
    shellNotifyIcon(NIM_ADD, m_data);
    handMenuToDesktop();
}

void TSysTray::RemoveIcon() { shellNotifyIcon(NIM_DELETE, m_data); }

void TSysTray::handMenuToDesktop() { setIconMenu(WindowHandle, 0, m_popupMenu); }

void TSysTray::ModifyIcon()
{
    FillData();
    if (m_active)
        shellNotifyIcon(NIM_MODIFY, m_data);
}

qintptr TSysTray::TrayWndProc(quint32 msg, quintptr wParam, qintptr lParam)
{
    // Only the icon with id 0 is ours.
    if (wParam != 0)
        return 0;
    // The cursor is read before any menu opens: the events report where the click was.
    const QPoint cursor = cursorPos();
    switch (lParam) {
    case WM_LBUTTONDOWN:
        respond(pmLeftClick, OnIconMouseDown, mbLeft, cursor);
        break;
    case WM_RBUTTONDOWN:
        respond(pmRightClick, OnIconMouseDown, mbRight, cursor);
        break;
    case WM_LBUTTONDBLCLK:
        respond(pmLeftDblClick, OnIconDoubleClick, mbLeft, cursor);
        break;
    case WM_RBUTTONDBLCLK:
        respond(pmRightDblClick, OnIconDoubleClick, mbRight, cursor);
        break;
    default:
        return defWindowProc(WindowHandle, msg, wParam, lParam);
    }
    return 0;
}

void TSysTray::respond(TPopupModeMember member, const TMouseEvent &event, TMouseButton button, const QPoint &cursor)
{
    if (m_popupMode.testFlag(member) && m_popupMenu) {
        // The owner comes forward first, so that a click elsewhere closes the menu.
        setForegroundWindow(OwnerHandle);
        const PopupAlignment alignment = m_popupAlign == paLeft    ? PopupAlignment::Left
                                         : m_popupAlign == paRight ? PopupAlignment::Right
                                                                   : PopupAlignment::Center;
        const QPointer<TSysTray> alive(this);
        ::popupMenu(m_popupMenu, cursor, alignment);
        if (!alive)
            return;
    }
    if (event) {
        setForegroundWindow(OwnerHandle);
        // A copy: the handler may assign the event anew while it runs.
        const TMouseEvent handler = event;
        handler(this, button, cursor.x(), cursor.y());
    }
}
