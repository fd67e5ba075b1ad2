// Starting with the session: the autostart entry written on and off, its Exec line quoted as desktop
// entries require, and the two failures (a folder that cannot be used, an entry that cannot be written).
#include "platform/autorun.h"
#include "platform/errors.h"
#include "support/mediafixtures.h"
#include "support/testprogram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAutoRun : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void init()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QDir(config.path() + QStringLiteral("/autostart")).removeRecursively();
    }

    void entryPathOfTheValueName()
    {
        QCOMPARE(autorun::entryPath(), config.path() + QStringLiteral("/autostart/pinlet-notes.desktop"));
        QCOMPARE(autorun::entryPath(QStringLiteral("Pinlet Notes")), autorun::entryPath());
    }

    void execLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/pinlet/pinlex"
                               << "/opt/pinlet/pinlex";
        QTest::newRow("blanks") << "/home/li wei/my notes/pinlex"
                                << "\"/home/li wei/my notes/pinlex\"";
        QTest::newRow("chinese") << "/home/李/便条/pinlex"
                                 << "/home/李/便条/pinlex";
        QTest::newRow("percent") << "/opt/100%/pinlex"
                                 << "/opt/100%%/pinlex";
        // Quoted, the quote, dollar and backslash take a backslash, and every backslash is doubled again
        // by the string escapes.
        QTest::newRow("dollar") << "/opt/$x/pinlex"
                                << "\"/opt/\\\\$x/pinlex\"";
        QTest::newRow("quote") << "/opt/a\"b/pinlex"
                               << "\"/opt/a\\\\\"b/pinlex\"";
        QTest::newRow("backslash") << "/opt/a\\b/pinlex"
                                   << "\"/opt/a\\\\\\\\b/pinlex\"";
        QTest::newRow("single quote and blank") << "/opt/li's notes/pinlex"
                                                << "\"/opt/li's notes/pinlex\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void execLine()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(autorun::execLine(program), exec);
        QCOMPARE(autorun::execProgram(exec), program);
    }

    void execProgramTakesTheFirstArgument()
    {
        QCOMPARE(autorun::execProgram(QStringLiteral("/opt/pinlet/pinlex --tray %U")),
                 QStringLiteral("/opt/pinlet/pinlex"));
        QCOMPARE(autorun::execProgram(QStringLiteral("\"/opt/my notes/pinlex\" --tray")),
                 QStringLiteral("/opt/my notes/pinlex"));
    }

    void onAndOff()
    {
        const QString program = QStringLiteral("/home/li wei/Pinlet Notes/pinlex");
        autorun::setValue(QStringLiteral("Pinlet Notes"), program);
        QCOMPARE(autostartEntryText(), QStringLiteral("[Desktop Entry]\nType=Application\nName=Pinlet Notes\n"
                                                      "Exec=\"/home/li wei/Pinlet Notes/pinlex\"\n"));
        bool opened = false;
        QCOMPARE(autorun::readValue(&opened), program);
        QVERIFY(opened);

        // Off keeps the entry, hidden and with an empty command.
        autorun::setValue(QStringLiteral("Pinlet Notes"), QString());
        QCOMPARE(autostartEntryText(),
                 QStringLiteral("[Desktop Entry]\nType=Application\nName=Pinlet Notes\nExec=\nHidden=true\n"));
        QCOMPARE(autorun::readValue(&opened), QString());
        QVERIFY(opened);
    }

    // The entry is read at every start: a FIFO in its place reads as no entry at once, and switching
    // on replaces it with the entry.
    void entryThatIsAFifoReadsAsNone()
    {
        QVERIFY(QDir().mkpath(config.path() + QStringLiteral("/autostart")));
        const QString entry =
            mediafixtures::fifo(config.path() + QStringLiteral("/autostart"), QStringLiteral("pinlet-notes.desktop"));
        const mediafixtures::FifoGuard guard(entry, 3000);
        bool opened = false;
        QCOMPARE(autorun::readValue(&opened), QString());
        QVERIFY(!guard.fired());
        QVERIFY(opened);
        autorun::setValue(QStringLiteral("Pinlet Notes"), QStringLiteral("/opt/pinlet/pinlex"));
        QCOMPARE(autorun::readValue(), QStringLiteral("/opt/pinlet/pinlex"));
    }

    void folderThatCannotBeUsedWritesNothing()
    {
        // The configuration folder is a file: the autostart folder cannot be created.
        const QString file = config.path() + QStringLiteral("/not-a-folder");
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CONFIG_HOME", file.toLocal8Bit());
        QVERIFY(!autorun::openFolder());
        autorun::setValue(QStringLiteral("Pinlet Notes"), QStringLiteral("/opt/pinlet/pinlex"));
        QVERIFY(!QFileInfo::exists(autorun::entryPath()));
        bool opened = true;
        QCOMPARE(autorun::readValue(&opened), QString());
        QVERIFY(!opened);
    }

    void entryThatCannotBeWrittenRaisesTheRegistryError()
    {
        // A folder in the entry's place cannot be replaced by the file.
        QVERIFY(QDir().mkpath(autorun::entryPath()));
        try {
            autorun::setValue(QStringLiteral("Pinlet Notes"), QString());
            QFAIL("no error");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), QStringLiteral("设置 'Pinlet Notes' 数据失败"));
            QVERIFY(!e.shownUnchanged());
        }
        QVERIFY(QFileInfo(autorun::entryPath()).isDir());
    }
};

QTEST_MAIN(TestAutoRun)
#include "test_autorun.moc"
