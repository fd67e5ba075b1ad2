// Start-up: the application object as the program builds it; the main window: its layout, the tray
// menu table, the start-with-session mark, and the exit path when a save fails.
#include "support/testprogram.h"

#include "media/play.h"
#include "media/rec.h"
#include "platform/applicationstart.h"
#include "platform/autorun.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Every test uses one temporary config home and runs inside the application object that main
// builds.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    // Set before any test, so the start-with-session entries the tests write stay in the temporary
    // folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

    // The program's own start-up loads Qt's Chinese translations: standard buttons speak the
    // program's language whatever the locale (the tests run in C.UTF-8).
    void startUpGivesStandardButtonsInChinese()
    {
        // No TestProgram is started here; the Chinese captions come only from the start-up run in
        // main.
        QMessageBox box(QMessageBox::Question, Application::Title, QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void mainWindowAndLongLivedWindows()
    {
        TestProgram program;
        program.start();
        // The main window opens frameless at this fixed geometry.
        QCOMPARE(FormMain->geometry(), QRect(737, 127, 198, 51));
        QCOMPARE(FormMain->windowTitle(), QStringLiteral("Pinlet Notes"));
        QVERIFY(FormMain->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(FormRec && !FormRec->isVisible());
        QVERIFY(FormPlay && !FormPlay->isVisible());
        QCOMPARE(FormMain->AppPath, program.folder());
        QCOMPARE(FormMain->LastSaveMinute, 100);
        // Placement starts at 10, 20 and steps 70 each way, with colour 1 and no current note.
        QCOMPARE(QList<int>({FormMain->NextLeft, FormMain->NextTop, FormMain->StepLeft, FormMain->StepTop,
                             FormMain->ColorIndex, FormMain->CurrentNote}),
                 QList<int>({10, 20, 70, 70, 1, 0}));
        QCOMPARE(FormMain->NoteColors[2][0], 0x00FF56FF);
        QCOMPARE(FormMain->NoteColors[3][1], 0x00F8F8B1);
    }

    void trayMenuTable()
    {
        TestProgram program;
        program.start();
        // Top level, in order: (name, caption, visible, enabled).
        QStringList top;
        for (QAction *item : FormMain->TrayMenu->actions())
            top << QStringLiteral("%1|%2|%3|%4")
                       .arg(item->objectName(), item->text())
                       .arg(item->isVisible())
                       .arg(itemEnabled(item));
        QCOMPARE(top, QStringList({
                          "menuNewNote|创建新便条(&C)|1|1",
                          "menuUndeleteLastNote|撤销删除上一便条(&U)|1|0",
                          "menuShowNotes|显示便条|1|0",
                          "menuHidenotes|隐藏便条|1|0",
                          "menuArrangeVisibleNotes|排列可见便条|1|0",
                          "menuFindNote|查找便条(&F)...|0|0",
                          "separatorBeforeSettings||1|1",
                          "MenuGeneralSettings|常规设置(&G)...|1|1",
                          "MenuBackupRestore|备份/恢复|0|1",
                          "separatorBeforeHelp||1|1",
                          "menuHelp|帮助(&H)|1|1",
                          "menuTellFriend|告诉好友(&T)|1|1",
                          "menuAutoRun|随 Windows 一起启动|1|1",
                          "menuAbout|关于 Pinlet Notes(&A)|1|1",
                          "separatorBeforeStopPlaying||1|1",
                          "menuStopPlaying|停止再次播放|0|1",
                          "menuExit|退出 Pinlet Notes(&X)|1|1",
                      }));
        QStringList shown;
        for (QAction *item : FormMain->menuShowNotes->menu()->actions())
            shown << item->objectName() + (item->isVisible() ? "" : "(hidden)");
        QCOMPARE(shown, QStringList({"menuShowAllNotes", "separatorAfterAllNotes", "menuBringNotesToFront",
                                     "menuParkNotes(hidden)", "menuAlarmednote", "menuAllHiddenNotes"}));
        QCOMPARE(FormMain->menuHidenotes->menu()->actions(),
                 QList<QAction *>({FormMain->menuHideAllNotes, FormMain->menuHideAlarmedNotes}));
        QCOMPARE(FormMain->menuArrangeVisibleNotes->menu()->actions(),
                 QList<QAction *>({FormMain->menuCascade, FormMain->menuTile}));
        // Pictures on every top-level item but the separators and the start-with-session item.
        for (QAction *item : FormMain->TrayMenu->actions())
            if (!item->isSeparator())
                QCOMPARE(item->icon().pixmap(16, 16).isNull(), item == FormMain->menuAutoRun);
        QVERIFY(FormMain->menuAutoRun->isCheckable());
    }

    void startWithSessionMark_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("checked");
        // Without an entry file the item starts unchecked.
        QTest::newRow("no entry") << QString() << false;
        QTest::newRow("command") << "[Desktop Entry]\nType=Application\nExec=/opt/pinlet/pinlex\n" << true;
        // An entry with Hidden=true counts as switched off despite its command.
        QTest::newRow("switched off") << "[Desktop Entry]\nExec=/opt/pinlet/pinlex\nHidden=true\n" << false;
        // An entry whose Exec is empty also leaves the item unchecked.
        QTest::newRow("empty command") << "[Desktop Entry]\nExec=\n" << false;
    }
    void startWithSessionMark()
    {
        QFETCH(QString, entry);
        QFETCH(bool, checked);
        // Removing first keeps one row's entry from reaching the next.
        QFile::remove(autorun::entryPath());
        if (!entry.isEmpty()) {
            QDir().mkpath(QFileInfo(autorun::entryPath()).absolutePath());
            QFile file(autorun::entryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.toUtf8());
        }
        TestProgram program;
        program.start();
        QCOMPARE(FormMain->menuAutoRun->isChecked(), checked);
    }

    void exitWithFailingSaveKeepsRunning()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->show();
        // Without the note folder, saving note 1 has to fail.
        QDir(program.path("note")).removeRecursively();
        // The exit command: the save fails, the error shows, nothing closes and the program goes on.
        QCOMPARE(runInEventLoop([] { FormMain->menuExit->trigger(); }), StillRunning);
        // Exactly one message, naming the note that could not be saved.
        QCOMPARE(program.errors, QStringList({QStringLiteral("note/1.txt: 无效文件名.")}));
        QVERIFY(FormMain->isVisible());
        // The settings were saved all the same.
        QVERIFY(QFileInfo::exists(program.path("settings.ini")));
        // Closing the window another way: the close is refused.
        bool closed = true;
        QCOMPARE(runInEventLoop([&closed] { closed = FormMain->close(); }), StillRunning);
        QVERIFY(!closed);
        // The refused close reports the failure a second time.
        QCOMPARE(program.errors.size(), 2);
        // Note 1 is still in use after both failed attempts.
        QVERIFY(FormMain->NoteUsed[1]);
    }

    void exitSavesNotesThenSettings()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->show();
        // The exit command ends the program's event loop, once everything is saved.
        QCOMPARE(runInEventLoop([] { FormMain->menuExit->trigger(); }), 0);
        QVERIFY(program.errors.isEmpty());
        QVERIFY(!FormMain->isVisible());
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
        QVERIFY(QFileInfo::exists(program.path("settings.ini")));
    }
};

// The tests run in the application object that the program's own start-up builds.
int main(int argc, char **argv)
{
    // startApplication builds the application and loads its translations before any test runs; the
    // unique_ptr keeps it alive through qExec.
    const std::unique_ptr<Application> app = platform::startApplication(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
