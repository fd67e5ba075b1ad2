#pragma once
// The notification-area component: one icon with a tip, a popup menu on chosen clicks over it, and
// a mouse-down and a double-click event. The icon's clicks come back to a hidden window of the
// component as its callback message, and TrayWndProc turns them into the menu and the events.
#include "platform/notifyicon.h"

#include <QFlags>
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Which clicks over the icon pop the menu up: left press, right press, left double-click, right
// double-click.
enum TPopupModeMember { pmLeftClick = 0x1, pmRightClick = 0x2, pmLeftDblClick = 0x4, pmRightDblClick = 0x8 };
Q_DECLARE_FLAGS(TPopupMode, TPopupModeMember)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPopupMode)

// Where the menu stands against the cursor; paRight puts its right edge there.
enum TPopupAlignment { paLeft, paRight, paCenter };

// The component's mouse events: the component, the button, and the cursor in screen coordinates.
using TMouseEvent = std::function<void(QObject *Sender, TMouseButton Button, int X, int Y)>;

class TSysTray : public QObject {
    Q_OBJECT
public:
    // The callback message of the icon.
    static constexpr quint32 TrayMessage = notifyicon::WM_USER + 1;

    // Created owned by `owner`, which destroys it with itself. No icon is shown yet.
    explicit TSysTray(QObject *owner);
    // Removes the icon when it is in the notification area.
    ~TSysTray() override;

    // Adds the icon (true) or removes it (false); the same value again does nothing.
    bool active() const { return m_active; }
    void setActive(bool value);
    // Has an effect only while a form is being designed, which the running program never is: at run
    // time an assignment is passed over and the value stays false.
    bool showDesigning() const { return m_showDesigning; }
    void setShowDesigning(bool value);
    // The picture: copied into the component's icon, then the icon is brought up to date.
    const QIcon &icon() const { return m_icon; }
    void setIcon(const QIcon &value);
    // How a layout hands its stored picture over: straight into the icon, nothing reaches the shell.
    void readIcon(const QIcon &value) { m_icon = value; }
    // The tip: cut to what fits in the tip field (63 bytes), stored, then the icon is brought up to date.
    const QString &hint() const { return m_hint; }
    void setHint(const QString &value);

    // The menu is not owned and must outlive the component. Besides being popped up on the clicks of
    // PopupMode, it is handed to a notification area that draws icon menus itself and sends no
    // clicks for them (see notifyicon::setIconMenu), while the icon is there.
    QMenu *popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *value);
    TPopupMode popupMode() const { return m_popupMode; }
    void setPopupMode(TPopupMode value) { m_popupMode = value; }
    TPopupAlignment popupAlign() const { return m_popupAlign; }
    void setPopupAlign(TPopupAlignment value) { m_popupAlign = value; }

    TMouseEvent OnIconMouseDown;
    TMouseEvent OnIconDoubleClick;

    // The hidden window's procedure: handles the icon's callback message.
    qintptr TrayWndProc(quint32 msg, quintptr wParam, qintptr lParam);

    void FillData();
    void AddIcon();
    void RemoveIcon();
    void ModifyIcon();

    // The notification record as last filled.
    const notifyicon::NotifyIconData &data() const { return m_data; }
    // The owner's window when the owner is a form, else none.
    QWidget *OwnerHandle = nullptr;
    // The hidden window that receives the icon's callback messages; the component's own.
    notifyicon::MessageWindow *WindowHandle = nullptr;

private:
    // One of the four clicks: the menu when its member is in PopupMode, then the event.
    void respond(TPopupModeMember member, const TMouseEvent &event, TMouseButton button, const QPoint &cursor);
    void handMenuToDesktop();

    QIcon m_icon;
    notifyicon::NotifyIconData m_data;
    QString m_hint;
    QMenu *m_popupMenu = nullptr;
    TPopupAlignment m_popupAlign = paRight;
    TPopupMode m_popupMode{pmRightClick};
    bool m_active = false;
    bool m_showDesigning = false;
};

namespace systray {

// The longest start of the text whose program-code-page bytes fit in 63 bytes; a character is never
// split. A text of 63 bytes or fewer comes back whole.
QString cutHint(const QString &hint);

} // namespace systray
