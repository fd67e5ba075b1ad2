// The note collection: slots, new notes, placement, caption texts, tray menu states and the
// show, hide, cascade and tile commands.
#include "support/testprogram.h"

#include <QAction>
#include <QApplication>
#include <QtTest>
#include <climits>

namespace {
// Collects the enabled state of ten tray items in a fixed order: undelete, show notes, show all,
// alarmed, all hidden, hide notes, hide all, hide alarmed, arrange visible, find. trayMenuStates
// compares against lists in that order.
QList<bool> enabledStates()
{
    TFormMain *m = FormMain;
    QList<bool> states;
    for (const QAction *item :
         {m->menuUndeleteLastNote, m->menuShowNotes, m->menuShowAllNotes, m->menuAlarmednote, m->menuAllHiddenNotes,
          m->menuHidenotes, m->menuHideAllNotes, m->menuHideAlarmedNotes, m->menuArrangeVisibleNotes, m->menuFindNote})
        states << itemEnabled(item);
    return states;
}
} // namespace

class TestCollection : public QObject {
    Q_OBJECT

private slots:
    void newNotesTakeTheLowestFreeSlot()
    {
        TestProgram program;
        program.start();
        // Five double-clicks fill slots 1 to 5, so the lowest free slot is 6.
        for (int i = 0; i < 5; ++i)
            FormMain->FormDblClick();
        QCOMPARE(FormMain->FindFreeSlot(), 6);
        // Freeing slot 3 (as a delete does) makes it the next new note's number.
        FormMain->Notes[3]->hide();
        FormMain->NoteUsed[3] = false;
        FormMain->FormDblClick();
        QCOMPARE(FormMain->Notes[3]->NoteNumber, 3);
        // Slot 3 is taken again, so the lowest free slot is back to 6.
        QCOMPARE(FormMain->FindFreeSlot(), 6);
    }

