// The tray icon component: what reaches the notification area, the tip, the clicks over the icon
// (menu, events, foreground requests) and the way Qt's tray reports come back as mouse messages.
#include "desktop/SysTray.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/menus.h"
#include "platform/notifyicon.h"
#include "platform/textfile.h"

#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <cstring>

using namespace notifyicon;

namespace {

// Builds the long hints of the cut rows, so repeated("abc", 21) gives 63 one-byte characters.
QString repeated(const QString &piece, int count) { return piece.repeated(count); }

// The tray's view of the world: every foreground request, menu and event in one log.
struct Clicks {
    // The owner the tray is built on: a foreground request for it logs as "foreground", a request
    // for any other window logs as "foreground(other)".
    QWidget owner;
    QMenu menu;
    // ~Clicks deletes the tray in its body, before this member is destroyed, so a removal the tray
    // sends while going is still recorded here.
    ShellRecorder shell;
    // Deleted explicitly in ~Clicks, ahead of the hooks being cleared and the members it refers
    // to.
    TSysTray *tray;
    // One ordered record of foreground requests, popups and events, which the tests compare whole.
    QStringList log;
    // What the cursor hook reports; every "500,300" in the expected logs comes from this starting
    // value.
    QPoint cursor{500, 300};
    // The point the popup hook was asked to show the menu at, checked against the alignment rules.
    QPoint popupPoint;
    QMenu *popupMenu = nullptr;
    // The first argument of the last event raised, expected to be the tray itself.
    QObject *sender = nullptr;

    Clicks()
    {
        // Two actions give the menu a nonzero size hint, which the right-alignment check subtracts
        // from the cursor's x.
        menu.addAction(QStringLiteral("创建新便条(&C)"));
        menu.addAction(QStringLiteral("退出 Pinlet Notes(&X)"));
        tray = new TSysTray(&owner);
        // The hooks replace the cursor query, the foreground request and the menu popup, so the
        // order of these steps appears in log.
        setCursorPosHook([this] { return cursor; });
        setForegroundHook([this](QWidget *window) {
            // Returning true reports the request as granted.
            log << (window == &owner ? QStringLiteral("foreground") : QStringLiteral("foreground(other)"));
            return true;
        });
        setPopupHook([this](QMenu *m, const QPoint &at) {
            popupMenu = m;
            popupPoint = at;
            log << QStringLiteral("popup");
            // The cursor moves while the menu is open; the events still report the click's place.
            cursor = QPoint(1, 1);
        });
        // Each event logs its button and coordinates, e.g. "down right 500,300"; double-clicks log
        // as "double".
        tray->OnIconMouseDown = [this](QObject *s, TMouseButton button, int x, int y) {
            sender = s;
            log << QStringLiteral("down %1 %2,%3").arg(button == mbLeft ? "left" : "right").arg(x).arg(y);
        };
        tray->OnIconDoubleClick = [this](QObject *s, TMouseButton button, int x, int y) {
            sender = s;
            log << QStringLiteral("double %1 %2,%3").arg(button == mbLeft ? "left" : "right").arg(x).arg(y);
        };
    }
    // Clears the hooks so that no later code calls into lambdas that capture this destroyed
    // object.
    ~Clicks()
    {
        delete tray;
        setCursorPosHook({});
        setForegroundHook({});
        setPopupHook({});
    }
};

// The bytes a text takes in the code page, from the text file encoder, so tip limits are counted
// in bytes rather than characters.
QByteArray tipOf(const QString &text) { return textfile::encode(text); }

} // namespace

// Each slot with a _data partner runs once for every row QTest adds there.
class TestSysTray : public QObject {
    Q_OBJECT

private slots:
    // ---- The tip ----
    void cutHint_data();
    void cutHint();
    void tipFieldKeepsItsZero();

    // ---- What reaches the notification area ----
    void recordAfterConstruction();
    void activeAddsAndRemovesOnce();
    void iconAndHintWhileInactiveWaitForAdd();
    void showDesigningDoesNothingAtRunTime();
    void startUpOfTheMainWindow();
    void destructionRemovesWhatWasAdded();
    void ownerThatIsNoFormHasNoOwnerHandle();

    // ---- Clicks over the icon ----
    void dispatch_data();
    void dispatch();
    void otherIconsAreDropped();
    void noMenuOrNoEventSkipsThatStep();
    void postedClickRunsFromTheEventLoop();
    void exceptionInEventReachesErrorBox();

