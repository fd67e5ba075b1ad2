/*
 * Builds popup menus from item tables and provides the helpers used with them: shared pictures,
 * enabled and visible state, click wiring and popup placement. define() creates one QAction per
 * table row, owned at first by the owner widget, and records each row's parent name. menu() later
 * turns that record into QMenu widgets: it makes a submenu for every item that another row names
 * as parent, and moves each action to the menu that shows it. Pictures are read once into
 * process-wide caches, which a post routine registered with the application object clears.
 */
#include "platform/menus.h"

#include "platform/application.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QSet>
#include <utility>

void MenuTable::define(QWidget *owner, const std::vector<MenuItemDef> &items)
{
    m_owner = owner;
    // Parent names are gathered first so that a "-" caption makes a separator only when no row
    // names that item as parent; a submenu holder keeps its caption as text.
    QSet<QString> parents;
    for (const auto &spec : items)
        if (spec.parent)
            parents.insert(QString::fromLatin1(spec.parent));

    for (const auto &spec : items) {
        const QString name = QString::fromLatin1(spec.name);
        auto *action = new QAction(owner);
        if (spec.caption == QLatin1String("-") && !parents.contains(name))
            action->setSeparator(true);
        else
            action->setText(spec.caption);
        action->setObjectName(name);
        action->setVisible(spec.visible);
        // Stored through setItemEnabled so that itemEnabled still reports the state while the item
        // is hidden.
        setItemEnabled(action, spec.enabled);
        action->setCheckable(spec.checkable);
        if (spec.picture) {
            const QString resource = QStringLiteral(":/menu/%1.xpm").arg(QString::fromLatin1(spec.picture));
            // For example, picture "open" reads ":/menu/open.xpm"; a checkable item gets the
            // variant whose checked state carries a tick badge.
            action->setIcon(spec.checkable ? checkableIcon(resource) : sharedIcon(resource));
        }
        // Entries keep table order, which menu() depends on: a parent's submenu must already exist
        // when its child rows are reached.
        m_entries.push_back(
            {action, spec.parent ? QString::fromLatin1(spec.parent) : QString(), parents.contains(name)});
        m_items.insert(name, action);
    }
}

QMenu *MenuTable::build(QWidget *owner, const std::vector<MenuItemDef> &items)
{
    define(owner, items);
    return menu();
}

QMenu *MenuTable::menu()
{
    // Later calls return the same menu, so the widgets are made only once.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_owner);
    QHash<QString, QMenu *> submenus;
    for (const Entry &entry : m_entries) {
        // A parent that has not appeared in an earlier row gives null here, and the assert catches
        // it.
        QMenu *holder = entry.parent.isEmpty() ? m_menu : submenus.value(entry.parent);
        Q_ASSERT(holder);
        if (entry.holdsSubmenu) {
            auto *sub = new QMenu(entry.action->text(), holder);
            sub->setObjectName(entry.action->objectName());
            entry.action->setMenu(sub);
            submenus.insert(entry.action->objectName(), sub);
        }
        holder->addAction(entry.action);
        // From here the holder menu owns the action instead of the owner widget, so the action
        // lives as long as the menu.
        entry.action->setParent(holder);
    }
    return m_menu;
}

QAction *MenuTable::item(const char *name) const
{
    QAction *action = m_items.value(QString::fromLatin1(name));
    // An unknown name returns null, and debug builds assert with the name as the message.
    Q_ASSERT_X(action, "MenuTable::item", name);
    return action;
}

namespace {

QHash<QString, QPixmap> &pixmapCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QHash<QString, QIcon> &iconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

bool &cacheRegistered()
{
    // Ensures the post routine is added once each time the caches start filling.
    static bool registered = false;
    return registered;
}

// The pictures go with the application object, before the window system they were made for.
void clearPictureCaches()
{
    pixmapCache().clear();
    iconCache().clear();
    // Reset so that caches refilled after clearing register the routine again.
    cacheRegistered() = false;
}

void registerPictureCaches()
{
    // std::exchange sets the flag and returns its old value, so only the first fill registers.
    if (!std::exchange(cacheRegistered(), true))
        qAddPostRoutine(clearPictureCaches);
}

} // namespace

namespace {
// The picture of a resource from its cache, read the first time it is asked for.
template <typename Picture> Picture cachedPicture(QHash<QString, Picture> &cache, const QString &resource)
{
    auto it = cache.constFind(resource);
    if (it == cache.constEnd()) {
        // Registered before the first insert, so every filled cache is later cleared.
        registerPictureCaches();
        it = cache.insert(resource, Picture(resource));
    }
    return *it;
}
} // namespace

QPixmap sharedPixmap(const QString &resource) { return cachedPicture(pixmapCache(), resource); }

QIcon sharedIcon(const QString &resource) { return cachedPicture(iconCache(), resource); }

