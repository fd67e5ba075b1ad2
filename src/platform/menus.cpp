#include "platform/menus.h"

#include "platform/application.h"

#include <QIcon>
#include <QSet>

QMenu *MenuTable::build(QWidget *owner, const std::vector<MenuItemSpec> &items)
{
    m_menu = new QMenu(owner);
    QSet<QString> parents;
    for (const auto &spec : items)
        if (spec.parent)
            parents.insert(QString::fromLatin1(spec.parent));

    QHash<QString, QMenu *> submenus;
    for (const auto &spec : items) {
        QMenu *holder = spec.parent ? submenus.value(QString::fromLatin1(spec.parent)) : m_menu;
        Q_ASSERT(holder);
        const QString name = QString::fromLatin1(spec.name);
        QAction *action;
        if (parents.contains(name)) {
            QMenu *sub = holder->addMenu(spec.caption);
            sub->setObjectName(name);
            submenus.insert(name, sub);
            action = sub->menuAction();
        } else if (spec.caption == QLatin1String("-")) {
            action = holder->addSeparator();
        } else {
            action = holder->addAction(spec.caption);
        }
        action->setObjectName(name);
        action->setParent(holder);
        action->setVisible(spec.visible);
        setItemEnabled(action, spec.enabled);
        action->setCheckable(spec.checkable);
        if (spec.picture)
            action->setIcon(QIcon(QStringLiteral(":/menu/%1.xpm").arg(QString::fromLatin1(spec.picture))));
        m_items.insert(name, action);
    }
    return m_menu;
}

QAction *MenuTable::item(const char *name) const
{
    QAction *action = m_items.value(QString::fromLatin1(name));
    Q_ASSERT_X(action, "MenuTable::item", name);
    return action;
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
    return value.isValid() ? value.toBool() : item->isEnabled();
}

void onClick(QAction *item, std::function<void()> command)
{
    QObject::connect(item, &QAction::triggered, item, [item, command = std::move(command)]() {
        if (item->isCheckable()) {
            // Undo the toggle that QAction applies before it reports the click.
            const QSignalBlocker block(item);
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
    const int width = menu->sizeHint().width();
    if (alignment == PopupAlignment::Right)
        at.rx() -= width;
    else if (alignment == PopupAlignment::Center)
        at.rx() -= width / 2;
    if (popupHook())
        popupHook()(menu, at);
    else
        menu->exec(at);
}