    void firstNewNote()
    {
        TestProgram program;
        program.start();
        FormMain->menuNewNoteClick();
        TFormNote *note = FormMain->Notes[1];
        QCOMPARE(note->NoteNumber, 1);
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
        QCOMPARE(note->PCaption->color(), 0x005AB353);
        QCOMPARE(note->PMemo->color(), 0x00C8EDC5);
        QCOMPARE(note->NoteDate, EncodeDate(2024, 3, 5));
        QCOMPARE(note->NoteCaption->text(), QStringLiteral("Mar 05, 2024"));
        QVERIFY(note->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), note);
        // Layout inside a 200 by 180 note: the memo panel is 24 pixels shorter than the note,
        // caption and memo are 16 pixels narrower than the panel, and the memo is 16 pixels
        // shorter than the panel.
        QCOMPARE(note->PMemo->size(), QSize(200, 156));
        QCOMPARE(note->NoteCaption->width(), 184);
        QCOMPARE(note->NoteMemo->size(), QSize(184, 140));
        QCOMPARE(FormMain->ColorIndex, 2);
        // The menu follows through the note's show event.
        QVERIFY(FormMain->menuHidenotes->isEnabled());
    }

    void colourPairsRotate()
    {
        TestProgram program;
        program.start();
        // Index 4 is the last pair: the note takes it and the index wraps round to 1.
        FormMain->ColorIndex = 4;
        FormMain->FormDblClick();
        QCOMPARE(FormMain->Notes[1]->PCaption->color(), 0x00BBBB56);
        QCOMPARE(FormMain->ColorIndex, 1);
        // An index outside 1..4 counts as 1.
        FormMain->ColorIndex = 9;
        FormMain->FormDblClick();
        // The out-of-range index yields the same caption colour as the first pair in firstNewNote,
        // and the index moves on to 2.
        QCOMPARE(FormMain->Notes[2]->PCaption->color(), 0x005AB353);
        QCOMPARE(FormMain->ColorIndex, 2);
    }

    void allSlotsUsed()
    {
        TestProgram program;
        program.start();
        for (int i = 0; i < 100; ++i)
            FormMain->FormDblClick();
        // 100 notes fill every slot, and FindFreeSlot returns 101; FormDblClick treats that as no
        // free slot, showing one message and leaving slot 101 unused.
        QCOMPARE(FormMain->FindFreeSlot(), 101);
        QVERIFY(program.messages.isEmpty());
        FormMain->FormDblClick();
        QCOMPARE(program.messages.size(), 1);
        QVERIFY(!FormMain->NoteUsed[101]);
        QCOMPARE(FormMain->FindFreeSlot(), 101);
    }

    void placementStaggersAndWraps()
    {
        // On 1024 x 768 from (10, 20): ..., (570, 580), then (640, 62), (710, 132), (780, 202), (26, 272).
        QList<QPoint> placed;
        int left = 10, top = 20;
        // Each step adds 70 to both coordinates; when the next note would run past the screen
        // edge, the next coordinate becomes the overhang. Example: top 580 + 70 = 650, and 650 +
        // 180 = 830 is 62 past 768, so the next top is 62; later left 780 + 70 + 200 = 1050 is 26
        // past 1024, giving left 26.
        for (int i = 0; i < 13; ++i) {
            const auto p = collection::notePosition(left, top, 70, 70, QSize(200, 180), QSize(1024, 768));
            placed << QPoint(p.left, p.top);
            left = p.nextLeft;
            top = p.nextTop;
        }
        QCOMPARE(placed.mid(0, 3), QList<QPoint>({{10, 20}, {80, 90}, {150, 160}}));
        QCOMPARE(placed.mid(8), QList<QPoint>({{570, 580}, {640, 62}, {710, 132}, {780, 202}, {26, 272}}));
    }

    void placementEdges_data()
    {
        // Each row gives the position asked for and the expected next one on a 1024 by 768 screen.
        // Exact edge: 754 + 70 + 200 = 1024 and 518 + 70 + 180 = 768, so nothing wraps. A far
        // right start wraps only once: 5000 + 70 + 200 − 1024 = 4246, still off screen. Negative
        // values are just stepped: −300 + 70 = −230.
        QTest::addColumn<int>("nextLeft");
        QTest::addColumn<int>("nextTop");
        QTest::addColumn<QPoint>("next");
        // Ending exactly at the edge does not wrap; one pixel more wraps by the overhang.
        QTest::newRow("exact edge") << 754 << 518 << QPoint(824, 588);
        QTest::newRow("one past") << 755 << 519 << QPoint(1, 1);
        QTest::newRow("far right comes back once") << 5000 << 20 << QPoint(4246, 90);
        QTest::newRow("negative kept") << -300 << -50 << QPoint(-230, 20);
    }
    void placementEdges()
    {
        QFETCH(int, nextLeft);
        QFETCH(int, nextTop);
        QFETCH(QPoint, next);
        const auto p = collection::notePosition(nextLeft, nextTop, 70, 70, QSize(200, 180), QSize(1024, 768));
        QCOMPARE(QPoint(p.left, p.top), QPoint(nextLeft, nextTop));
        QCOMPARE(QPoint(p.nextLeft, p.nextTop), next);
    }

    void placementStaysInTheWindowSystemsRange_data()
    {
        // Positions are first clamped to −32768..32767, then stepped and wrapped as usual: 32767 +
        // 70 + 200 − 1024 = 32013 and 32767 + 70 + 180 − 768 = 32249, while −32768 + 70 = −32698
        // needs no wrap.
        QTest::addColumn<int>("nextLeft");
        QTest::addColumn<int>("nextTop");
        QTest::addColumn<QPoint>("placed");
        QTest::addColumn<QPoint>("next");
        QTest::newRow("integer maximum") << INT_MAX << INT_MAX << QPoint(32767, 32767) << QPoint(32013, 32249);
        QTest::newRow("integer minimum") << INT_MIN << INT_MIN << QPoint(-32768, -32768) << QPoint(-32698, -32698);
        QTest::newRow("largest kept") << 32767 << -32768 << QPoint(32767, -32768) << QPoint(32013, -32698);
    }
    void placementStaysInTheWindowSystemsRange()
    {
        QFETCH(int, nextLeft);
        QFETCH(int, nextTop);
        QFETCH(QPoint, placed);
        QFETCH(QPoint, next);
        const auto p = collection::notePosition(nextLeft, nextTop, 70, 70, QSize(200, 180), QSize(1024, 768));
        QCOMPARE(QPoint(p.left, p.top), placed);
        QCOMPARE(QPoint(p.nextLeft, p.nextTop), next);
    }

    void geometryFromFilesIsClamped_data()
    {
        // Left, top, width and height as the file holds them (a QRect cannot hold the extremes).
        QTest::addColumn<QList<int>>("stored");
        // Stored values are clamped to −32768..32767 before use; the sizes 1 and 40 show that
        // positive sizes below 111 are left alone.
        QTest::addColumn<QRect>("shown");
        QTest::newRow("ordinary kept") << QList<int>{-150, 3000, 250, 120} << QRect(-150, 3000, 250, 120);
        QTest::newRow("left at the limit") << QList<int>{INT_MAX, 20, 200, 180} << QRect(32767, 20, 200, 180);
        QTest::newRow("huge size") << QList<int>{10, INT_MIN, INT_MAX, INT_MAX} << QRect(10, -32768, 32767, 32767);
        // A size of 0 or below would be an invisible note: it takes the smallest size resizing keeps.
        QTest::newRow("zero size") << QList<int>{10, 20, 0, 0} << QRect(10, 20, 111, 111);
        QTest::newRow("negative width") << QList<int>{10, 20, -5, 180} << QRect(10, 20, 111, 180);
        QTest::newRow("least height") << QList<int>{10, 20, 200, INT_MIN} << QRect(10, 20, 200, 111);
        QTest::newRow("small sizes kept") << QList<int>{10, 20, 1, 40} << QRect(10, 20, 1, 40);
    }
    void geometryFromFilesIsClamped()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QRect, shown);
        TestProgram program;
        QStringList lines = TestProgram::noteLines();
        // The first four header lines hold left, top, width and height in that order.
        for (int i = 0; i < 4; ++i)
            lines[i] = QString::number(stored[i]);
        program.writeFile("note/1.txt", lines);
        program.start();
        QCOMPARE(FormMain->Notes[1]->geometry(), shown);
        // Saving writes the clamped geometry back, not the values first read.
        FormMain->SaveAllNotes();
        const QStringList saved = program.readLines("note/1.txt");
        QCOMPARE(saved.mid(0, 4), QStringList({QString::number(shown.x()), QString::number(shown.y()),
                                               QString::number(shown.width()), QString::number(shown.height())}));
    }

    void captionText_data()
    {
        // DateStyle 1 gives the short date and 2 the long one with the weekday; any other value,
        // such as 0, also gives the long form. A non-empty title is appended after " - ".
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << 1 << ""
                               << "Mar 05, 2024";
        QTest::newRow("short with title") << 1 << "abc"
                                          << "Mar 05, 2024 - abc";
        QTest::newRow("long") << 2 << ""
                              << "Tuesday, Mar 05, 2024";
        QTest::newRow("other value is long") << 0 << "会议"
                                             << "Tuesday, Mar 05, 2024 - 会议";
    }
    void captionText()
    {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->DateStyle = style;
        FormMain->Notes[1]->CaptionText = title;
        // GetCaptionText rebuilds the label from the current DateStyle and CaptionText.
        FormMain->GetCaptionText(FormMain->Notes[1]);
        QCOMPARE(FormMain->Notes[1]->NoteCaption->text(), text);
    }

    void trayMenuStates()
    {
        TestProgram program;
        program.start();
        FormMain->UpdateMenu();
        // With no notes and no store file, all ten items are disabled.
        QCOMPARE(enabledStates(), QList<bool>(10, false));
        // One visible note without alarm.
        FormMain->FormDblClick();
        FormMain->UpdateMenu();
        // Hide notes, hide all, arrange and find are on; hide alarmed stays off because no note
        // has an alarm.
        QCOMPARE(enabledStates(), QList<bool>({false, false, false, false, false, true, true, false, true, true}));
        // One hidden note with an alarm.
        FormMain->Notes[1]->AlarmOn = true;
        FormMain->Notes[1]->hide();
        FormMain->UpdateMenu();
        // A hidden alarmed note turns on the show items and the alarmed item, while the hide items
        // and arrange go off; find stays on while a note is in use.
        QCOMPARE(enabledStates(), QList<bool>({false, true, true, true, true, false, false, false, false, true}));
        // Visible with an alarm.
        FormMain->Notes[1]->show();
        FormMain->UpdateMenu();
        QCOMPARE(enabledStates(), QList<bool>({false, false, false, false, false, true, true, true, true, true}));
        // Only the undelete file.
        FormMain->Notes[1]->hide();
        FormMain->NoteUsed[1] = false;
        program.writeFile("note/delete.txt", TestProgram::noteLines());
        FormMain->UpdateMenu();
        // With no note in use even find is off; only undelete is on, because the store file
        // exists.
        QCOMPARE(enabledStates(), QList<bool>({true, false, false, false, false, false, false, false, false, false}));
        // Items that UpdateMenu does not touch keep the layout's states.
        QVERIFY(FormMain->menuNewNote->isEnabled());
        QVERIFY(FormMain->menuCascade->isEnabled());
        QVERIFY(!FormMain->menuFindNote->isVisible());
        QVERIFY(!FormMain->menuStopPlaying->isVisible());
        QVERIFY(!FormMain->MenuBackupRestore->isVisible());
    }

    void showAndHideCommands()
    {
        TestProgram program;
        program.start();
        for (int i = 0; i < 7; ++i)
            FormMain->FormDblClick();
        FormMain->Notes[2]->hide();
        FormMain->Notes[7]->hide();
        FormMain->Notes[1]->activateWindow();
        // Notes 2 and 7 were hidden and note 1 active; after showing all, note 7, the
        // highest-numbered, is the active window.
        FormMain->menuShowAllNotesClick();
        for (int n = 1; n <= 7; ++n)
            QVERIFY(FormMain->Notes[size_t(n)]->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), FormMain->Notes[7]);
        QVERIFY(!FormMain->menuShowNotes->isEnabled());

        FormMain->Notes[3]->AlarmOn = true;
        FormMain->Notes[5]->AlarmOn = true;
        FormMain->Notes[5]->hide();
        // Only note 3 is both visible and alarmed, so only it hides; note 5 was already hidden and
        // note 4 has no alarm.
        FormMain->menuHideAlarmedNotesClick();
        QVERIFY(!FormMain->Notes[3]->isVisible());
        QVERIFY(FormMain->Notes[4]->isVisible());
        QVERIFY(FormMain->menuAlarmednote->isEnabled());
        FormMain->menuAlarmednoteClick();
        QVERIFY(FormMain->Notes[3]->isVisible() && FormMain->Notes[5]->isVisible());

        FormMain->menuHideAllNotesClick();
        for (int n = 1; n <= 7; ++n)
            QVERIFY(!FormMain->Notes[size_t(n)]->isVisible());
        QVERIFY(!FormMain->menuHidenotes->isEnabled());
        FormMain->menuAllHiddenNotesClick();
        for (int n = 1; n <= 7; ++n)
            QVERIFY(FormMain->Notes[size_t(n)]->isVisible());

        FormMain->Notes[6]->hide();
        // Bringing notes to the front does not show the hidden note 6; note 7 ends up active.
        FormMain->menuBringNotesToFrontClick();
        QTRY_COMPARE(QApplication::activeWindow(), FormMain->Notes[7]);
        QVERIFY(!FormMain->Notes[6]->isVisible());
    }

    void cascadeCommand()
    {
        TestProgram program;
        program.start();
        for (int i = 0; i < 9; ++i)
            FormMain->FormDblClick();
        for (int n = 1; n <= 9; ++n)
            if (n != 2 && n != 5 && n != 9)
                FormMain->Notes[size_t(n)]->hide();
        FormMain->Notes[3]->setGeometry(400, 400, 150, 120);
        // Only visible notes 2, 5 and 9 move, in slot order, starting at (10, 20) and stepping 25
        // pixels each way, and each gets the 200 by 180 size back; hidden note 3 keeps its changed
        // geometry.
        FormMain->menuCascadeClick();
        QCOMPARE(FormMain->Notes[2]->geometry(), QRect(10, 20, 200, 180));
        QCOMPARE(FormMain->Notes[5]->geometry(), QRect(35, 45, 200, 180));
        QCOMPARE(FormMain->Notes[9]->geometry(), QRect(60, 70, 200, 180));
        QCOMPARE(FormMain->Notes[3]->geometry(), QRect(400, 400, 150, 120));
    }

    void cascadeWraps()
    {
        std::array<bool, TFormMain::MaxNotes + 2> visible{};
        for (int n = 1; n <= 40; ++n)
            visible[size_t(n)] = true;
        // Forty points from (10, 20) stepping 25: the 24th would sit at top 595, and 595 + 180 =
        // 775 passes 768 by 7, so its top is 7; the 34th has left 835, and 835 + 200 = 1035 passes
        // 1024 by 11, giving left 11, while its top is 7 + 250 = 257.
        const QList<QPoint> points = collection::cascade(visible, QSize(1024, 768));
        QCOMPARE(points.size(), 40);
        QCOMPARE(points[23], QPoint(585, 7));
        QCOMPARE(points[33], QPoint(11, 257));
    }

    void tileGrid_data()
    {
        // QSize holds columns by rows. In the table, rows is the smallest number whose square
        // reaches the count and columns the fewest that then hold every note: 10 gives 4 rows of 3
        // columns, 5 gives 3 rows of 2.
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("grid");
        QTest::newRow("1") << 1 << QSize(1, 1);
        QTest::newRow("2") << 2 << QSize(1, 2);
        QTest::newRow("3") << 3 << QSize(2, 2);
        QTest::newRow("4") << 4 << QSize(2, 2);
        QTest::newRow("5") << 5 << QSize(2, 3);
        QTest::newRow("6") << 6 << QSize(2, 3);
        QTest::newRow("7") << 7 << QSize(3, 3);
        QTest::newRow("10") << 10 << QSize(3, 4);
        QTest::newRow("12") << 12 << QSize(3, 4);
        QTest::newRow("13") << 13 << QSize(4, 4);
        QTest::newRow("100") << 100 << QSize(10, 10);
    }
    void tileGrid()
    {
        QFETCH(int, count);
        QFETCH(QSize, grid);
        QCOMPARE(collection::tileGrid(count), grid);
    }

    void tileCells()
    {
        // The tiled area starts 15 pixels in from the top left and ends 30 above the bottom, 1009
        // by 723, and is split by integer division: two rows of 361, two columns of 504, and for
        // 100 notes 10 by 10 cells of 100 by 72, the last at (15 + 900, 15 + 648). Zero notes
        // gives no cells.
        const QSize screen(1024, 768);
        QCOMPARE(collection::tile(1, screen), QList<QRect>({QRect(15, 15, 1009, 723)}));
        QCOMPARE(collection::tile(2, screen), QList<QRect>({QRect(15, 15, 1009, 361), QRect(15, 376, 1009, 361)}));
        QCOMPARE(collection::tile(3, screen),
                 QList<QRect>({QRect(15, 15, 504, 361), QRect(519, 15, 504, 361), QRect(15, 376, 504, 361)}));
        QCOMPARE(collection::tile(5, screen).last(), QRect(15, 497, 504, 241));
        QCOMPARE(collection::tile(100, screen).last(), QRect(915, 663, 100, 72));
        QVERIFY(collection::tile(0, screen).isEmpty());
    }

    void tileCommandPlacesOnlyVisibleNotes()
    {
        TestProgram program;
        program.start();
        for (int i = 0; i < 4; ++i)
            FormMain->FormDblClick();
        FormMain->Notes[2]->hide();
        const QRect hidden = FormMain->Notes[2]->geometry();
        // Three visible notes fill the first three cells of a 2 by 2 grid in slot order 1, 3, 4;
        // hidden note 2 is skipped and keeps its geometry.
        FormMain->menuTileClick();
        QCOMPARE(FormMain->Notes[1]->geometry(), QRect(15, 15, 504, 361));
        QCOMPARE(FormMain->Notes[3]->geometry(), QRect(519, 15, 504, 361));
        QCOMPARE(FormMain->Notes[4]->geometry(), QRect(15, 376, 504, 361));
        QCOMPARE(FormMain->Notes[2]->geometry(), hidden);
        // With no visible note nothing changes.
        FormMain->menuHideAllNotesClick();
        FormMain->menuTileClick();
        FormMain->menuCascadeClick();
        QCOMPARE(FormMain->Notes[1]->geometry(), QRect(15, 15, 504, 361));
    }
};

QTEST_MAIN(TestCollection)
#include "test_collection.moc"
