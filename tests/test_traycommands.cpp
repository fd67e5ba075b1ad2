// The tray's help, start-with-the-session, tell-a-friend and About commands, run as the user runs them:
// by their menu items, with the error box of the program.
#include "support/mediafixtures.h"
#include "support/testprogram.h"

#include "desktop/HTMLHelp_Decl.h"
#include "desktop/about.h"
#include "desktop/productinfo.h"
#include "media/play.h"
#include "platform/autorun.h"
#include "platform/dialogs.h"
#include "platform/filtergraph.h"
#include "platform/htmlhelp.h"
#include "platform/shell.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#ifndef PINLET_HELP_CHM
#error "the build passes the path of the help file it compiles"
#endif

// Each test points XDG_CONFIG_HOME into config, so autostart entries never touch the user's real
// configuration.
class TestTrayCommands : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    // Deleting the autostart folder makes every test start with the mark off; the help binding and
    // library name are reset so no test inherits a loaded or failed engine.
    void init()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QDir(config.path() + QStringLiteral("/autostart")).removeRecursively();
        htmlhelpbinding::reset();
        htmlhelp::setLibraryName(QString());
    }
    // The hooks capture test locals by reference, so they are cleared before those locals go out
    // of scope.
    void cleanup()
    {
        htmlhelp::setLibraryName(QString());
        shell::setOpenLinkHook({});
        dialogs::setExecuteHook({});
    }

    // The library name names no real engine. Both triggers give the same two-line message, so the
    // failure is reported again on every try, and the program keeps working afterwards.
    void helpWithoutTheEngineShowsTheTwoLinesTwice()
    {
        TestProgram program;
        program.start();
        htmlhelp::setLibraryName(QStringLiteral("libpinlet-no-such-help-engine.so"));
        FormMain->menuHelp->trigger();
        FormMain->menuHelp->trigger();
        const QString text = QStringLiteral("未安装 HHCtrl.OCX！\r HTMLHELP 无法显示！");
        QCOMPARE(program.errors, QStringList({text, text}));
        // The program goes on.
        FormMain->menuNewNote->trigger();
        QVERIFY(FormMain->NoteUsed[1]);
    }

    // Help with no help.chm present still opens a window, which names the expected path. Once the
    // file is copied, the next trigger reuses that window and loads the file's title, and stopping
    // the program closes the window.
    void helpOpensTheIndexOfTheProgramFoldersHelpFile()
    {
        TestProgram program;
        program.start();
        // Without help.chm the window names the file it was given.
        FormMain->menuHelp->trigger();
        QTextBrowser *browser = htmlhelp::helpWindow();
        QVERIFY(browser);
        QVERIFY(browser->toPlainText().contains(program.path(QStringLiteral("help.chm"))));
        QVERIFY(QFile::copy(QStringLiteral(PINLET_HELP_CHM), program.path(QStringLiteral("help.chm"))));
        FormMain->menuHelp->trigger();
        QCOMPARE(htmlhelp::helpWindow(), browser);
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
        QVERIFY(program.errors.isEmpty());
        // The window goes with the main window.
        program.stop();
        QVERIFY(!htmlhelp::helpWindow());
    }

    // Three programs run in turn over one configuration folder. Turning the mark on writes an
    // entry that the next start reads as checked. Turning it off keeps the entry but empties Exec
    // and adds Hidden=true, which the third start reads as unchecked.
    void startWithSessionOnAndOffAcrossRestarts()
    {
        {
            TestProgram program;
            program.start();
            QVERIFY(!FormMain->menuAutoRun->isChecked());
            FormMain->menuAutoRun->trigger();
            QVERIFY(FormMain->menuAutoRun->isChecked());
            QCOMPARE(autostartEntryText(),
                     QStringLiteral("[Desktop Entry]\nType=Application\nName=Pinlet Notes\nExec=") +
                         autorun::execLine(QCoreApplication::applicationFilePath()) + QStringLiteral("\n"));
        }
        {
            TestProgram program;
            program.start();
            QVERIFY(FormMain->menuAutoRun->isChecked());
            FormMain->menuAutoRun->trigger();
            QVERIFY(!FormMain->menuAutoRun->isChecked());
            QVERIFY(autostartEntryText().endsWith(QStringLiteral("\nExec=\nHidden=true\n")));
            QVERIFY(program.errors.isEmpty());
        }
        TestProgram program;
        program.start();
        QVERIFY(!FormMain->menuAutoRun->isChecked());
    }

    // With XDG_CONFIG_HOME pointing at a plain file, no autostart folder can be made. The mark
    // still turns on, with no entry written and no error shown, and after a restart it reads as
    // off.
    void folderThatCannotBeCreatedStillTurnsTheMarkOver()
    {
        const QString file = config.path() + QStringLiteral("/not-a-folder");
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CONFIG_HOME", file.toLocal8Bit());
        {
            TestProgram program;
            program.start();
            FormMain->menuAutoRun->trigger();
            QVERIFY(FormMain->menuAutoRun->isChecked());
            QVERIFY(!QFileInfo::exists(autorun::entryPath()));
            QVERIFY(program.errors.isEmpty());
        }
        // After a restart the mark is gone again.
        TestProgram program;
        program.start();
        QVERIFY(!FormMain->menuAutoRun->isChecked());
    }

    // A folder is put at the entry's own path, so writing the entry fails with the message below
    // and the menu item stays unchecked.
    void entryThatCannotBeWrittenShowsTheErrorAndKeepsTheMark()
    {
        QVERIFY(QDir().mkpath(autorun::entryPath()));
        TestProgram program;
        program.start();
        FormMain->menuAutoRun->trigger();
        QCOMPARE(program.errors, QStringList({QStringLiteral("设置 'Pinlet Notes' 数据失败.")}));
        QVERIFY(!FormMain->menuAutoRun->isChecked());
    }

    // The hook records the link and returns false, and no error is shown for that. The link is a
    // mailto with a fixed subject and a body that ends with the product page address and holds two
    // encoded line breaks.
    void tellFriendHandsTheMailToTheShell()
    {
        TestProgram program;
        program.start();
        QStringList links;
        shell::setOpenLinkHook([&](const QString &link) {
            links << link;
            return false; // no mail program: nothing is reported
        });
        FormMain->menuTellFriend->trigger();
        QCOMPARE(links, QStringList({tellFriendLink()}));
        QVERIFY(links.first().startsWith(QStringLiteral("mailto:?subject=Pinlet%20Notes%20software&body=")));
        QVERIFY(links.first().endsWith(QString::fromLatin1(ProductPageAddress)));
        QCOMPARE(links.first().count(QStringLiteral("%0a")), 2);
        QVERIFY(program.errors.isEmpty());
    }

    // A sound that ends while the tray menu is open: the open menu keeps its size and place, and the
    // stop item follows the playback at the next opening.
    void stopItemWaitsForTheOpenMenuToClose()
    {
        TestProgram program;
        program.start();
        QTemporaryDir media;
        FormPlay->StartPlayback(mediafixtures::shortWav(media.path()), false, false);
        QVERIFY(FormPlay->FilterGraph->active());
        QVERIFY(FormMain->menuStopPlaying->isVisible());

        QMenu *menu = FormMain->TrayMenu;
        menu->popup(QPoint(400, 300));
        QTRY_VERIFY(menu->isVisible());
        const QRect open = menu->geometry();
        QTRY_VERIFY_WITH_TIMEOUT(!FormPlay->FilterGraph->active(), 15000);
        // The sound's end neither moves nor resizes the open menu, and the stop item stays in it.
        QCOMPARE(menu->geometry(), open);
        QVERIFY(FormMain->menuStopPlaying->isVisible());

        menu->hide();
        // Only after the menu closes does the stop item go, so the next opening is shorter than
        // the first.
        QTRY_VERIFY(!FormMain->menuStopPlaying->isVisible());
        menu->popup(QPoint(400, 300));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->height() < open.height());
        menu->hide();
        QVERIFY(program.errors.isEmpty());
    }

    // The hook returns without running the dialog. Each trigger hands it an About box whose parent
    // is the main window, and afterwards both pointers are null and no About box remains among the
    // main window's children.
    void aboutShowsAFreshBoxOwnedByTheMainWindow()
    {
        TestProgram program;
        program.start();
        QList<QPointer<TFormAbout>> shown;
        QList<QWidget *> owners;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            auto *box = qobject_cast<TFormAbout *>(dialog);
            shown << box;
            owners << (box ? box->parentWidget() : nullptr);
            return false;
        });
        FormMain->menuAbout->trigger();
        FormMain->menuAbout->trigger();
        QCOMPARE(owners, QList<QWidget *>({FormMain, FormMain}));
        QVERIFY(shown[0].isNull() && shown[1].isNull());
        QVERIFY(FormMain->findChildren<TFormAbout *>().isEmpty());
        QVERIFY(program.errors.isEmpty());
    }
};

QTEST_MAIN(TestTrayCommands)
#include "test_traycommands.moc"