namespace {
// The picture at a size with a tick on a round badge in its lower right corner.
QPixmap withTick(const QPixmap &picture, int size)
{
    // The aspect ratio is ignored, so the result is always size by size.
    QPixmap marked = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    // For example, with size 16 the badge is 11 px, and the disc spans from (5,5) to the corner.
    const qreal badge = size * 0.6875;
    const QRectF disc(size - badge, size - badge, badge, badge);
    painter.setPen(QPen(Qt::white, size / 16.0));
    painter.setBrush(QColor::fromRgb(TickBadgeColor));
    // The inset of size/32 on each side equals half the size/16 pen, so the white outline stays
    // inside the disc.
    painter.drawEllipse(disc.adjusted(size / 32.0, size / 32.0, -size / 32.0, -size / 32.0));
    // Maps fractions of the disc to points; the three points trace the tick.
    const auto at = [&disc](qreal x, qreal y) {
        return QPointF(disc.left() + x * disc.width(), disc.top() + y * disc.height());
    };
    const QPointF tick[] = {at(0.24, 0.52), at(0.43, 0.72), at(0.77, 0.30)};
    painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(tick, 3);
    return marked;
}
} // namespace

QIcon checkableIcon(const QString &resource)
{
    // A separate key keeps the ticked icon apart from the plain icon of the same resource in the
    // shared cache.
    const QString key = resource + QStringLiteral("#checkable");
    auto it = iconCache().constFind(key);
    if (it == iconCache().constEnd()) {
        registerPictureCaches();
        const QPixmap picture = sharedPixmap(resource);
        QIcon icon;
        icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
        // Checked pixmaps are made at the picture's width and at twice it, e.g. 16 and 32, so each
        // has a tick drawn at its own size.
        for (int size : {picture.width(), picture.width() * 2})
            icon.addPixmap(withTick(picture, size), QIcon::Normal, QIcon::On);
        it = iconCache().insert(key, icon);
    }
    return *it;
}

namespace {
const char *const EnabledProperty = "pinletEnabled";
} // namespace

void setItemEnabled(QAction *item, bool enabled)
{
    item->setProperty(EnabledProperty, enabled);
    item->setEnabled(enabled);
}

bool itemEnabled(const QAction *item)
{
    const QVariant value = item->property(EnabledProperty);
    // Items never set through setItemEnabled fall back to QAction's own state.
    return value.isValid() ? value.toBool() : item->isEnabled();
}

namespace {
const char *const PendingVisibleProperty = "pinletPendingVisible";

QMenu *openMenuHolding(const QAction *item)
{
    for (QObject *holder : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(holder); menu && menu->isVisible())
            return menu;
    return nullptr;
}
} // namespace

void setItemVisible(QAction *item, bool visible)
{
    QMenu *open = openMenuHolding(item);
    if (!open) {
        // Clears any parked request, so a queued callback from an earlier open menu does not
        // override this direct change.
        item->setProperty(PendingVisibleProperty, QVariant());
        item->setVisible(visible);
        return;
    }
    // Applied once the menu is gone, whatever was asked last; a menu opened again meanwhile waits anew.
    const bool waiting = item->property(PendingVisibleProperty).isValid();
    item->setProperty(PendingVisibleProperty, visible);
    if (waiting)
        return;
    // The queued, single-shot call runs after the menu has hidden; the recursive call defers again
    // if a holding menu is open once more.
    QObject::connect(
        open, &QMenu::aboutToHide, item,
        [item] {
            const QVariant wanted = item->property(PendingVisibleProperty);
            item->setProperty(PendingVisibleProperty, QVariant());
            if (wanted.isValid())
                setItemVisible(item, wanted.toBool());
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void onClick(QAction *item, std::function<void()> command)
{
    QObject::connect(item, &QAction::triggered, item, [item, command = std::move(command)]() {
        if (item->isCheckable()) {
            // Undo the toggle that QAction applies before it reports the click.
            const QSignalBlocker block(item);
            // The blocker keeps toggled from firing while the click's toggle is undone.
            item->setChecked(!item->isChecked());
        }
        runHandler(command);
    });
}

namespace {
std::function<void(QMenu *, const QPoint &)> &popupHook()
{
    static std::function<void(QMenu *, const QPoint &)> hook;
    return hook;
}
} // namespace

void setPopupHook(std::function<void(QMenu *, const QPoint &)> hook) { popupHook() = std::move(hook); }

void popupMenu(QMenu *menu, const QPoint &point, PopupAlignment alignment)
{
    QPoint at = point;
    // For example, a width of 120 with Right puts the left edge at point.x − 120, and with Center
    // at point.x − 60.
    const int width = menu->sizeHint().width();
    if (alignment == PopupAlignment::Right)
        at.rx() -= width;
    else if (alignment == PopupAlignment::Center)
        at.rx() -= width / 2;
    // A set hook replaces exec, receiving the adjusted top-left point without a modal loop.
    if (popupHook())
        popupHook()(menu, at);
    else
        menu->exec(at);
}
