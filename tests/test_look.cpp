// What the user sees, rendered with the program's style: checked menu items with pictures carry a
// tick, the controls of every group box sit inside its frame, the settings pages share one
// background, and message boxes leave room for their caption.
#include "support/testprogram.h"

#include "desktop/alarm.h"
#include "desktop/generalsettings.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/appstyle.h"
#include "platform/menus.h"

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Pixels of the tick's badge colour in a rendered widget.
int tickPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) | 0xff000000) == TickBadgeColor;
    return count;
}

QColor pixelAt(QWidget *widget, QPoint point) { return widget->grab().toImage().pixelColor(point); }

} // namespace

class TestLook : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> program;

    TFormNote *note() const { return FormMain->Notes[1]; }

private slots:
    void initTestCase() { QApplication::setStyle(new platform::ApplicationStyle); }

    void init()
    {
        program = std::make_unique<TestProgram>();
        program->writeFile(QStringLiteral("note/1.txt"), TestProgram::noteLines());
        program->start();
        QVERIFY(note());
    }

    void cleanup() { program.reset(); }

    // A checked item with a picture shows a tick; the same item unchecked, and items without a
    // picture, do not. The state may be set before or after the menu is made.
    void checkedItemWithPictureShowsATick_data()
    {
        QTest::addColumn<bool>("checkBeforeMenuIsMade");
        QTest::newRow("before") << true;
        QTest::newRow("after") << false;
    }
    void checkedItemWithPictureShowsATick()
    {
        QFETCH(bool, checkBeforeMenuIsMade);
        QWidget owner;
        MenuTable table;
        table.define(&owner, {{"withPicture", QStringLiteral("锁定便条(&L)"), nullptr, true, true, true, "lock"},
                              {"withoutPicture", QStringLiteral("随 Windows 一起启动"), nullptr, true, true, true},
                              {"plainPicture", QStringLiteral("保存便条(&S)"), nullptr, true, true, false, "save"}});
        QAction *item = table.item("withPicture");
        if (checkBeforeMenuIsMade)
            item->setChecked(true);
        QMenu *menu = table.menu();
        menu->adjustSize();
        if (!checkBeforeMenuIsMade) {
            QCOMPARE(tickPixels(menu), 0);
            item->setChecked(true);
        }
        QVERIFY(tickPixels(menu) >= 10);
        table.item("withoutPicture")->setChecked(true);
        item->setChecked(false);
        QCOMPARE(tickPixels(menu), 0);
    }

    // Every checkable item with a picture in the program's own menus has a distinct checked look.
    void programMenusMarkCheckedPictures()
    {
        QStringList marked;
        const QList<QObject *> owners = {FormMain, note()};
        for (QObject *owner : owners)
            for (QAction *action : owner->findChildren<QAction *>()) {
                if (!action->isCheckable() || action->icon().isNull())
                    continue;
                const QIcon icon = action->icon();
                QVERIFY2(icon.pixmap(16, QIcon::Normal, QIcon::On).toImage() !=
                             icon.pixmap(16, QIcon::Normal, QIcon::Off).toImage(),
                         qPrintable(action->objectName()));
                marked << action->objectName();
            }
        for (const char *name : {"menuLockNote", "menuNoteAlarm", "menuVoiceMemo", "menuStayOnTop"})
            QVERIFY2(marked.contains(QLatin1String(name)), name);
    }

    // Every shown control of a group box lies inside the box's contents, below its caption and
    // within its frame, with the fonts the dialog gets.
    void groupBoxContentsInsideTheirFrames_data()
    {
        QTest::addColumn<std::function<QDialog *()>>("open");
        QTest::newRow("settings") << std::function<QDialog *()>([] { return new TFormGeneralSettings(FormMain); });
        QTest::newRow("recorder") << std::function<QDialog *()>([] { return FormRec; });
        QTest::newRow("alarm") << std::function<QDialog *()>([this] { return new TFormAlarm(note()); });
    }
    void groupBoxContentsInsideTheirFrames()
    {
        QFETCH(std::function<QDialog *()>, open);
        QDialog *dialog = open();
        dialog->show();
        const QList<QGroupBox *> boxes = dialog->findChildren<QGroupBox *>();
        QVERIFY(!boxes.isEmpty());
        for (QGroupBox *box : boxes) {
            QVERIFY(box->contentsRect().top() > 0);
            for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isHidden())
                    continue;
                QVERIFY2(box->contentsRect().contains(child->geometry()),
                         qPrintable(box->objectName() + QLatin1Char('/') + child->objectName()));
            }
        }
        if (dialog != FormRec)
            delete dialog;
    }

    // The two pages of the settings dialog have one background, inside the group boxes too.
    void settingsPagesShareOneBackground()
    {
        TFormGeneralSettings dialog(FormMain);
        dialog.show();
        dialog.settingsTabs->setCurrentIndex(1);
        const QColor alarmPage = pixelAt(dialog.tabAlarm, QPoint(4, dialog.tabAlarm->height() - 4));
        dialog.settingsTabs->setCurrentIndex(0);
        QWidget *page = dialog.tabNotes;
        const QColor notesPage = pixelAt(page, QPoint(4, page->height() - 4));
        QCOMPARE(notesPage, alarmPage);
        const QRect box = dialog.groupDateFormat->geometry();
        QCOMPARE(pixelAt(page, box.bottomRight() - QPoint(8, 8)), notesPage);
    }

    // A message box is wide enough for its caption as a title bar shows it, between the window
    // manager's buttons, however short its text.
    void messageBoxesHaveRoomForTheirCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::function<void()>>("show");
        QTest::newRow("error box") << Application::Title
                                   << std::function<void()>([] { Application::showError(QStringLiteral("x")); });
        QTest::newRow("message box") << QStringLiteral("语音备忘录制器") << std::function<void()>([] {
            Application::messageBox(QStringLiteral("?"), QStringLiteral("语音备忘录制器"), QMessageBox::Question);
        });
    }
    void messageBoxesHaveRoomForTheirCaption()
    {
        QFETCH(QString, caption);
        QFETCH(std::function<void()>, show);
        Application::setErrorBoxHook({});
        Application::setMessageBoxHook({});
        int width = 0;
        QFont font;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            font = box->font();
            box->done(QMessageBox::Ok);
        });
        show();
        QVERIFY(width > 0);
        // Title bars commonly set the caption larger and bold.
        font.setBold(true);
        font.setPixelSize(QFontInfo(font).pixelSize() * 3 / 2);
        QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(caption) + 60, qPrintable(QString::number(width)));
    }
};

QTEST_MAIN(TestLook)
#include "test_look.moc"
