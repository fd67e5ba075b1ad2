// The About box: its layout, its two links through the shell, Esc, its button and its close box; and
// the recommendation mail's link.
#include "desktop/about.h"
#include "desktop/productinfo.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

// Each test builds its own About box; links opened through the shell hook are collected in `links`
// instead of being opened, and init() clears them before every test.
class TestAbout : public QObject {
    Q_OBJECT

    QStringList links;

private slots:
    void initTestCase()
    {
        // The fixed 1024 x 768 screen makes the box's centred position predictable for layout.
        platform::setScreenSize(QSize(1024, 768));
        shell::setOpenLinkHook([this](const QString &link) {
            links << link;
            return true;
        });
    }
    void init() { links.clear(); }
    // Clears every hook the tests install, so none outlives this test object.
    void cleanupTestCase()
    {
        shell::setOpenLinkHook({});
        dialogs::setExecuteHook({});
        platform::setScreenSize(QSize());
    }

    // One row per control, with its expected geometry and text; the divider has no text.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("text");
        // In layout order: a later control lies over an earlier one.
        QTest::newRow("lblWebSiteTitle") << "lblWebSiteTitle" << QRect(8, 80, 265, 13) << "官方网站";
        QTest::newRow("lblWebSite") << "lblWebSite" << QRect(8, 96, 265, 13) << ProductPageAddress;
        QTest::newRow("lblEmailTitle") << "lblEmailTitle" << QRect(8, 120, 265, 13) << "技术支持";
        QTest::newRow("lblEmail") << "lblEmail" << QRect(8, 136, 265, 13) << SupportMailAddress;
        QTest::newRow("divider") << "divider" << QRect(16, 64, 249, 2) << "";
        QTest::newRow("lblProductName") << "lblProductName" << QRect(8, 8, 265, 41) << "Pinlet Notes";
        QTest::newRow("lblVersion") << "lblVersion" << QRect(8, 42, 265, 13) << "版本 2.01";
        QTest::newRow("btnOK") << "btnOK" << QRect(104, 168, 75, 25) << "确定";
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(QString, text);
        TFormAbout box;
        QCOMPARE(box.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(box.size(), QSize(281, 209));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        // Centred on the fake screen: (1024 - 281) / 2 = 371 and (768 - 209) / 2 = 279.
        QCOMPARE(box.pos(), QPoint((1024 - 281) / 2, (768 - 209) / 2));
        QCOMPARE(box.font().pixelSize(), 12);

        // children() keeps creation order, which is also stacking order, so the list checks which
        // control lies over which.
        const QObjectList order = box.children();
        QStringList names;
        for (QObject *child : order)
            if (child->isWidgetType())
                names << child->objectName();
        QCOMPARE(names, QStringList({"lblWebSiteTitle", "lblWebSite", "lblEmailTitle", "lblEmail", "divider",
                                     "lblProductName", "lblVersion", "btnOK"}));

        auto *control = box.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), bounds);
        // Labels must be centred horizontally and aligned to the top; the button must not be the
        // default; the divider is checked by geometry only.
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        } else if (auto *button = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(button->text(), text);
            QVERIFY(!button->isDefault());
        }
    }

    void fonts()
    {
        TFormAbout box;
        QCOMPARE(box.lblProductName->font().pixelSize(), 25);
        QVERIFY(box.lblProductName->font().bold());
        // The product name is dark blue and bold, and both links are blue and underlined; the
        // title above a link keeps the plain font.
        QCOMPARE(box.lblProductName->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
        for (QLabel *link : {box.lblWebSite, box.lblEmail}) {
            QCOMPARE(link->font().pixelSize(), 12);
            QVERIFY(link->font().underline());
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
        }
        QVERIFY(!box.lblWebSiteTitle->font().underline());
    }

    void linksOpenThroughTheShellAndKeepTheBoxOpen()
    {
        TFormAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A left press and release inside a link opens it once through the shell hook.
        QTest::mouseClick(box.lblWebSite, Qt::LeftButton);
        QTest::mouseClick(box.lblEmail, Qt::LeftButton);
        // Another button, or a press that is released elsewhere, is no click.
        QTest::mouseClick(box.lblEmail, Qt::RightButton);
        QTest::mousePress(box.lblWebSite, Qt::LeftButton);
        // The release at (-5, -5) lies outside the label, so this press opens nothing.
        QTest::mouseRelease(box.lblWebSite, Qt::LeftButton, {}, QPoint(-5, -5));
        // Exactly two links, in click order: the web address first, then the support mail link.
        QCOMPARE(links, QStringList({QStringLiteral("https://pinlet-notes.example.org/"),
                                     QStringLiteral("mailto:support@pinlet-notes.example.org")}));
        // Opening a link leaves the box open.
        QVERIFY(box.isVisible());
    }

    void buttonOrCloseBoxEndsTheModalLoopAndFreesTheBox_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("button") << false;
        QTest::newRow("close box") << true;
    }
    void buttonOrCloseBoxEndsTheModalLoopAndFreesTheBox()
    {
        QFETCH(bool, closeBox);
        QWidget owner;
        QList<QPointer<TFormAbout>> shown;
        // The hook stands in for the dialog runner. It records every dialog and refuses any that
        // is not an About box owned by `owner`. Otherwise it runs the real modal loop, which a
        // queued button click or close ends from inside.
        dialogs::setExecuteHook([&](QDialog *dialog) {
            auto *box = qobject_cast<TFormAbout *>(dialog);
            shown << box;
            if (!box || box->parentWidget() != &owner)
                return false;
            // Queued with the box as context, so it fires only once exec has started its loop, and
            // never after the box is gone.
            QTimer::singleShot(0, box, [box, closeBox] {
                if (closeBox)
                    box->close();
                else
                    box->btnOK->click();
            });
            // exec blocks here until the button or the close box ends the loop.
            return box->exec() == QDialog::Accepted;
        });
        showAboutBox(&owner);
        // A second call shows that each call makes a new box instead of reusing the first.
        showAboutBox(&owner);
        dialogs::setExecuteHook({});
        // Each command built its own box, owned by the window, and freed it when the loop ended.
        QCOMPARE(shown.size(), 2);
        // A QPointer becomes null when its object is deleted, so two null pointers prove that both
        // boxes were freed.
        QVERIFY(shown[0].isNull() && shown[1].isNull());
        QVERIFY(owner.findChildren<TFormAbout *>().isEmpty());
    }

    void tellFriendLink()
    {
        const QString link = ::tellFriendLink();
        QCOMPARE(link,
                 QStringLiteral("mailto:?subject=Pinlet%20Notes%20software&body=Hi,%20I%20found%20this%20software%20-"
                                "%20Pinlet%20Notes%0aIt%20is%20handy%20and%20easy%20to%20use,%0ayou%20can%20"
                                "download%20it%20at%20https://pinlet-notes.example.org/"));
        // StrictMode rejects characters that should have been percent-encoded, so isValid checks
        // the link's encoding.
        const QUrl url(link, QUrl::StrictMode);
        QVERIFY(url.isValid());
        // What the mail program reads: the subject, and three lines ending with the product page.
        const QUrlQuery query(url);
        // %20 decodes to a space and %0a to a line feed, which splits the body into its three
        // lines.
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Pinlet Notes software"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Hi, I found this software - Pinlet Notes\nIt is handy and easy to use,\n"
                                "you can download it at https://pinlet-notes.example.org/"));
        // The shell's parse hands it on unchanged (but for the case of the hex digits).
        QCOMPARE(QUrl(link, QUrl::TolerantMode).toString(QUrl::FullyEncoded).compare(link, Qt::CaseInsensitive), 0);
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init()
// before each one.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
