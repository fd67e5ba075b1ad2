// The tray under a StatusNotifier host (the panels of Xfce, LXQt and KDE, GNOME's AppIndicator
// extension): the host draws the item's menu itself from D-Bus and sends no right click, so the tray
// menu must be published there, in its current state, with every command working from it. The
// program runs on its own Xvfb, with a private session bus and a host written for the test.
#include "support/sessionbus.h"
#include "support/testprogram.h"
#include "support/xserver.h"

#include "platform/application.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace {

pid_t xvfb = -1;

// A menu entry as the host reads it.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    // An entry without these properties has the protocol's defaults.
    bool enabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
    bool visible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    bool separator() const { return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"); }

    // The entry with this label, here or below; null when there is none.
    const MenuNode *find(const QString &text) const
    {
        if (label() == text)
            return this;
        for (const MenuNode &child : children)
            if (const MenuNode *found = child.find(text))
                return found;
        return nullptr;
    }
    // What the host draws at this level: the visible entries' labels, "-" for a separator.
    QStringList shown() const
    {
        QStringList labels;
        for (const MenuNode &child : children)
            if (child.visible())
                labels << (child.separator() ? QStringLiteral("-") : child.label());
        return labels;
    }
};

MenuNode readNode(const QDBusArgument &argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children << readNode(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

// A call to the program's item as a host makes it. The item lives on this thread, so the call is
// sent without blocking and its answer waited for, events running meanwhile. The wait runs no event
// loop of its own: the exit command ends every loop of the application, and those that follow.
QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher pending(QDBusConnection::sessionBus().asyncCall(message, 10000));
    bool answered = pending.isFinished();
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    // The call's own timeout answers it at the latest; the timer only makes sure the wait wakes up.
    QTimer bound;
    bound.start(11000);
    QObject::connect(&bound, &QTimer::timeout, [&] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pending.reply();
}

QVariant busProperty(const QString &service, const QString &path, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
}

QStringList registeredItems()
{
    return busProperty(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                       QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Labels as the menu protocol writes them: the mnemonic marker is "_".
const QString NewNote = QStringLiteral("创建新便条(_C)");
const QString Undelete = QStringLiteral("撤销删除上一便条(_U)");
const QString ShowNotes = QStringLiteral("显示便条");
const QString AllNotes = QStringLiteral("全部便条(_N)");
const QString HideNotes = QStringLiteral("隐藏便条");
const QString Exit = QStringLiteral("退出 Pinlet Notes(_X)");

} // namespace

class TestTrayStatusNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    QString service;  // the item's bus name
    QString itemPath; // its object path there
    QString menuPath; // its menu's object path there

    MenuNode layout()
    {
        const QDBusMessage reply =
            call(service, menuPath, MenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {};
        return readNode(reply.arguments().at(1).value<QDBusArgument>());
    }

    // The entry with this label in the host's menu; one that is disabled and hidden when there is none.
    MenuNode entry(const QString &label)
    {
        const MenuNode menu = layout();
        const MenuNode *found = menu.find(label);
        return found ? *found
                     : MenuNode{-1, {{QStringLiteral("enabled"), false}, {QStringLiteral("visible"), false}}, {}};
    }

    // Clicks an entry of the host's menu; false when the menu has no such enabled entry.
    bool click(const QString &label)
    {
        const MenuNode item = entry(label);
        if (!item.enabled() || !item.visible())
            return false;
        const QDBusMessage reply = call(service, menuPath, MenuInterface, QStringLiteral("Event"),
                                        {item.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    int usedNotes() const
    {
        int count = 0;
        FormMain->forEachNote([&](int, TFormNote *) { ++count; });
        return count;
    }
    int visibleNotes() const
    {
        int count = 0;
        FormMain->forEachNote([&](int, TFormNote *note) { count += note->isVisible() ? 1 : 0; });
        return count;
    }

private slots:
    void init()
    {
        program.reset();
        program = std::make_unique<TestProgram>();
        program->start();
        // The host finds the item through the watcher, as a panel does.
        QTRY_VERIFY_WITH_TIMEOUT(registeredItems().size() == 1, 15000);
        const QString item = registeredItems().first();
        service = item.left(item.indexOf(QLatin1Char('/')));
        itemPath = item.mid(service.size());
        menuPath =
            busProperty(service, itemPath, ItemInterface, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        // The tray menu is the item's menu: without one the host draws none of the program's.
        QVERIFY2(!menuPath.isEmpty() && menuPath != QLatin1String("/NO_DBUSMENU"), qPrintable(menuPath));
    }
    void cleanup()
    {
        program.reset();
        // The item leaves the watcher with its program.
        QTRY_VERIFY_WITH_TIMEOUT(registeredItems().isEmpty(), 15000);
    }

    void itemCarriesTheTrayMenuAndTheProgramsTitle()
    {
        QCOMPARE(busProperty(service, itemPath, ItemInterface, QStringLiteral("Title")).toString(),
                 QStringLiteral("Pinlet Notes"));
        QCOMPARE(layout().shown(), QStringList({NewNote, Undelete, ShowNotes, HideNotes, QStringLiteral("排列可见便条"),
                                                QStringLiteral("-"), QStringLiteral("常规设置(_G)..."),
                                                QStringLiteral("-"), QStringLiteral("帮助(_H)"),
                                                QStringLiteral("告诉好友(_T)"), QStringLiteral("随 Windows 一起启动"),
                                                QStringLiteral("关于 Pinlet Notes(_A)"), QStringLiteral("-"), Exit}));
        QCOMPARE(
            entry(QStringLiteral("随 Windows 一起启动")).properties.value(QStringLiteral("toggle-type")).toString(),
            QStringLiteral("checkmark"));
    }

    // The host's menu shows the states UpdateMenu set last, as the program's own popup does.
    void menuStatesFollowUpdateMenu()
    {
        QVERIFY(!entry(Undelete).enabled());
        QVERIFY(!entry(ShowNotes).enabled());
        QVERIFY(!entry(HideNotes).enabled());
        QVERIFY(entry(NewNote).enabled());
        QVERIFY(entry(Exit).enabled());

        FormMain->menuNewNoteClick();
        QVERIFY(entry(HideNotes).enabled());
        QVERIFY(!entry(Undelete).enabled());

        FormMain->Notes[1]->menuDeletenoteClick();
        QCOMPARE(usedNotes(), 0);
        QVERIFY(entry(Undelete).enabled());
        QVERIFY(!entry(HideNotes).enabled());
    }

    // The host has no double click: its menu's new-note entry makes a note.
    void newNoteFromTheHostsMenu()
    {
        QVERIFY(click(NewNote));
        QTRY_COMPARE_WITH_TIMEOUT(visibleNotes(), 1, 15000);
        QVERIFY(click(NewNote));
        QTRY_COMPARE_WITH_TIMEOUT(visibleNotes(), 2, 15000);
    }

    // With every note hidden, the host's menu still brings them back, and ends the program.
    void everyNoteHiddenIsNoTrap()
    {
        FormMain->menuNewNoteClick();
        FormMain->menuNewNoteClick();
        FormMain->menuHideAllNotesClick();
        QCOMPARE(visibleNotes(), 0);
        QVERIFY(entry(ShowNotes).enabled());
        QVERIFY(click(AllNotes));
        QTRY_COMPARE_WITH_TIMEOUT(visibleNotes(), 2, 15000);

        FormMain->menuHideAllNotesClick();
        QVERIFY(click(Exit));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program->path(QStringLiteral("settings.ini"))), 15000);
        QVERIFY(QFile::exists(program->path(QStringLiteral("note/1.txt"))));
        QVERIFY(QFile::exists(program->path(QStringLiteral("note/2.txt"))));
        QVERIFY(program->errors.isEmpty());
    }

    // The note's main menu and the main window still pop the same menu up as a window of the program.
    void theMenuStillPopsUpInTheProgram()
    {
        QMenu *menu = FormMain->TrayMenu;
        menu->popup(QPoint(300, 300));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->actionGeometry(FormMain->menuNewNote).isValid());
        menu->hide();
    }
};

int main(int argc, char **argv)
{
    const int display = startXvfb("1024x768x24", xvfb);
    if (display < 0) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    int result = 1;
    {
        PrivateSessionBus bus;
        if (bus.address().isEmpty()) {
            fprintf(stderr, "dbus-daemon could not be started\n");
        } else {
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
            qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
            qputenv("QT_QPA_PLATFORM", "xcb");
            Application app(argc, argv);
            // The host is there before the program's tray icon, as a panel is at the session's start.
            if (StatusNotifierWatcher::start(bus.address())) {
                TestTrayStatusNotifier test;
                result = QTest::qExec(&test, argc, argv);
            } else {
                fprintf(stderr, "the StatusNotifier watcher could not take its name\n");
            }
            StatusNotifierWatcher::stop();
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return result;
}

#include "test_traystatusnotifier.moc"
