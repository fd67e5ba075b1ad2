#pragma once
// Popup menus built from one declarative table per menu: item names, captions, places, visible and
// enabled states, check marks and pictures.
#include <QAction>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <functional>
#include <vector>

struct MenuItemDef {
    const char *name;
    QString caption;    // "-" makes a separator
    const char *parent; // nullptr: top level; else the name of the submenu item that holds it
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
    const char *picture = nullptr; // resource name of the item's small picture
};

// The items of a menu exist from the start and hold its state (check marks, enabled and visible
// states); the menu widgets that show them are made on the first call of menu(). A window whose
// menu never pops up does not pay for them.
class MenuTable {
public:
    // Creates the items; an item that other items name as their parent will hold a submenu.
    void define(QWidget *owner, const std::vector<MenuItemDef> &items);
    // define() and menu() at once.
    QMenu *build(QWidget *owner, const std::vector<MenuItemDef> &items);
    QAction *item(const char *name) const;
    // The menu with its submenus, made on the first call; the items then belong to the menus that
    // show them.
    QMenu *menu();
    bool isBuilt() const { return m_menu != nullptr; }

private:
    struct Entry {
        QAction *action;
        QString parent;
        bool holdsSubmenu;
    };
    QWidget *m_owner = nullptr;
    QMenu *m_menu = nullptr;
    std::vector<Entry> m_entries;
    QHash<QString, QAction *> m_items;
};

// The program's pictures, each read once and shared by every window and menu that shows it.
QPixmap sharedPixmap(const QString &resource);
QIcon sharedIcon(const QString &resource);
// The picture of an item with a check mark: checked, the picture carries a tick on a round badge in
// its corner. Many styles show the check of an item with a picture only as a faint frame around the
// picture; the tick makes a checked item plain at a glance in every menu and style.
QIcon checkableIcon(const QString &resource);
// The colour of that badge.
inline constexpr QRgb TickBadgeColor = 0xff1e8e3e;

// An item's Enabled state as the program sets it, whether or not the item is visible (Qt reports a
// hidden action as disabled, which would lose the state of the hidden items).
void setItemEnabled(QAction *item, bool enabled);
bool itemEnabled(const QAction *item);

// Shows or hides an item. While a menu that holds the item is open, the change waits until that
// menu has closed: an open menu keeps its size and its place against the point it was popped up at,
// and the next opening shows the item as last set.
void setItemVisible(QAction *item, bool visible);

enum class PopupAlignment { Left, Right, Center };

// Runs a command when the item is clicked. The item's check mark is not toggled by the click: the
// command reads and sets it itself. An exception that leaves the command reaches the error box.
void onClick(QAction *item, std::function<void()> command);

// Pops the menu up at a screen point and returns when it has closed.
void popupMenu(QMenu *menu, const QPoint &point, PopupAlignment alignment);
// Tests replace the modal menu loop: the hook gets the menu and the point of its top-left corner.
void setPopupHook(std::function<void(QMenu *, const QPoint &)> hook);