    // ---- Qt's tray reports ----
    void activationMessages_data();
    void activationMessages();
    void realShellKnowsIconsByWindowAndId();
    void trayActivationsReachTheWindowProcedure();
};

// ---- The tip ----

void TestSysTray::cutHint_data()
{
    // Each row gives a hint and what cutHint keeps of it; the limit is 63 encoded bytes, and a
    // character is never split to reach it.
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("expected");

    const QString zh = QStringLiteral("便");           // 2 bytes in the code page
    const QString four = QStringLiteral("\U0001F600"); // 4 bytes, a surrogate pair in UTF-16
    // An empty hint stays empty.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("default") << QStringLiteral("SysTray Component.") << QStringLiteral("SysTray Component.");
    QTest::newRow("63 bytes whole") << repeated("x", 63) << repeated("x", 63);
    // 64 one-byte characters lose only the last one.
    QTest::newRow("64 bytes lose the last") << repeated("x", 64) << repeated("x", 63);
    // 300 bytes are cut to 63, which is exactly 21 whole repeats of "abc".
    QTest::newRow("long") << repeated("abc", 100) << repeated("abc", 21);
    QTest::newRow("31 Chinese = 62 bytes") << repeated(zh, 31) << repeated(zh, 31);
    // 32 two-byte characters make 64 bytes, so the last character goes whole and 62 bytes remain.
    QTest::newRow("32 Chinese = 64 bytes") << repeated(zh, 32) << repeated(zh, 31);
    QTest::newRow("a + 31 Chinese = 63 bytes") << "a" + repeated(zh, 31) << "a" + repeated(zh, 31);
    // 2 + 62 = 64 bytes; dropping a single byte would split the last two-byte character, so it
    // goes whole and 2 + 60 = 62 bytes remain.
    QTest::newRow("ab + 31 Chinese: no half character") << "ab" + repeated(zh, 31) << "ab" + repeated(zh, 30);
    QTest::newRow("15 four-byte + abc = 63") << repeated(four, 15) + "abc" << repeated(four, 15) + "abc";
    // 16 four-byte characters make 64 bytes; 63 would split a pair, so 15 remain, 60 bytes.
    QTest::newRow("16 four-byte: no half pair") << repeated(four, 16) << repeated(four, 15);
    // 60 one-byte characters plus one four-byte character make 64 bytes; the four-byte character
    // goes whole, leaving 60.
    QTest::newRow("59 + four-byte") << repeated("x", 60) + four << repeated("x", 60);
}

void TestSysTray::cutHint()
{
    QFETCH(QString, hint);
    QFETCH(QString, expected);
    const QString cut = systray::cutHint(hint);
    QCOMPARE(cut, expected);
    // Beyond the exact result, every cut has to fit in 63 encoded bytes.
    QVERIFY(tipOf(cut).size() <= 63);
}

void TestSysTray::tipFieldKeepsItsZero()
{
    QWidget owner;
    ShellRecorder shell;
    TSysTray tray(&owner);
    // Active first, so each setHint sends a modify call whose tip field can be inspected.
    tray.setActive(true);
    // 40 two-byte characters are 80 bytes; the hint keeps 31 of them, 62 bytes.
    tray.setHint(repeated(QStringLiteral("便"), 40));
    QCOMPARE(tray.hint(), repeated(QStringLiteral("便"), 31));
    const auto &call = shell.calls.last();
    QCOMPARE(call.message, NIM_MODIFY);
    QCOMPARE(call.tip, tipOf(repeated(QStringLiteral("便"), 31)));
    // The field is 64 bytes whatever the tip: here 62 bytes of text followed by two zeros.
    QCOMPARE(call.tipField.size(), 64);
    QVERIFY(call.tipField.endsWith(QByteArray(2, '\0')));

    // 64 one-byte characters are cut to 63, so the field's last byte, at index 63, is the only
    // zero left.
    tray.setHint(repeated(QStringLiteral("y"), 64));
    QCOMPARE(shell.calls.last().tip, QByteArray(63, 'y'));
    QCOMPARE(shell.calls.last().tipField.at(63), '\0');
    // A shorter tip leaves nothing of the longer one behind it.
    tray.setHint(QStringLiteral("ab"));
    QCOMPARE(shell.calls.last().tipField, QByteArray("ab") + QByteArray(62, '\0'));
}

// ---- What reaches the notification area ----

