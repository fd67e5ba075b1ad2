#pragma once
// Popup menus built from one declarative table per menu: item names, captions, places, visible and
// enabled states, check marks and pictures.
#include <QAction>
#include <QHash>
#include <QMenu>
#include <functional>
#include <vector>

struct MenuItemSpec {
    const char *name;
    QString caption;    // "-" makes a separator
    const char *parent; // nullptr: top level; else the name of the submenu item that holds it
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
    const char *picture = nullptr; // resource name of the item's small picture
};

class MenuTable {
public:
    // Builds the menu; an item that other items name as their parent becomes a submenu.
    QMenu *build(QWidget *owner, const std::vector<MenuItemSpec> &items);
    QAction *item(const char *name) const;
    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu = nullptr;
    QHash<QString, QAction *> m_items;
};

// An item's Enabled state as the program sets it, whether or not the item is visible (Qt reports a
// hidden action as disabled, which would lose the state of the hidden items).
void setItemEnabled(QAction *item, bool enabled);
bool itemEnabled(const QAction *item);

enum class PopupAlignment { Left, Right, Center };

// Runs a command when the item is clicked. The item's check mark is not toggled by the click: the
// command reads and sets it itself. An exception that leaves the command reaches the error box.
void onClick(QAction *item, std::function<void()> command);

// Pops the menu up at a screen point and returns when it has closed.
void popupMenu(QMenu *menu, const QPoint &point, PopupAlignment alignment);
// Tests replace the modal menu loop: the hook gets the menu and the point of its top-left corner.
void setPopupHook(std::function<void(QMenu *, const QPoint &)> hook);
