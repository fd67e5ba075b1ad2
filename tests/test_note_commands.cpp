// The note window's commands: title editor, date, closing the in-place editors, lock, colours,
// font, hide, stay on top, the main menu at the note, sending by e-mail and the alarm command.
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/alarm.h"
#include "media/rec.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDateEdit>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

QString today() { return QStringLiteral("Mar 05, 2024"); }

// Counts the times a widget is hidden.
struct HideCounter : QObject {
    explicit HideCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

class TestNoteCommands : public QObject {
    Q_OBJECT

    TestProgram *program = nullptr;
    TFormNote *note = nullptr;
    QList<QPair<QMenu *, QPoint>> popups;
    QStringList links;

    // A new note, shown and focused, 200 x 180 at 10,20; menus and links are captured.
    void openNote()
    {
        note = startWithOneNote(program);
        QVERIFY(note);
        setPopupHook([this](QMenu *menu, const QPoint &at) { popups.append({menu, at}); });
        shell::setOpenLinkHook([this](const QString &link) {
            links.append(link);
            return true;
        });
    }

    void click(QWidget *widget, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(note->windowHandle(), button, {}, inWindow(note, widget, p));
    }
    void doubleClick(QWidget *widget, QPoint p)
    {
        QTest::mouseDClick(note->windowHandle(), Qt::LeftButton, {}, inWindow(note, widget, p));
    }
    // Keys go where the window's focus is, as typing does.
    void key(Qt::Key k)
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k);
    }
    QWidget *calendarPopup() { return note->DatePicker->calendarWidget()->window(); }