void TestSysTray::recordAfterConstruction()
{
    QWidget owner;
    ShellRecorder shell;
    TSysTray tray(&owner);
    // Constructing the tray alone sends nothing to the notification area.
    QVERIFY(shell.calls.isEmpty());
    QCOMPARE(tray.parent(), &owner);
    // A top-level widget owner counts as the form, so OwnerHandle points at it; a child widget or
    // a plain object gives null.
    QCOMPARE(tray.OwnerHandle, &owner);
    QVERIFY(!tray.active());
    QVERIFY(!tray.showDesigning());
    QVERIFY(tray.icon().isNull());
    QCOMPARE(tray.hint(), QStringLiteral("SysTray Component."));
    QCOMPARE(tray.popupMenu(), nullptr);
    // By default only a right press pops the menu up, and the menu is right-aligned.
    QCOMPARE(tray.popupMode(), TPopupMode{pmRightClick});
    QCOMPARE(tray.popupAlign(), paRight);
    QVERIFY(!tray.OnIconMouseDown && !tray.OnIconDoubleClick);

    const NotifyIconData &data = tray.data();
    QCOMPARE(data.cbSize, 88u);
    // The record names the tray's own window, not the owner, as the one the icon belongs to.
    QVERIFY(data.hWnd);
    QCOMPARE(data.hWnd, tray.WindowHandle);
    QCOMPARE(data.uID, 0u);
    QCOMPARE(data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    QCOMPARE(data.uCallbackMessage, 0x401u);
    QVERIFY(data.hIcon.isNull());
    // The default hint is already in the record before anything is added.
    QCOMPARE(data.tip(), QByteArray("SysTray Component."));
}

void TestSysTray::activeAddsAndRemovesOnce()
{
    QWidget owner;
    ShellRecorder shell;
    TSysTray tray(&owner);
    // Turning off a tray that was never on sends nothing.
    tray.setActive(false);
    QVERIFY(shell.calls.isEmpty());
    tray.setActive(true);
    // A second true adds nothing more: one add in all.
    tray.setActive(true);
    QCOMPARE(shell.calls.size(), 1);
    QCOMPARE(shell.calls[0].message, NIM_ADD);
    QCOMPARE(shell.calls[0].window, tray.WindowHandle);
    QCOMPARE(shell.calls[0].id, 0u);
    QCOMPARE(shell.calls[0].flags, 7u);
    QCOMPARE(shell.calls[0].callbackMessage, 0x401u);
    tray.setActive(false);
    // Likewise the second false sends no second delete.
    tray.setActive(false);
    QCOMPARE(shell.calls.size(), 2);
    QCOMPARE(shell.calls[1].message, NIM_DELETE);
    QCOMPARE(shell.calls[1].window, tray.WindowHandle);
    QCOMPARE(shell.calls[1].id, 0u);
    QVERIFY(!tray.active());
}

void TestSysTray::iconAndHintWhileInactiveWaitForAdd()
{
    QWidget owner;
    ShellRecorder shell;
    TSysTray tray(&owner);
    // The resource must load, or the cacheKey comparisons below would compare two empty icons.
    const QIcon picture(QStringLiteral(":/app/pinlet.xpm"));
    QVERIFY(!picture.isNull());
    tray.setIcon(picture);
    tray.setHint(QStringLiteral("便条 Notes"));
    // While inactive, icon and hint changes reach no shell call.
    QVERIFY(shell.calls.isEmpty());
    // The record is filled all the same.
    QCOMPARE(tray.data().hIcon.cacheKey(), picture.cacheKey());
    QCOMPARE(tray.data().tip(), tipOf(QStringLiteral("便条 Notes")));

    tray.setActive(true);
    QCOMPARE(shell.calls.size(), 1);
    QCOMPARE(shell.calls[0].message, NIM_ADD);
    // The add carries what was set before it; cacheKey matches only when the icon data is the
    // same.
    QCOMPARE(shell.calls[0].icon.cacheKey(), picture.cacheKey());
    QCOMPARE(shell.calls[0].tip, tipOf(QStringLiteral("便条 Notes")));

    // While active, each assignment changes the icon in place.
    tray.setIcon(QIcon());
    tray.setHint(QStringLiteral("x"));
    // Two modify calls, one for each assignment, the empty icon included.
    QCOMPARE(shell.calls.size(), 3);
    QCOMPARE(shell.calls[1].message, NIM_MODIFY);
    QVERIFY(shell.calls[1].icon.isNull());
    QCOMPARE(shell.calls[2].message, NIM_MODIFY);
    QCOMPARE(shell.calls[2].tip, QByteArray("x"));
}

void TestSysTray::showDesigningDoesNothingAtRunTime()
{
    QWidget owner;
    ShellRecorder shell;
    TSysTray tray(&owner);
    // The flag never reads back true at run time, whether before or after activation.
    tray.setShowDesigning(true);
    QVERIFY(!tray.showDesigning());
    QVERIFY(shell.calls.isEmpty());
    tray.setActive(true);
    tray.setShowDesigning(true);
    tray.setShowDesigning(false);
    QVERIFY(!tray.showDesigning());
    // Only the add made by setActive reached the shell.
    QCOMPARE(shell.calls.size(), 1);
}

// The values the main window's layout stores, applied in their order.
void TestSysTray::startUpOfTheMainWindow()
{
    QWidget mainWindow;
    QMenu trayMenu;
    ShellRecorder shell;
    QIcon appIcon;
    appIcon.addFile(QStringLiteral(":/app/pinlet.xpm"));
    appIcon.addFile(QStringLiteral(":/app/pinlet32.xpm"));
    QVERIFY(!appIcon.isNull());
    QCOMPARE(appIcon.availableSizes().size(), 2);

    // Parented to mainWindow and never deleted here: it goes with mainWindow at the end of the
    // scope.
    auto *tray = new TSysTray(&mainWindow);
    // Active comes first in this order, so the add carries the default hint and no icon yet.
    tray->setActive(true);
    QCOMPARE(shell.calls.size(), 1);
    tray->setShowDesigning(true);
    // readIcon stores the icon without a shell call (still one call); the next setHint's modify
    // carries both the icon and the hint.
    tray->readIcon(appIcon);
    QCOMPARE(shell.calls.size(), 1);
    tray->setHint(QStringLiteral("Pinlet Notes"));
    // Menu, mode, alignment and events send nothing, so the total stays at two calls.
    tray->setPopupMenu(&trayMenu);
    tray->setPopupMode({pmRightClick});
    tray->setPopupAlign(paRight);
    tray->OnIconDoubleClick = [](QObject *, TMouseButton, int, int) {};
    tray->OnIconMouseDown = [](QObject *, TMouseButton, int, int) {};

    QCOMPARE(shell.calls.size(), 2);
    QCOMPARE(shell.calls[0].message, NIM_ADD);
    QVERIFY(shell.calls[0].icon.isNull());
    QCOMPARE(shell.calls[0].tip, QByteArray("SysTray Component."));
    QCOMPARE(shell.calls[1].message, NIM_MODIFY);
    QCOMPARE(shell.calls[1].icon.cacheKey(), appIcon.cacheKey());
    QCOMPARE(shell.calls[1].tip, QByteArray("Pinlet Notes"));
    // Both calls name the same window, so the modify reaches the icon that was added.
    QCOMPARE(shell.calls[1].window, shell.calls[0].window);
    QCOMPARE(tray->OwnerHandle, &mainWindow);
}

void TestSysTray::destructionRemovesWhatWasAdded()
{
    {
        // Destroyed with its owner, after an add and a change: one removal of that icon.
        auto *owner = new QWidget;
        ShellRecorder shell;
        // The tray is the owner's child, so deleting the owner deletes it too.
        auto *tray = new TSysTray(owner);
        tray->setActive(true);
        tray->setHint(QStringLiteral("Pinlet Notes"));
        // The QPointer turns null when the tray is destroyed, showing that it went with its owner.
        QPointer<TSysTray> alive(tray);
        delete owner;
        QVERIFY(!alive);
        // Add, modify, then delete: three calls.
        QCOMPARE(shell.calls.size(), 3);
        QCOMPARE(shell.calls[2].message, NIM_DELETE);
        QCOMPARE(shell.calls[2].window, shell.calls[0].window);
        QCOMPARE(shell.calls[2].id, shell.calls[0].id);
    }
    {
        // Never added, or already removed: nothing to remove.
        QWidget owner;
        ShellRecorder shell;
        // A tray that was never active goes silently, and one that was added and removed sends
        // nothing at destruction: two calls in all.
        delete new TSysTray(&owner);
        auto *tray = new TSysTray(&owner);
        tray->setActive(true);
        tray->setActive(false);
        delete tray;
        QCOMPARE(shell.calls.size(), 2);
    }
    {
        // A refused add still counts as added: the removal is tried, its failure goes unnoticed.
        QWidget owner;
        ShellRecorder shell;
        // With answer false, every recorded call reports failure, yet the tray still counts itself
        // active afterwards.
        shell.answer = false;
        auto *tray = new TSysTray(&owner);
        tray->setActive(true);
        QVERIFY(tray->active());
        delete tray;
        QCOMPARE(shell.calls.size(), 2);
        QCOMPARE(shell.calls[1].message, NIM_DELETE);
    }
}

void TestSysTray::ownerThatIsNoFormHasNoOwnerHandle()
{
    QWidget form;
    // A widget that has a parent is not a top-level form, and a plain QObject is no widget at all;
    // both give null.
    auto *child = new QWidget(&form);
    QObject plain;
    ShellRecorder shell;
    TSysTray onChild(child);
    TSysTray onPlain(&plain);
    QCOMPARE(onChild.OwnerHandle, nullptr);
    QCOMPARE(onPlain.OwnerHandle, nullptr);
}

// ---- Clicks over the icon ----

void TestSysTray::dispatch_data()
{
    QTest::addColumn<qintptr>("mouse");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");

    // Right-click only, the mode the main window stores.
    const int right = pmRightClick;
    const int all = pmLeftClick | pmRightClick | pmLeftDblClick | pmRightDblClick;
    const QString fg = QStringLiteral("foreground"), popup = QStringLiteral("popup");
    // Every expected position is the Clicks starting cursor, even after the popup hook has moved
    // it.
    const QString downLeft = QStringLiteral("down left 500,300"), downRight = QStringLiteral("down right 500,300");
    const QString dblLeft = QStringLiteral("double left 500,300"), dblRight = QStringLiteral("double right 500,300");

    // The main window's mode: only a right press pops the menu up.
    QTest::newRow("left press") << WM_LBUTTONDOWN << right << QStringList{fg, downLeft};
    // With a menu popped up, the order is foreground, popup, foreground again, then the event.
    QTest::newRow("right press") << WM_RBUTTONDOWN << right << QStringList{fg, popup, fg, downRight};
    QTest::newRow("left double") << WM_LBUTTONDBLCLK << right << QStringList{fg, dblLeft};
    QTest::newRow("right double") << WM_RBUTTONDBLCLK << right << QStringList{fg, dblRight};
    // Every member pops its own click up.
    QTest::newRow("left press, all") << WM_LBUTTONDOWN << all << QStringList{fg, popup, fg, downLeft};
    QTest::newRow("left double, all") << WM_LBUTTONDBLCLK << all << QStringList{fg, popup, fg, dblLeft};
    QTest::newRow("right double, all") << WM_RBUTTONDBLCLK << all << QStringList{fg, popup, fg, dblRight};
    // Mode 0 pops nothing, not even on a right press.
    QTest::newRow("right press, none") << WM_RBUTTONDOWN << 0 << QStringList{fg, downRight};
    // Releases, moves and the middle button raise nothing.
    for (const qintptr other : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN, qintptr(0x208), qintptr(0)})
        QTest::addRow("other 0x%llx", qulonglong(other)) << other << all << QStringList{};
}

