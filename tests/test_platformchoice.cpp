// Which Qt platform the program starts on, and the language of Qt's own buttons and dialogs.
#include "platform/application.h"
#include "platform/platformchoice.h"

#include <QtTest>

class TestPlatformChoice : public QObject {
    Q_OBJECT

private slots:
    // Each display as named by the environment, and whether something answers there.
    void choice_data()
    {
        // The first four columns describe the environment. chosen is the platform the user asked
        // for, or none. platform is the expected result. positionsLost is checked only in rows
        // without an error.
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("displayAnswers");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("waylandAnswers");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("positionsLost");
        QTest::addColumn<QString>("error"); // a part of the line for standard error, or empty

        // none is a default-constructed QByteArray. It serves both as an unset display variable
        // and as "no user choice". Whether a display answers is given separately in the bool
        // columns, so dead only matters through them.
        const QByteArray x(":0"), dead(":999"), wl("wayland-0"), none;
        QTest::newRow("X11 session") << x << true << none << false << none << QByteArray("xcb") << false << QString();
        QTest::newRow("Wayland session with XWayland")
            << x << true << wl << true << none << QByteArray("xcb") << false << QString();
        QTest::newRow("Wayland only") << none << false << wl << true << none << QByteArray("wayland") << true
                                      << QString();
        QTest::newRow("stale DISPLAY in a Wayland session")
            << dead << false << wl << true << none << QByteArray("wayland") << true << QString();
        QTest::newRow("stale DISPLAY, no Wayland")
            << dead << false << none << false << none << QByteArray() << false << QStringLiteral("\":999\"");
        QTest::newRow("stale DISPLAY, dead compositor")
            << dead << false << wl << false << none << QByteArray() << false << QStringLiteral("\"wayland-0\"");
        QTest::newRow("dead compositor only")
            << none << false << wl << false << none << QByteArray() << false << QStringLiteral("\"wayland-0\"");
        QTest::newRow("no display at all")
            << none << false << none << false << none << QByteArray() << false << QStringLiteral("DISPLAY");
        QTest::newRow("user chose Wayland")
            << x << true << wl << true << QByteArray("wayland") << QByteArray() << true << QString();
        QTest::newRow("user chose X11") << x << true << wl << true << QByteArray("xcb") << QByteArray() << false
                                        << QString();
        QTest::newRow("user chose X11, stale DISPLAY")
            << dead << false << wl << true << QByteArray("xcb") << QByteArray() << false << QStringLiteral("\":999\"");
        QTest::newRow("user chose Wayland, dead compositor") << x << true << wl << false << QByteArray("wayland")
                                                             << QByteArray() << true << QStringLiteral("\"wayland-0\"");
        QTest::newRow("user chose offscreen")
            << none << false << none << false << QByteArray("offscreen") << QByteArray() << false << QString();
    }
    void choice()
    {
        QFETCH(QByteArray, display);
        QFETCH(bool, displayAnswers);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(bool, waylandAnswers);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        QFETCH(bool, positionsLost);
        QFETCH(QString, error);
        // The brace list fills the input in the same order as the first five columns: display,
        // whether it answers, Wayland display, whether it answers, and the user's choice.
        const platform::PlatformChoice choice =
            platform::choosePlatform({display, displayAnswers, waylandDisplay, waylandAnswers, chosen});
        QCOMPARE(choice.platform, platform);
        // Emptiness is compared first, so an unexpected message, or a missing one, fails with both
        // values shown.
        QCOMPARE(choice.error.isEmpty(), error.isEmpty());
        if (!error.isEmpty()) {
            QVERIFY2(choice.error.contains(error), qPrintable(choice.error));
            // The message must stay on a single line.
            QVERIFY(!choice.error.contains(QLatin1Char('\n')));
        } else {
            QCOMPARE(choice.positionsLost, positionsLost);
        }
    }

    // Standard buttons speak Chinese whatever the locale (the tests run in C.UTF-8).
    void standardButtonsInChinese()
    {
        // The translations must load first, or translate() returns the source text.
        // "QPlatformTheme" is the context under which Qt translates its standard button texts.
        QVERIFY(Application::loadQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestPlatformChoice)
#include "test_platformchoice.moc"
