// Which Qt platform the program starts on, and the language of Qt's own buttons and dialogs.
#include "platform/application.h"
#include "platform/platformchoice.h"

#include <QtTest>

class TestPlatformChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("positionsLost");
        QTest::newRow("X11 session") << QByteArray(":0") << QByteArray() << QByteArray() << QByteArray("xcb") << false;
        QTest::newRow("Wayland session with XWayland")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << QByteArray("xcb") << false;
        QTest::newRow("Wayland only") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray()
                                      << true;
        QTest::newRow("user chose Wayland")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << true;
        QTest::newRow("user chose X11") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("xcb")
                                        << QByteArray() << false;
        QTest::newRow("user chose offscreen")
            << QByteArray() << QByteArray() << QByteArray("offscreen") << QByteArray() << false;
        QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << false;
    }
    void choice()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        QFETCH(bool, positionsLost);
        const platform::PlatformChoice choice = platform::choosePlatform(display, waylandDisplay, chosen);
        QCOMPARE(choice.platform, platform);
        QCOMPARE(choice.positionsLost, positionsLost);
    }

    // Standard buttons speak Chinese whatever the locale (the tests run in C.UTF-8).
    void standardButtonsInChinese()
    {
        QVERIFY(Application::loadQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestPlatformChoice)
#include "test_platformchoice.moc"