void TestSysTray::dispatch()
{
    QFETCH(qintptr, mouse);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);

    Clicks clicks;
    clicks.tray->setPopupMenu(&clicks.menu);
    // TPopupMode(mode) rebuilds the flag set from the int column.
    clicks.tray->setPopupMode(TPopupMode(mode));
    // Arguments are the tray message, icon id 0 and the mouse value; the procedure returns 0 in
    // every row.
    QCOMPARE(clicks.tray->TrayWndProc(TSysTray::TrayMessage, 0, mouse), qintptr(0));
    QCOMPARE(clicks.log, expected);
    if (expected.contains(QStringLiteral("popup"))) {
        // Right-aligned: the menu's right edge at the cursor.
        QCOMPARE(clicks.popupMenu, &clicks.menu);
        // x is 500 minus the menu's width, and y stays at the cursor's 300.
        QCOMPARE(clicks.popupPoint, QPoint(500 - clicks.menu.sizeHint().width(), 300));
    }
    // Each row that logs anything also raises an event, and that event's sender must be the tray.
    if (!expected.isEmpty())
        QCOMPARE(clicks.sender, clicks.tray);
}

void TestSysTray::otherIconsAreDropped()
{
    Clicks clicks;
    clicks.tray->setPopupMenu(&clicks.menu);
    clicks.tray->setPopupMode(pmLeftClick | pmRightClick | pmLeftDblClick | pmRightDblClick);
    // Only id 0 belongs to this tray; ids 1, 7 and the largest value are all ignored, even with
    // every popup mode set.
    for (const quintptr id : {quintptr(1), quintptr(7), ~quintptr(0)})
        for (const qintptr mouse : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MOUSEMOVE})
            QCOMPARE(clicks.tray->TrayWndProc(TSysTray::TrayMessage, id, mouse), qintptr(0));
    QVERIFY(clicks.log.isEmpty());
}