private slots:
    void initTestCase() { silencePlatformWarnings({QStringLiteral("does not support propagateSizeHints()")}); }

    void cleanup()
    {
        setPopupHook({});
        shell::setOpenLinkHook({});
        dialogs::setExecuteHook({});
        delete program;
        program = nullptr;
        note = nullptr;
        popups.clear();
        links.clear();
    }

    // ---- Title ----

    // The double-click on the label opens the editor on the title; Escape changes nothing, Enter
    // takes the text as it stands.
    void titleEditor()
    {
        openNote();
        note->CaptionText = QStringLiteral("old");
        FormMain->GetCaptionText(note);
        doubleClick(note->NoteCaption, QPoint(40, 6));
        QVERIFY(note->EditCaption->isVisible());
        QCOMPARE(note->EditCaption->text(), QStringLiteral("old"));
        QCOMPARE(note->EditCaption->width(), note->PMemo->width() - 12);
        QCOMPARE(QApplication::focusWidget(), note->EditCaption.get());
        QCOMPARE(note->pos(), QPoint(10, 20)); // the double-click did not move the note

        note->EditCaption->selectAll();
        note->EditCaption->insert(QStringLiteral("买菜"));
        QTest::keyClicks(note->EditCaption, QStringLiteral(" & 50%"));
        key(Qt::Key_Escape);
        QVERIFY(note->EditCaption->isVisible());
        QCOMPARE(note->EditCaption->text(), QStringLiteral("买菜 & 50%"));
        QCOMPARE(note->CaptionText, QStringLiteral("old"));

        key(Qt::Key_Return);
        QVERIFY(!note->EditCaption->isVisible());
        QCOMPARE(note->CaptionText, QStringLiteral("买菜 & 50%"));
        QCOMPARE(note->NoteCaption->text(), today() + QStringLiteral(" - 买菜 & 50%"));
    }

    void emptiedTitleClearsIt()
    {
        openNote();
        note->CaptionText = QStringLiteral("old");
        FormMain->GetCaptionText(note);
        note->NoteCaptionDblClick();
        note->EditCaption->clear();
        key(Qt::Key_Enter);
        QVERIFY(note->CaptionText.isEmpty());
        QCOMPARE(note->NoteCaption->text(), today());
        QVERIFY(!note->EditCaption->isVisible());
    }

    // A locked note's label opens no editor; an editor opened before the lock stays open and Enter
    // there still takes the title.
    void lockAndTitleEditor()
    {
        openNote();
        note->menuLockNote->trigger();
        doubleClick(note->NoteCaption, QPoint(40, 6));
        QVERIFY(!note->EditCaption->isVisible());

        note->menuLockNote->trigger();
        note->NoteCaptionDblClick();
        note->menuLockNote->trigger();
        QVERIFY(note->menuLockNote->isChecked());
        QVERIFY(note->EditCaption->isVisible());
        note->EditCaption->setText(QStringLiteral("t"));
        key(Qt::Key_Return);
        QCOMPARE(note->CaptionText, QStringLiteral("t"));
    }

    // ---- Date ----

    void todayItem()
    {
        openNote();
        note->NoteDate = EncodeDate(2020, 1, 1);
        FormMain->GetCaptionText(note);
        note->Today->trigger();
        QCOMPARE(note->NoteDate, EncodeDate(2024, 3, 5));
        QCOMPARE(note->NoteCaption->text(), today());
    }

    // The picker opens at today, not at the note's date; Enter takes what it shows.
    void specifyDateAndEnter()
    {
        openNote();
        note->NoteDate = EncodeDate(2020, 1, 1);
        note->SpecifyDate->trigger();
        QVERIFY(note->DatePicker->isVisible());
        QCOMPARE(note->DatePicker->date(), QDate(2024, 3, 5));
        QCOMPARE(QApplication::focusWidget(), note->DatePicker.get());
        note->DatePicker->setDate(QDate(2024, 4, 1));
        key(Qt::Key_Return);
        QCOMPARE(note->NoteDate, EncodeDate(2024, 4, 1));
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("Apr 01, 2024"));
        QVERIFY(!note->DatePicker->isVisible());
    }

    // Whenever the calendar closes, the picker's date is taken and the text gets the focus: after a
    // day is chosen, and after a closing without a choice (the picker still shows today).
    void calendarCloseUp_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("day chosen") << true << QDate(2024, 3, 6);
        QTest::newRow("closed without choosing") << false << QDate(2024, 3, 5);
    }
    void calendarCloseUp()
    {
        QFETCH(bool, choose);
        QFETCH(QDate, expected);
        openNote();
        note->NoteDate = EncodeDate(2020, 1, 1);
        note->SpecifyDate->trigger();
        // The drop-down button at the picker's right end.
        const QPoint arrow(note->DatePicker->width() - 6, note->DatePicker->height() / 2);
        QTest::mousePress(note->windowHandle(), Qt::LeftButton, {}, inWindow(note, note->DatePicker, arrow));
        QTRY_VERIFY(calendarPopup()->isVisible());
        QTest::mouseRelease(note->windowHandle(), Qt::LeftButton, {}, inWindow(note, note->DatePicker, arrow));
        QVERIFY(calendarPopup()->isVisible());
        QVERIFY(note->DatePicker->isVisible());
        QCOMPARE(note->NoteDate, EncodeDate(2020, 1, 1));
        if (choose) {
            key(Qt::Key_Right);
            key(Qt::Key_Return);
        } else {
            key(Qt::Key_Escape);
        }
        QTRY_VERIFY(!calendarPopup()->isVisible());
        QCOMPARE(note->DatePicker->date(), expected);
        QCOMPARE(DateTimeToQt(note->NoteDate).date(), expected);
        QCOMPARE(note->NoteCaption->text(), QLocale().toString(expected, QStringLiteral("MMM dd, yyyy")));
        QVERIFY(!note->DatePicker->isVisible());
        QCOMPARE(QApplication::focusWidget(), note->NoteMemo);
    }

    // ---- Closing the in-place editors ----

    // A click on the caption bar, the body panel or the caption label hides both editors without
    // taking their values; a click into the text closes neither. An unlocked note's label moves the
    // note instead, which takes the click.
    void clicksCloseEditors_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("caption bar") << "caption" << false << true;
        QTest::newRow("body panel") << "memo" << false << true;
        QTest::newRow("locked note's label") << "label" << true << true;
        QTest::newRow("locked note's caption bar") << "caption" << true << true;
        QTest::newRow("unlocked note's label") << "label" << false << false;
        QTest::newRow("text") << "text" << false << false;
    }
    void clicksCloseEditors()
    {
        QFETCH(QString, where);
        QFETCH(bool, locked);
        QFETCH(bool, closes);
        openNote();
        note->CaptionText = QStringLiteral("title");
        note->NoteDate = EncodeDate(2020, 1, 1);
        if (locked)
            note->menuLockNote->trigger();
        note->EditCaption->show();
        note->EditCaption->setText(QStringLiteral("changed"));
        note->SpecifyDate->trigger();
        note->DatePicker->setDate(QDate(2024, 4, 1));
        if (where == QLatin1String("caption"))
            click(note->PCaption, QPoint(100, 21));
        else if (where == QLatin1String("memo"))
            click(note->PMemo, QPoint(100, 145));
        else if (where == QLatin1String("label"))
            click(note->NoteCaption, QPoint(40, 6));
        else
            click(note->NoteMemo->viewport(), QPoint(50, 50));
        QCOMPARE(note->DatePicker->isVisible(), !closes);
        QCOMPARE(note->EditCaption->isVisible(), !closes);
        QCOMPARE(note->NoteDate, EncodeDate(2020, 1, 1));
        QCOMPARE(note->CaptionText, QStringLiteral("title"));
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
    }

    // ---- Lock ----

    void lock()
    {
        openNote();
        // Exactly five items are greyed, the two hidden ones included.
        QList<QAction *> greyed = {note->menuNoteSettings, note->menuStayOnTop, note->menuFonts, note->menuColor,
                                   note->menuDeletenote};
        QList<QAction *> available = {
            note->menuSendTo,   note->menuVoiceMemo, note->menuPinletNotes, note->menuLockNote, note->menuNoteAlarm,
            note->menuSaveNote, note->menuHidenote,  note->Today,           note->SpecifyDate,  note->menuCaptionColor};
        for (bool locked : {true, false}) {
            note->menuLockNote->trigger();
            QCOMPARE(note->menuLockNote->isChecked(), locked);
            for (QAction *item : greyed)
                QCOMPARE(itemEnabled(item), !locked);
            for (QAction *item : available)
                QVERIFY(item->isEnabled());
            QCOMPARE(note->NoteMemo->isReadOnly(), locked);
            QCOMPARE(note->imgLock->isVisible(), locked);
            QCOMPARE(note->NoteCaption->x(), locked ? 24 : 6);
        }
    }

    // ---- Colours and font ----

    // OK takes the dialog's colour exactly; Cancel leaves the note's colour value as it was (a system
    // colour too) and the dialog holding the colour put in. The label and the text follow.
    void colours_data()
    {
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("before");
        QTest::newRow("body OK") << false << true << 0x00C8EDC5;
        QTest::newRow("body cancel") << false << false << 0x00C8EDC5;
        QTest::newRow("caption OK") << true << true << 0x005AB353;
        QTest::newRow("caption cancel") << true << false << 0x005AB353;
        QTest::newRow("system colour kept on cancel") << false << false << int(0xFF00000F);
    }
    void colours()
    {
        QFETCH(bool, caption);
        QFETCH(bool, confirmed);
        QFETCH(int, before);
        openNote();
        TPanel *panel = caption ? note->PCaption : note->PMemo;
        panel->setColor(before);
        QColor given;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            auto *colors = qobject_cast<QColorDialog *>(dialog);
            given = colors->currentColor();
            colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
            return confirmed;
        });
        (caption ? note->menuCaptionColor : note->menuColor)->trigger();
        QCOMPARE(given, colorFromTColor(before));
        const TColor after = confirmed ? 0x00563412 : before;
        QCOMPARE(panel->color(), after);
        QCOMPARE(FormMain->colorDialog()->currentColor(), colorFromTColor(after));
        if (caption)
            QCOMPARE(note->NoteCaption->palette().color(QPalette::Window), colorFromTColor(after));
        else
            QCOMPARE(note->NoteMemo->palette().color(QPalette::Base), colorFromTColor(after));
    }

    void font_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << true;
        QTest::newRow("cancel") << false;
    }
    void font()
    {
        QFETCH(bool, confirmed);
        openNote();
        const QFont before = note->NoteMemo->font();
        QFont chosen(QStringLiteral("Serif"));
        chosen.setPixelSize(21);
        chosen.setItalic(true);
        QFont given;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            auto *fonts = qobject_cast<QFontDialog *>(dialog);
            given = fonts->currentFont();
            fonts->setCurrentFont(chosen);
            return confirmed;
        });
        note->menuFonts->trigger();
        const QFont expected = confirmed ? FormMain->fontDialog()->currentFont() : before;
        QCOMPARE(note->NoteMemo->font(), expected);
        QCOMPARE(note->NoteMemo->document()->defaultFont(), expected);
        if (confirmed)
            QVERIFY(note->NoteMemo->font().italic());
    }

    // Qt's own dialogs, cancelled after a different colour and font were picked in them.
    void realDialogsCancelled()
    {
        openNote();
        const TColor body = note->PMemo->color();
        QTimer::singleShot(0, FormMain->colorDialog(), [] {
            FormMain->colorDialog()->setCurrentColor(Qt::red);
            FormMain->colorDialog()->reject();
        });
        note->menuColor->trigger();
        QCOMPARE(note->PMemo->color(), body);
        QCOMPARE(FormMain->colorDialog()->currentColor(), colorFromTColor(body));

        const QFont before = note->NoteMemo->font();
        QTimer::singleShot(0, FormMain->fontDialog(), [] {
            QFont other(QStringLiteral("Serif"));
            other.setPixelSize(30);
            FormMain->fontDialog()->setCurrentFont(other);
            FormMain->fontDialog()->reject();
        });
        note->menuFonts->trigger();
        QCOMPARE(note->NoteMemo->font(), before);
        QVERIFY(program->errors.isEmpty());
    }

    // A locked note greys the body colour and the font, but its caption colour and date still work.
    void lockedNoteCaptionColourAndDate()
    {
        openNote();
        note->menuLockNote->trigger();
        int dialogsRun = 0;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            ++dialogsRun;
            if (auto *colors = qobject_cast<QColorDialog *>(dialog))
                colors->setCurrentColor(QColor(1, 2, 3));
            return true;
        });
        note->menuColor->trigger();
        note->menuFonts->trigger();
        QCOMPARE(dialogsRun, 0);
        note->menuCaptionColor->trigger();
        QCOMPARE(dialogsRun, 1);
        QCOMPARE(note->PCaption->color(), 0x00030201);
        note->NoteDate = EncodeDate(2020, 1, 1);
        note->Today->trigger();
        QCOMPARE(note->NoteDate, EncodeDate(2024, 3, 5));
    }

    // ---- Hide, stay on top, main menu ----

    void hideUpdatesTrayMenu()
    {
        openNote();
        QVERIFY(FormMain->menuHidenotes->isEnabled());
        QVERIFY(!FormMain->menuShowNotes->isEnabled());
        note->menuHidenote->trigger();
        QVERIFY(!note->isVisible());
        QVERIFY(!FormMain->menuHidenotes->isEnabled());
        QVERIFY(FormMain->menuShowNotes->isEnabled());
        QVERIFY(FormMain->NoteUsed[1]);
    }

    // The flag changes on the note's own native window, which is never hidden or replaced: a new one
    // would lose the states that keep tool windows off the taskbar.
    void stayOnTop()
    {
        openNote();
        QVERIFY(!note->menuStayOnTop->isVisible());
        const WId native = note->winId();
        QWindow *const handle = note->windowHandle();
        HideCounter hides(note);
        for (bool onTop : {true, false}) {
            note->menuStayOnTopClick();
            QCOMPARE(note->menuStayOnTop->isChecked(), onTop);
            QCOMPARE(note->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QVERIFY(note->windowFlags().testFlag(Qt::Tool));
            QVERIFY(note->windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(note->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QVERIFY(note->isVisible());
            QCOMPARE(note->winId(), native);
            QCOMPARE(note->windowHandle(), handle);
            QCOMPARE(hides.count, 0);
            QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
        }
    }

    // The main-menu item opens the tray menu right-aligned at the point where the note's menu was
    // last opened: from the text, or from the body panel's margin.
    void mainMenuAtNoteMenuPoint_data()
    {
        QTest::addColumn<bool>("fromText");
        QTest::newRow("text") << true;
        QTest::newRow("body panel") << false;
    }
    void mainMenuAtNoteMenuPoint()
    {
        QFETCH(bool, fromText);
        openNote();
        QWidget *where = fromText ? note->NoteMemo->viewport() : static_cast<QWidget *>(note->PMemo);
        const QPoint at = fromText ? QPoint(60, 30) : QPoint(100, 145);
        click(where, at, Qt::RightButton);
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups[0].first, note->NoteMenu);
        const QPoint point = where->mapToGlobal(at);
        QCOMPARE(popups[0].second, point);
        QCOMPARE(note->NoteMenuPopupPoint, point);

        note->menuPinletNotes->trigger();
        QCOMPARE(popups.size(), 2);
        QCOMPARE(popups[1].first, FormMain->TrayMenu);
        QCOMPARE(popups[1].second, point - QPoint(FormMain->TrayMenu->sizeHint().width(), 0));
    }

    // The two menus, made at their first popup, show every item of their tables with the state the
    // note's items hold by then: check marks, greyed items of a locked note, hidden items, pictures.
    void menusShowItemState()
    {
        openNote();
        note->menuStayOnTop->setChecked(true);
        note->menuNoteAlarm->setChecked(true);
        note->menuVoiceMemo->setChecked(true);
        note->menuLockNote->trigger();
        const auto describe = [](const QList<QAction *> &items) {
            // (name, caption, visible, enabled, checkable, checked, picture)
            QStringList lines;
            for (QAction *item : items)
                lines << QStringLiteral("%1|%2|%3%4%5%6%7")
                             .arg(item->objectName(), item->text())
                             .arg(item->isVisible())
                             .arg(itemEnabled(item))
                             .arg(item->isCheckable())
                             .arg(item->isChecked())
                             .arg(!item->icon().pixmap(16, 16).isNull());
            return lines;
        };

        click(note->NoteMemo->viewport(), QPoint(60, 30), Qt::RightButton);
        QCOMPARE(popups.size(), 1);
        QMenu *noteMenu = popups[0].first;
        QCOMPARE(noteMenu, note->NoteMenu);
        QCOMPARE(noteMenu->objectName(), QStringLiteral("NoteMenu"));
        QCOMPARE(describe(noteMenu->actions()), QStringList({
                                                    "menuSendTo|发送到(&S)...|11001",
                                                    "menuVoiceMemo|语音信息录制器|11111",
                                                    "menuPinletNotes|主菜单(&M)|11001",
                                                    "menuNoteSettings|便条设置(&S)...|00001",
                                                    "menuStayOnTop|总在最前面(&T)|00111",
                                                    "menuLockNote|锁定便条(&L)|11111",
                                                    "menuNoteAlarm|设置闹铃|11111",
                                                    "separatorBeforeFonts||11000",
                                                    "menuFonts|字体(&F)|10001",
                                                    "menuColor|颜色(&C)|10001",
                                                    "menuEditText|编辑文本(&E)|01000",
                                                    "separatorBeforeFindText||01000",
                                                    "menuFindtext|查找文本(&F)...|01001",
                                                    "menuCalculate|计划|01000",
                                                    "menuHotlink|创建热连接到文件...|01000",
                                                    "menuSplit||11000",
                                                    "menuSaveNote|保存便条(&S)|11001",
                                                    "menuHidenote|隐藏便条(&H)|11001",
                                                    "menuPrintnote|打印便条(&P)|01001",
                                                    "menuDeletenote|删除便条(&D)|10001",
                                                }));
        QVERIFY(noteMenu->actions().at(7)->isSeparator());

        click(note->PCaption, QPoint(100, 21), Qt::RightButton);
        QCOMPARE(popups.size(), 2);
        QMenu *captionMenu = popups[1].first;
        QCOMPARE(captionMenu, note->CaptionMenu);
        QCOMPARE(captionMenu->objectName(), QStringLiteral("CaptionMenu"));
        QCOMPARE(describe(captionMenu->actions()),
                 QStringList({"menuChangeDate|更改日期|11001", "menuCaptionColor|标题颜色|11001"}));
        QVERIFY(note->menuChangeDate->menu());
        QCOMPARE(describe(note->menuChangeDate->menu()->actions()),
                 QStringList({"Today|今天|11001", "SpecifyDate|指定日期|11001"}));

        // The menus are made once; the items keep working through them.
        note->menuLockNote->trigger();
        click(note->NoteMemo->viewport(), QPoint(60, 30), Qt::RightButton);
        QCOMPARE(popups.size(), 3);
        QCOMPARE(popups[2].first, noteMenu);
        QVERIFY(itemEnabled(note->menuFonts));
        QVERIFY(!note->menuLockNote->isChecked());
    }

    // The caption bar's menu opens from the bar and from its label.
    void captionMenu()
    {
        openNote();
        click(note->NoteCaption, QPoint(40, 6), Qt::RightButton);
        click(note->PCaption, QPoint(100, 21), Qt::RightButton);
        QCOMPARE(popups.size(), 2);
        QCOMPARE(popups[0].first, note->CaptionMenu);
        QCOMPARE(popups[1].first, note->CaptionMenu);
        QCOMPARE(popups[1].second, note->PCaption->mapToGlobal(QPoint(100, 21)));
    }

    // ---- Sending ----

    void mailtoLink_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("link");
        QTest::newRow("stops at the empty line") << "Mar 05, 2024"
                                                 << "" << QStringList{"first line", "", "further"}
                                                 << "mailto:?subject=Mar%2005%2C%202024&body=first%20line%0A";
        QTest::newRow("first line empty")
            << "Mar 05, 2024"
            << "" << QStringList{"", "second"} << "mailto:?subject=Mar%2005%2C%202024&body=";
        QTest::newRow("no lines") << "Mar 05, 2024"
                                  << "" << QStringList{} << "mailto:?subject=Mar%2005%2C%202024&body=";
        QTest::newRow("title twice, escaped")
            << "Mar 05, 2024 - a&b%c#d?"
            << "a&b%c#d?" << QStringList{"x=1&y=2", "50% #1"}
            << "mailto:?subject=Mar%2005%2C%202024%20-%20a%26b%25c%23d%3Fa%26b%25c%23d%3F"
               "&body=x%3D1%26y%3D2%0A50%25%20%231%0A";
        QTest::newRow("Chinese") << "三月 05, 2024 - 买菜"
                                 << "买菜" << QStringList{"鸡蛋", "牛奶"}
                                 << "mailto:?subject=%E4%B8%89%E6%9C%88%2005%2C%202024%20-%20%E4%B9%B0%E8%8F%9C"
                                    "%E4%B9%B0%E8%8F%9C&body=%E9%B8%A1%E8%9B%8B%0A%E7%89%9B%E5%A5%B6%0A";
        QTest::newRow("emoji, unreserved kept")
            << "a-b_c.d~e"
            << "" << QStringList{"😀"} << "mailto:?subject=a-b_c.d~e&body=%F0%9F%98%80%0A";
    }
    void mailtoLink()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QTEST(buildMailtoLink(label, title, lines), "link");
    }

    // Over-long texts: the link stops at 3000 bytes, between whole characters, never inside "%XX"
    // and never inside a character's UTF-8 bytes.
    void mailtoLinkCut_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("size");
        // "mailto:?subject=Mar%2005%2C%202024&body=" is 40 bytes; each "abcd%0A" 7: 422 lines end at
        // 2994, the next "abcd" at 2998, and its line break would not fit.
        QTest::newRow("line break cut") << "abcd" << 2998;
        // Each "abcde%0A" is 8 bytes: 370 lines fill the link to exactly 3000 bytes, which is allowed.
        QTest::newRow("exactly 3000") << "abcde" << 3000;
        QTest::newRow("Chinese") << "中文字" << -1;
        QTest::newRow("emoji") << "😀😀 x" << -1;
        QTest::newRow("mixed") << "a中😀%&" << -1;
    }
    void mailtoLinkCut()
    {
        QFETCH(QString, line);
        QFETCH(int, size);
        const QStringList lines(4000, line);
        const QString link = buildMailtoLink(QStringLiteral("Mar 05, 2024"), QString(), lines);
        if (size >= 0)
            QCOMPARE(link.size(), size);
        QVERIFY(link.size() <= 3000);
        QVERIFY(link.size() > 3000 - 12); // the longest encoded character: four bytes, "%XX" each
        const int lastPercent = int(link.lastIndexOf(QLatin1Char('%')));
        QVERIFY(lastPercent <= link.size() - 3);
        // The body decodes to whole characters: a prefix of the full text.
        const QByteArray body =
            QByteArray::fromPercentEncoding(link.mid(link.indexOf(QLatin1String("&body=")) + 6).toLatin1());
        const QString text = QString::fromUtf8(body);
        QCOMPARE(text.toUtf8(), body);
        QVERIFY(!text.isEmpty());
        QVERIFY((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).startsWith(text));
    }

    // The send command: the caption label's text and the title, the text's display lines as the note
    // wraps them, handed to the desktop's mail handler.
    void sendNote()
    {
        openNote();
        note->CaptionText = QStringLiteral("a&b");
        FormMain->GetCaptionText(note);
        note->NoteMemo->setPlainText(QStringLiteral("第一行 one\n\nnot sent"));
        note->menuSendTo->trigger();
        QCOMPARE(links, QStringList{QStringLiteral("mailto:?subject=Mar%2005%2C%202024%20-%20a%26ba%26b&body=%E7%AC%AC"
                                                   "%E4%B8%80%E8%A1%8C%20one%0A")});
    }

    // A paragraph wider than the note counts one line per display line.
    void sendWrappedText()
    {
        openNote();
        QStringList words;
        for (int i = 0; i < 40; ++i)
            words << QStringLiteral("word%1").arg(i);
        const QString paragraph = words.join(QLatin1Char(' '));
        note->NoteMemo->setPlainText(paragraph + QStringLiteral("\nsecond"));
        const QStringList lines = noteDisplayLines(note->NoteMemo, 3001);
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.last(), QStringLiteral("second"));
        QCOMPARE(lines.mid(0, lines.size() - 1).join(QString()), paragraph);
        QCOMPARE(noteDisplayLines(note->NoteMemo, 2), lines.mid(0, 2));

        note->menuSendTo->trigger();
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0], buildMailtoLink(today(), QString(), lines));
        QCOMPARE(links[0].count(QLatin1String("%0A")), lines.size());
    }

    // No mail program: nothing is reported.
    void sendFailureIsSilent()
    {
        openNote();
        shell::setOpenLinkHook([](const QString &) { return false; });
        note->NoteMemo->setPlainText(QStringLiteral("text"));
        note->menuSendTo->trigger();
        QVERIFY(program->errors.isEmpty());
        QVERIFY(program->messages.isEmpty());
    }

    // ---- Alarm ----

    // The alarm item and a double-click on the alarm icon both run the alarm dialog on this note.
    void alarmCommand()
    {
        openNote();
        QList<bool> shown; // whether each dialog run was the alarm dialog
        dialogs::setExecuteHook([&](QDialog *dialog) {
            shown.append(qobject_cast<TFormAlarm *>(dialog) != nullptr);
            return false;
        });
        FormMain->CurrentNote = 0;
        note->menuNoteAlarm->trigger();
        QCOMPARE(shown, QList<bool>{true});
        QCOMPARE(FormMain->CurrentNote, 1);

        note->AlarmOn = true;
        note->menuNoteAlarm->setChecked(true);
        note->UpdateNoteLayout();
        QVERIFY(note->imgAlarm->isVisible());
        doubleClick(note->imgAlarm, QPoint(8, 8));
        QCOMPARE(shown, (QList<bool>{true, true}));
    }

    // The voice-memo item and the memo icon open the recorder on this note; the icon plays at once.
    void voiceMemoOpensTheRecorder()
    {
        openNote();
        FormMain->FormDblClick();
        TFormNote *second = FormMain->Notes[2];
        QList<QPair<int, bool>> opened;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            if (dialog == FormRec)
                opened.append({FormRec->NoteNumber, FormRec->AutoPlay});
            FormRec->AutoPlay = false;
            return false;
        });
        second->menuVoiceMemo->trigger();
        second->imgVoiceMemoDblClick();
        dialogs::setExecuteHook({});
        QCOMPARE(opened, (QList<QPair<int, bool>>{{2, false}, {2, true}}));
    }
};

QTEST_MAIN(TestNoteCommands)
#include "test_note_commands.moc"
