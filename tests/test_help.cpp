// The help entry: loading the engine on first use, its two failures and how the error box shows them,
// initialising once, and the help window reading topics, links and style sheets out of help.chm.
#include "desktop/HTMLHelp_Decl.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/htmlhelp.h"
#include "platform/shell.h"
#include "support/mediafixtures.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#ifndef PINLET_HELP_CHM
#error "the build passes the path of the help file it compiles"
#endif

namespace {

const QString NotInstalled = QStringLiteral("未安装 HHCtrl.OCX！\r HTMLHELP 无法显示！");
const QString NotUsable = QStringLiteral("无法加载 HTMLHELP 功能！");
const QString MissingLibrary = QStringLiteral("libpinlet-no-such-help-engine.so");
// Loads everywhere and has none of the engine's entry points.
const QString LibraryWithoutEntry = QStringLiteral("libc.so.6");

const QString HelpFile = QStringLiteral(PINLET_HELP_CHM);

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

    QStringList errors;

    // Calls the help entry as the tray's help command does, with its error box.
    QWidget *help(const QString &file, quint32 command = HH_DISPLAY_TOPIC)
    {
        QWidget *answer = nullptr;
        runHandler([&] { answer = HtmlHelp(nullptr, file, command, 0); });
        return answer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(HelpFile), qPrintable(HelpFile));
        Application::setErrorBoxHook([this](const QString &text) { errors.append(text); });
    }
    void init()
    {
        errors.clear();
        htmlhelpbinding::reset();
        htmlhelp::setLibraryName(QString());
    }
    void cleanupTestCase()
    {
        Application::setErrorBoxHook({});
        htmlhelp::setLibraryName(QString());
        shell::setOpenLinkHook({});
    }

    void errorBoxFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chinese, punctuated") << "无效文件名" << false << "无效文件名.";
        QTest::newRow("full-width mark, punctuated") << "无法加载！" << false << "无法加载！.";
        QTest::newRow("full-width mark, unchanged") << "无法加载！" << true << "无法加载！";
        QTest::newRow("two lines, unchanged") << NotInstalled << true << NotInstalled;
        QTest::newRow("ends in a full stop") << "Done." << false << "Done.";
    }
    void errorBoxFullStop()
    {
        QFETCH(QString, message);
        QFETCH(bool, unchanged);
        QFETCH(QString, shown);
        runHandler(
            [&] { throw Exception(message, unchanged ? Exception::Shown::Unchanged : Exception::Shown::Punctuated); });
        QCOMPARE(errors, QStringList({shown}));
    }

    void parseLocation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("topic");
        QTest::newRow("program folder") << "/opt/pinlet notes/help.chm::/index.html"
                                        << "/opt/pinlet notes/help.chm"
                                        << "/index.html";
        QTest::newRow("topic in a folder") << "help.chm::/topics/alarms.html"
                                           << "help.chm"
                                           << "/topics/alarms.html";
        QTest::newRow("topic without its slash") << "help.chm::topics/a.html"
                                                 << "help.chm"
                                                 << "/topics/a.html";
        QTest::newRow("no topic") << "/x/help.chm"
                                  << "/x/help.chm"
                                  << "/index.html";
        QTest::newRow("empty topic") << "/x/help.chm::"
                                     << "/x/help.chm"
                                     << "/index.html";
    }
    void parseLocation()
    {
        QFETCH(QString, text);
        QFETCH(QString, file);
        QFETCH(QString, topic);
        const htmlhelp::Location location = htmlhelp::parseLocation(text);
        QCOMPARE(location.file, file);
        QCOMPARE(location.topic, topic);
    }

    void engineMissingFailsAndLoadsAgainNextTime()
    {
        htmlhelp::setLibraryName(MissingLibrary);
        QCOMPARE(help(HelpFile + "::/index.html"), nullptr);
        QCOMPARE(help(HelpFile + "::/index.html"), nullptr);
        // Two lines, shown as written: no full stop after the last "！".
        QCOMPARE(errors, QStringList({NotInstalled, NotInstalled}));
        QVERIFY(!htmlhelpbinding::state().loaded);
        // Once the engine is there, the next call loads it.
        htmlhelp::setLibraryName(QString());
        QVERIFY(help(HelpFile + "::/index.html"));
        QCOMPARE(errors.size(), 2);
        QVERIFY(htmlhelpbinding::state().bound);
    }

    void entryPointMissingFailsEveryTimeWithoutLoadingAgain()
    {
        htmlhelp::setLibraryName(LibraryWithoutEntry);
        help(HelpFile);
        QVERIFY(htmlhelpbinding::state().loaded);
        QVERIFY(!htmlhelpbinding::state().bound);
        QCOMPARE(htmlhelpbinding::state().cookie, 0u);
        // A missing library or a good one makes no difference now: nothing is loaded again.
        htmlhelp::setLibraryName(MissingLibrary);
        help(HelpFile);
        htmlhelp::setLibraryName(QString());
        help(HelpFile);
        QCOMPARE(errors, QStringList({NotUsable, NotUsable, NotUsable}));
    }

    void firstCallInitialisesOnceAndShowsTheTopic()
    {
        QWidget *window = help(HelpFile + "::/index.html");
        QVERIFY(errors.isEmpty());
        QTextBrowser *browser = htmlhelp::helpWindow();
        QVERIFY(browser);
        QCOMPARE(window, browser);
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->windowTitle(), QStringLiteral("Pinlet Notes 帮助"));
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("托盘菜单")));
        const quint32 cookie = htmlhelpbinding::state().cookie;
        QVERIFY(cookie != 0);

        // Later calls: no second load (a missing library does not matter) and no second initialising;
        // the same window shows the topic again.
        htmlhelp::setLibraryName(MissingLibrary);
        browser->setSource(QUrl(QStringLiteral("topics/settings.html")));
        QCOMPARE(help(HelpFile + "::/index.html"), window);
        QCOMPARE(htmlhelpbinding::state().cookie, cookie);
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
        QVERIFY(errors.isEmpty());
    }

    void linksResolveInsideTheArchive()
    {
        QTextBrowser *browser = qobject_cast<QTextBrowser *>(help(HelpFile + "::/index.html"));
        QVERIFY(browser);
        QStringList opened;
        shell::setOpenLinkHook([&](const QString &link) {
            opened << link;
            return true;
        });
        // A page in a folder, its style sheet one level up ("../style.css" colours the heading navy).
        emit browser->anchorClicked(QUrl(QStringLiteral("topics/alarms.html")));
        QCOMPARE(browser->documentTitle(), QStringLiteral("闹铃和语音信息"));
        QCOMPARE(browser->windowTitle(), QStringLiteral("闹铃和语音信息"));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("语音信息录制器")));
        QCOMPARE(browser->document()->firstBlock().charFormat().foreground().color(), QColor(0x00, 0x00, 0x80));
        // Back up to the contents.
        emit browser->anchorClicked(QUrl(QStringLiteral("../index.html")));
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
        // A web link goes to the desktop, the page stays.
        emit browser->anchorClicked(QUrl(QStringLiteral("https://pinlet-notes.example.org/")));
        QCOMPARE(opened, QStringList({QStringLiteral("https://pinlet-notes.example.org/")}));
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
        shell::setOpenLinkHook({});
    }

    void missingFileOrTopicIsShownInTheWindow()
    {
        const QString missing = QDir::tempPath() + QStringLiteral("/pinlet-no-such-folder/help.chm");
        QTextBrowser *browser = qobject_cast<QTextBrowser *>(help(missing + "::/index.html"));
        QVERIFY(browser);
        QVERIFY(errors.isEmpty());
        QVERIFY(browser->toPlainText().contains(missing));
        QCOMPARE(browser->windowTitle(), QStringLiteral("help.chm"));

        help(HelpFile + "::/no-such-topic.html");
        QVERIFY(errors.isEmpty());
        QVERIFY(browser->toPlainText().contains(QStringLiteral("/no-such-topic.html")));
        // The file found again shows its topic.
        help(HelpFile + "::/index.html");
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
    }

    // A FIFO, a device or a folder in the help file's place shows as a help file that cannot be
    // opened; the help library never waits on it.
    void onlyARegularFileIsOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void onlyARegularFileIsOpened()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("help.chm"));
        if (kind == "fifo")
            mediafixtures::fifo(dir.path(), QStringLiteral("help.chm"));
        else if (kind == "zero")
            mediafixtures::symlink(dir.path(), QStringLiteral("help.chm"), QStringLiteral("/dev/zero"));
        else
            QVERIFY(QDir().mkdir(file));
        const mediafixtures::FifoGuard guard(file, 3000);
        QTextBrowser *browser = qobject_cast<QTextBrowser *>(help(file + "::/index.html"));
        QVERIFY(!guard.fired());
        QVERIFY(browser);
        QVERIFY(errors.isEmpty());
        QVERIFY2(browser->toPlainText().contains(QStringLiteral("无法打开帮助文件 ") + file),
                 qPrintable(browser->toPlainText()));
        // The real help file opens in the same window afterwards.
        help(HelpFile + "::/index.html");
        QCOMPARE(browser->documentTitle(), QStringLiteral("Pinlet Notes 帮助"));
    }

    void otherCommandsAnswerNothing()
    {
        QCOMPARE(help(HelpFile, 0x0FFF), nullptr);
        QVERIFY(errors.isEmpty());
        QVERIFY(htmlhelpbinding::state().bound);
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