void TestSysTray::noMenuOrNoEventSkipsThatStep()
{
    {
        Clicks clicks; // right press with no menu: only the event, with its one foreground request
        clicks.tray->TrayWndProc(TSysTray::TrayMessage, 0, WM_RBUTTONDOWN);
        QCOMPARE(clicks.log, (QStringList{"foreground", "down right 500,300"}));
    }
    {
        Clicks clicks; // no events: only the menu
        clicks.tray->setPopupMenu(&clicks.menu);
        // Removes the events that Clicks installs.
        clicks.tray->OnIconMouseDown = nullptr;
        clicks.tray->OnIconDoubleClick = nullptr;
        clicks.tray->TrayWndProc(TSysTray::TrayMessage, 0, WM_RBUTTONDOWN);
        clicks.tray->TrayWndProc(TSysTray::TrayMessage, 0, WM_LBUTTONDBLCLK);
        // The second foreground request comes only before an event: the right press logs
        // foreground and popup, and the left double-click, which pops nothing in this mode, logs
        // nothing.
        QCOMPARE(clicks.log, (QStringList{"foreground", "popup"}));
    }
    {
        Clicks clicks; // left-aligned: the menu's left edge at the cursor
        clicks.tray->setPopupMenu(&clicks.menu);
        clicks.tray->setPopupAlign(paLeft);
        clicks.tray->TrayWndProc(TSysTray::TrayMessage, 0, WM_RBUTTONDOWN);
        // Left alignment leaves the point at the cursor itself.
        QCOMPARE(clicks.popupPoint, QPoint(500, 300));
    }
}

void TestSysTray::postedClickRunsFromTheEventLoop()
{
    Clicks clicks;
    clicks.tray->setPopupMenu(&clicks.menu);
    // Posting only queues the message, so nothing has happened yet.
    clicks.tray->WindowHandle->postMessage(TSysTray::TrayMessage, 0, WM_RBUTTONDOWN);
    QVERIFY(clicks.log.isEmpty());
    // QTRY_COMPARE runs the event loop until the four entries (foreground, popup, foreground,
    // event) arrive or the wait times out.
    QTRY_COMPARE(clicks.log.size(), 4);
    QCOMPARE(clicks.log.last(), QStringLiteral("down right 500,300"));
}

void TestSysTray::exceptionInEventReachesErrorBox()
{
    QStringList errors;
    // The hook collects the error box text instead of showing a box; it is cleared again at the
    // end.
    Application::setErrorBoxHook([&](const QString &text) { errors << text; });
    Clicks clicks;
    clicks.tray->OnIconDoubleClick = [](QObject *, TMouseButton, int, int) {
        throw EInOutError(QStringLiteral("磁盘已满"));
    };
    // Posted, so the throw happens inside the event loop, where it is caught and reported.
    clicks.tray->WindowHandle->postMessage(TSysTray::TrayMessage, 0, WM_LBUTTONDBLCLK);
    // The box shows the exception's message with a period added.
    QTRY_COMPARE(errors, QStringList{QStringLiteral("磁盘已满.")});
    Application::setErrorBoxHook({});
}

// ---- Qt's tray reports ----

void TestSysTray::activationMessages_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("afterPress");
    QTest::addColumn<QVector<qintptr>>("expected");

    // Trigger becomes a left press, Context a right press, MiddleClick a middle press; Unknown
    // becomes nothing.
    QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << false << QVector<qintptr>{WM_LBUTTONDOWN};
    QTest::newRow("right press") << int(QSystemTrayIcon::Context) << false << QVector<qintptr>{WM_RBUTTONDOWN};
    // afterPress true: a Trigger already delivered the press, so only the double-click follows.
    QTest::newRow("double after its first press")
        << int(QSystemTrayIcon::DoubleClick) << true << QVector<qintptr>{WM_LBUTTONDBLCLK};
    // afterPress false: the left press is sent first, so the events still see a press before the
    // double-click.
    QTest::newRow("double alone brings its press")
        << int(QSystemTrayIcon::DoubleClick) << false << QVector<qintptr>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    QTest::newRow("middle") << int(QSystemTrayIcon::MiddleClick) << false << QVector<qintptr>{WM_MBUTTONDOWN};
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << true << QVector<qintptr>{};
}

void TestSysTray::activationMessages()
{
    QFETCH(int, reason);
    QFETCH(bool, afterPress);
    QFETCH(QVector<qintptr>, expected);
    QCOMPARE(notifyicon::activationMessages(QSystemTrayIcon::ActivationReason(reason), afterPress), expected);
}

void TestSysTray::realShellKnowsIconsByWindowAndId()
{
    // The window owns the icons that shellNotifyIcon creates, as QSystemTrayIcon children.
    MessageWindow window(nullptr);
    NotifyIconData data;
    data.hWnd = &window;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = 0x401;
    // Modify and delete both fail before any add.
    QVERIFY(!shellNotifyIcon(NIM_MODIFY, data));
    QVERIFY(!shellNotifyIcon(NIM_DELETE, data));
    QVERIFY(shellNotifyIcon(NIM_ADD, data));
    // A second add for the same window and id fails.
    QVERIFY(!shellNotifyIcon(NIM_ADD, data));
    // The tip is a plain character field in the record, copied into the tooltip by the next
    // modify.
    std::strcpy(data.szTip, "Pinlet Notes");
    QVERIFY(shellNotifyIcon(NIM_MODIFY, data));
    auto *icon = window.findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    QCOMPARE(icon->toolTip(), QStringLiteral("Pinlet Notes"));
    QVERIFY(!icon->icon().isNull()); // an empty picture holds the icon's place
    // The same window with id 1 is another icon, so the delete fails and icon 0 stays.
    data.uID = 1;
    QVERIFY(!shellNotifyIcon(NIM_DELETE, data));
    data.uID = 0;
    // Deleting id 0 removes the child icon itself.
    QVERIFY(shellNotifyIcon(NIM_DELETE, data));
    QVERIFY(!window.findChild<QSystemTrayIcon *>());
    QVERIFY(!shellNotifyIcon(NIM_DELETE, data));
    // An add that names no window fails.
    data.hWnd = nullptr;
    QVERIFY(!shellNotifyIcon(NIM_ADD, data));
}

void TestSysTray::trayActivationsReachTheWindowProcedure()
{
    Clicks clicks;
    clicks.tray->setPopupMenu(&clicks.menu);
    // Clearing the hook sends calls to shellNotifyIcon, which creates a QSystemTrayIcon under the
    // tray's window.
    setShellHook({}); // the real notification area
    clicks.tray->setActive(true);
    auto *icon = clicks.tray->WindowHandle->findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    // This notification area draws no icon menus itself (it is no StatusNotifier host): Qt is not
    // given the menu, or it would pop it up on a right click beside the component's own.
    QVERIFY(!icon->contextMenu());
    // Setting the menu again while active still hands nothing to Qt.
    clicks.tray->setPopupMenu(&clicks.menu);
    QVERIFY(!icon->contextMenu());

    // A left double-click: Qt reports the first press, then the double-click in place of the second.
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::Context);
    // Activations reach the window procedure through the event loop; three clicks give eight
    // entries.
    QTRY_COMPARE(clicks.log.size(), 8);
    QCOMPARE(clicks.log, (QStringList{"foreground", "down left 500,300", "foreground", "double left 500,300",
                                      "foreground", "popup", "foreground", "down right 500,300"}));

    // A double-click without its press (a tray that reports only the double-click) brings the press.
    clicks.log.clear();
    // A new cursor position, so the entries show where this click was made.
    clicks.cursor = QPoint(20, 30);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    QTRY_COMPARE(clicks.log.size(), 4);
    QCOMPARE(clicks.log, (QStringList{"foreground", "down left 20,30", "foreground", "double left 20,30"}));

    // Removing the icon takes it out of the notification area.
    clicks.tray->setActive(false);
    QVERIFY(!clicks.tray->WindowHandle->findChild<QSystemTrayIcon *>());
}

QTEST_MAIN(TestSysTray)
#include "test_systray.moc"
