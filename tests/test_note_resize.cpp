// Moving and resizing a borderless note: the edge bands of the caption bar and the body, the resize
// mode and cursor they select, the resize steps with their 111-pixel minimum, and the move by the
// caption label. The window tests drive the note with mouse events through its window, as the
// window system delivers them (the pressed widget keeps the pointer until the button comes up).
#include "support/notes.h"
#include "support/testprogram.h"

#include "platform/window.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

using noteframe::Edges;
using Mode = noteframe::SizeMode;

namespace {

// Moves the pointer to a screen point (the window may have moved since the last event).
void pointerTo(TFormNote *note, QPoint global) { QTest::mouseMove(note->windowHandle(), global - note->pos()); }
void pressAt(TFormNote *note, QPoint global, Qt::MouseButton button)
{
    QTest::mousePress(note->windowHandle(), button, {}, global - note->pos());
}
void releaseAt(TFormNote *note, QPoint global, Qt::MouseButton button)
{
    QTest::mouseRelease(note->windowHandle(), button, {}, global - note->pos());
}

} // namespace

class TestNoteResize : public QObject {
    Q_OBJECT

    TestProgram *program = nullptr;
    TFormNote *note = nullptr;
    QList<QMenu *> popups;

    TPanel *panelNamed(const QString &name) { return name == QLatin1String("caption") ? note->PCaption : note->PMemo; }
    void hover(TPanel *panel, QPoint p) { QTest::mouseMove(note->windowHandle(), inWindow(note, panel, p)); }

    // Creates a new note (200 x 180 at 10,20), shown, with menus answered by the popup hook.
    void openNote()
    {
        note = startWithOneNote(program);
        QVERIFY(note);
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
        popups.clear();
        setPopupHook([this](QMenu *menu, const QPoint &) { popups.append(menu); });
        // The pointer starts over the text, away from the bands.
        QTest::mouseMove(note->windowHandle(), QPoint(100, 100));
    }

    void closeNote()
    {
        setPopupHook({});
        delete program;
        program = nullptr;
        note = nullptr;
    }

private slots:
    void initTestCase()
    {
        // Drags beyond the window are the point of several tests.
        silencePlatformWarnings({QStringLiteral("occurs outside target window")});
    }

    void cleanup() { closeNote(); }

    // ---- Pure arithmetic ----

    void captionBands_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("top");
        QTest::newRow("x 3 left") << 3 << 10 << true << false << false;
        QTest::newRow("x 4 not") << 4 << 10 << false << false << false;
        QTest::newRow("x 196 right") << 196 << 10 << false << true << false;
        QTest::newRow("x 195 not") << 195 << 10 << false << false << false;
        QTest::newRow("y 3 top") << 100 << 3 << false << false << true;
        QTest::newRow("y 4 not") << 100 << 4 << false << false << false;
        QTest::newRow("outside left and above") << -30 << -5 << true << false << true;
        QTest::newRow("outside right") << 400 << 10 << false << true << false;
    }
    void captionBands()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        const Edges e = noteframe::captionEdges(x, y, 200);
        QTEST(e.left, "left");
        QTEST(e.right, "right");
        QTEST(e.top, "top");
        QVERIFY(!e.bottom);
    }

    void memoBands_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("x 4 left") << 4 << 50 << true << false << false;
        QTest::newRow("x 5 not") << 5 << 50 << false << false << false;
        QTest::newRow("x 196 right") << 196 << 50 << false << true << false;
        QTest::newRow("x 195 not") << 195 << 50 << false << false << false;
        QTest::newRow("y 151 bottom") << 100 << 151 << false << false << true;
        QTest::newRow("y 150 not") << 100 << 150 << false << false << false;
        QTest::newRow("below") << 100 << 900 << false << false << true;
        QTest::newRow("above is no band") << 100 << -40 << false << false << false;
    }
    void memoBands()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        const Edges e = noteframe::memoEdges(x, y, 200, 156);
        QTEST(e.left, "left");
        QTEST(e.right, "right");
        QTEST(e.bottom, "bottom");
        QVERIFY(!e.top);
    }

    // Every combination of the four flags; the last test that holds wins.
    void modeAndCursor_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("cursor");
        const int arrow = Qt::ArrowCursor, nwse = Qt::SizeFDiagCursor, ns = Qt::SizeVerCursor,
                  nesw = Qt::SizeBDiagCursor, we = Qt::SizeHorCursor;
        QTest::newRow("none") << false << false << false << false << Mode::None << arrow;
        QTest::newRow("left") << true << false << false << false << Mode::Left << we;
        QTest::newRow("right") << false << true << false << false << Mode::Right << we;
        QTest::newRow("top") << false << false << true << false << Mode::Top << ns;
        QTest::newRow("bottom") << false << false << false << true << Mode::Bottom << ns;
        QTest::newRow("left top") << true << false << true << false << Mode::TopLeft << nwse;
        QTest::newRow("right top") << false << true << true << false << Mode::TopRight << nesw;
        QTest::newRow("left bottom") << true << false << false << true << Mode::BottomLeft << nesw;
        QTest::newRow("right bottom") << false << true << false << true << Mode::BottomRight << nwse;
        QTest::newRow("left right") << true << true << false << false << Mode::Left << we;
        QTest::newRow("top bottom") << false << false << true << true << Mode::Bottom << ns;
        QTest::newRow("left right top") << true << true << true << false << Mode::TopRight << nesw;
        QTest::newRow("left right bottom") << true << true << false << true << Mode::BottomLeft << nesw;
        QTest::newRow("left top bottom") << true << false << true << true << Mode::BottomLeft << nesw;
        QTest::newRow("right top bottom") << false << true << true << true << Mode::BottomRight << nwse;
        QTest::newRow("all") << true << true << true << true << Mode::BottomLeft << nesw;
    }
    void modeAndCursor()
    {
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(bool, top);
        QFETCH(bool, bottom);
        QFETCH(Mode, mode);
        QCOMPARE(noteframe::sizeMode({left, right, top, bottom}), mode);
        QTEST(int(noteframe::sizeCursor(mode)), "cursor");
    }

    void steps_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("onMemo");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("expected");
        // The window: 200 x 180 at 50,60.
        const QRect g(50, 60, 200, 180);
        QTest::newRow("right 110 refused") << Mode::Right << false << 110 << 10 << g;
        QTest::newRow("right 111") << Mode::Right << false << 111 << 10 << QRect(50, 60, 111, 180);
        QTest::newRow("right outward") << Mode::Right << true << 260 << 10 << QRect(50, 60, 260, 180);
        QTest::newRow("bottom 85 refused") << Mode::Bottom << true << 10 << 85 << g;
        QTest::newRow("bottom 86") << Mode::Bottom << true << 10 << 86 << QRect(50, 60, 200, 111);
        QTest::newRow("left -10") << Mode::Left << false << -10 << 10 << QRect(40, 60, 210, 180);
        QTest::newRow("left 90 refused") << Mode::Left << true << 90 << 10 << g;
        QTest::newRow("left 89") << Mode::Left << true << 89 << 10 << QRect(139, 60, 111, 180);
        QTest::newRow("top 70 refused") << Mode::Top << false << 10 << 70 << g;
        QTest::newRow("top 69") << Mode::Top << false << 10 << 69 << QRect(50, 129, 200, 111);
        QTest::newRow("top -30") << Mode::Top << true << 10 << -30 << QRect(50, 30, 200, 210);
        QTest::newRow("top-left, width refused") << Mode::TopLeft << false << 95 << -20 << QRect(50, 40, 200, 200);
        QTest::newRow("top-left, height refused") << Mode::TopLeft << false << -20 << 75 << QRect(30, 60, 220, 180);
        QTest::newRow("top-left, both") << Mode::TopLeft << true << 20 << 30 << QRect(70, 90, 180, 150);
        QTest::newRow("top-right, width refused") << Mode::TopRight << false << 100 << -20 << QRect(50, 40, 200, 200);
        QTest::newRow("top-right, height refused") << Mode::TopRight << false << 300 << 75 << QRect(50, 60, 300, 180);
        QTest::newRow("bottom-right, height refused")
            << Mode::BottomRight << true << 300 << 50 << QRect(50, 60, 300, 180);
        QTest::newRow("bottom-right, width refused")
            << Mode::BottomRight << true << 100 << 200 << QRect(50, 60, 200, 225);
        QTest::newRow("bottom-left, width refused") << Mode::BottomLeft << true << 95 << 200 << QRect(50, 60, 200, 225);
        QTest::newRow("bottom-left, both") << Mode::BottomLeft << true << -5 << 100 << QRect(45, 60, 205, 125);
        QTest::newRow("bottom-right on caption") << Mode::BottomRight << false << 300 << 200 << g;
        QTest::newRow("bottom on caption") << Mode::Bottom << false << 10 << 200 << g;
        QTest::newRow("bottom-left on caption") << Mode::BottomLeft << false << -5 << 200 << g;
        QTest::newRow("no mode") << Mode::None << true << 300 << 300 << g;
    }
    void steps()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, onMemo);
        QFETCH(int, x);
        QFETCH(int, y);
        QTEST(noteframe::resize(mode, onMemo, QRect(50, 60, 200, 180), x, y), "expected");
    }

    // ---- The window ----

    // Hovering: the pixels of each band, on both panels, and the cursor both panels then show.
    void hoverBands_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("cursor");
        const int arrow = Qt::ArrowCursor, nwse = Qt::SizeFDiagCursor, ns = Qt::SizeVerCursor,
                  nesw = Qt::SizeBDiagCursor, we = Qt::SizeHorCursor;
        QTest::newRow("caption x 3") << "caption" << QPoint(3, 20) << Mode::Left << we;
        QTest::newRow("caption x 4") << "caption" << QPoint(4, 20) << Mode::None << arrow;
        QTest::newRow("caption x 196") << "caption" << QPoint(196, 20) << Mode::Right << we;
        QTest::newRow("caption x 195") << "caption" << QPoint(195, 20) << Mode::None << arrow;
        QTest::newRow("caption y 3") << "caption" << QPoint(100, 3) << Mode::Top << ns;
        QTest::newRow("caption y 4") << "caption" << QPoint(100, 4) << Mode::None << arrow;
        QTest::newRow("caption top-left") << "caption" << QPoint(2, 2) << Mode::TopLeft << nwse;
        QTest::newRow("caption top-right") << "caption" << QPoint(197, 1) << Mode::TopRight << nesw;
        QTest::newRow("memo x 4") << "memo" << QPoint(4, 80) << Mode::Left << we;
        QTest::newRow("memo x 5") << "memo" << QPoint(5, 80) << Mode::None << arrow;
        QTest::newRow("memo x 196") << "memo" << QPoint(196, 80) << Mode::Right << we;
        QTest::newRow("memo y 151") << "memo" << QPoint(100, 151) << Mode::Bottom << ns;
        QTest::newRow("memo y 150") << "memo" << QPoint(100, 150) << Mode::None << arrow;
        QTest::newRow("memo bottom-left") << "memo" << QPoint(2, 153) << Mode::BottomLeft << nesw;
        QTest::newRow("memo bottom-right") << "memo" << QPoint(197, 153) << Mode::BottomRight << nwse;
    }
    void hoverBands()
    {
        openNote();
        QFETCH(QString, panel);
        QFETCH(QPoint, point);
        QFETCH(Mode, mode);
        QCOMPARE(note->PMemo->height(), 156);
        // First a band elsewhere, so that the row's own move sets the mode.
        hover(note->PMemo, QPoint(100, 152));
        QCOMPARE(note->SizeMode, Mode::Bottom);
        hover(panelNamed(panel), point);
        QCOMPARE(note->SizeMode, mode);
        QTEST(int(note->PCaption->cursor().shape()), "cursor");
        QTEST(int(note->PMemo->cursor().shape()), "cursor");
        QVERIFY(!note->MouseIsDown);
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
    }

    // A drag from a band, with each button: one move to the target (panel coordinates, also outside
    // the panel and the window) and the release there.
    void drag_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QRect>("expected");
        const QRect g(10, 20, 200, 180);
        QTest::newRow("right to 110") << "caption" << QPoint(197, 10) << QPoint(110, 10) << g;
        QTest::newRow("right to 111") << "caption" << QPoint(197, 10) << QPoint(111, 10) << QRect(10, 20, 111, 180);
        QTest::newRow("right out of the window")
            << "caption" << QPoint(197, 10) << QPoint(260, 40) << QRect(10, 20, 260, 180);
        QTest::newRow("bottom to 85") << "memo" << QPoint(100, 153) << QPoint(100, 85) << g;
        QTest::newRow("bottom to 86") << "memo" << QPoint(100, 153) << QPoint(100, 86) << QRect(10, 20, 200, 111);
        QTest::newRow("bottom out of the window")
            << "memo" << QPoint(100, 153) << QPoint(100, 300) << QRect(10, 20, 200, 325);
        QTest::newRow("left to -10") << "caption" << QPoint(2, 10) << QPoint(-10, 10) << QRect(0, 20, 210, 180);
        QTest::newRow("left to 90") << "memo" << QPoint(2, 80) << QPoint(90, 80) << g;
        QTest::newRow("left to 89") << "memo" << QPoint(2, 80) << QPoint(89, 80) << QRect(99, 20, 111, 180);
        QTest::newRow("top to 70") << "caption" << QPoint(100, 2) << QPoint(100, 70) << g;
        QTest::newRow("top to 69") << "caption" << QPoint(100, 2) << QPoint(100, 69) << QRect(10, 89, 200, 111);
        QTest::newRow("top out of the window")
            << "caption" << QPoint(100, 2) << QPoint(100, -15) << QRect(10, 5, 200, 195);
        QTest::newRow("top-left, height refused")
            << "caption" << QPoint(2, 2) << QPoint(-8, 75) << QRect(2, 20, 208, 180);
        QTest::newRow("top-right, width refused")
            << "caption" << QPoint(197, 2) << QPoint(100, -20) << QRect(10, 0, 200, 200);
        QTest::newRow("bottom-right, height refused")
            << "memo" << QPoint(197, 153) << QPoint(300, 50) << QRect(10, 20, 300, 180);
        QTest::newRow("bottom-left, width refused")
            << "memo" << QPoint(2, 153) << QPoint(95, 200) << QRect(10, 20, 200, 225);
    }
    void drag()
    {
        QFETCH(QString, panel);
        QFETCH(QPoint, start);
        QFETCH(QPoint, target);
        QFETCH(QRect, expected);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            closeNote();
            openNote();
            TPanel *p = panelNamed(panel);
            hover(p, start);
            const Mode mode = note->SizeMode;
            const Qt::CursorShape shape = note->PCaption->cursor().shape();
            QVERIFY(mode != Mode::None);
            const QPoint from = p->mapToGlobal(start), to = p->mapToGlobal(target);
            pressAt(note, from, button);
            QVERIFY(note->MouseIsDown);
            pointerTo(note, to);
            QCOMPARE(note->geometry(), expected);
            // The mode and the cursors stay for the whole drag, wherever the pointer goes.
            QCOMPARE(note->SizeMode, mode);
            QCOMPARE(note->PCaption->cursor().shape(), shape);
            QCOMPARE(note->PMemo->cursor().shape(), shape);
            QVERIFY(popups.isEmpty());
            releaseAt(note, to, button);
            QVERIFY(!note->MouseIsDown);
            QCOMPARE(note->geometry(), expected);
            // The layout follows the size.
            QCOMPARE(note->PCaption->width(), expected.width());
            QCOMPARE(note->PMemo->height(), expected.height() - 24);
            // A right press opens the panel's menu once, when the button comes up.
            if (button == Qt::RightButton) {
                QCOMPARE(popups.size(), 1);
                QCOMPARE(popups.first(), p == note->PCaption ? note->CaptionMenu : note->NoteMenu);
            } else {
                QVERIFY(popups.isEmpty());
            }
        }
    }

    // A drag that goes on after leaving the band, the panel and the window keeps resizing from the
    // same edge with the same cursor, step by step.
    void dragLeavingThePanel()
    {
        openNote();
        hover(note->PCaption, QPoint(197, 10));
        QCOMPARE(note->SizeMode, Mode::Right);
        const QPoint origin = note->PCaption->mapToGlobal(QPoint(0, 0));
        pressAt(note, origin + QPoint(197, 10), Qt::LeftButton);
        pointerTo(note, origin + QPoint(150, 100)); // over the body, the caption bar keeps the pointer
        QCOMPARE(note->geometry(), QRect(10, 20, 150, 180));
        pointerTo(note, origin + QPoint(300, -50)); // beyond the window's corner
        QCOMPARE(note->geometry(), QRect(10, 20, 300, 180));
        pointerTo(note, origin + QPoint(-40, 10)); // refused: the last accepted width stays
        QCOMPARE(note->geometry(), QRect(10, 20, 300, 180));
        QCOMPARE(note->SizeMode, Mode::Right);
        QCOMPARE(note->PMemo->cursor().shape(), Qt::SizeHorCursor);
        releaseAt(note, origin + QPoint(-40, 10), Qt::LeftButton);
        QVERIFY(!note->MouseIsDown);

        // After the release the next move over a panel chooses the mode afresh.
        hover(note->PMemo, QPoint(100, 145));
        QCOMPARE(note->SizeMode, Mode::None);
        QCOMPARE(note->PCaption->cursor().shape(), Qt::ArrowCursor);
    }

    // Dragging the left edge moves the window, so the pointer's panel coordinates change under it:
    // after each step the window's left edge lies under the pointer.
    void dragLeftEdgeFollowsThePointer()
    {
        openNote();
        hover(note->PMemo, QPoint(2, 80));
        QCOMPARE(note->SizeMode, Mode::Left);
        const QPoint start = note->PMemo->mapToGlobal(QPoint(2, 80));
        QCOMPARE(start.x(), 12);
        pressAt(note, start, Qt::LeftButton);
        pointerTo(note, start + QPoint(-30, 0));
        QCOMPARE(note->geometry(), QRect(-18, 20, 228, 180));
        pointerTo(note, start + QPoint(40, 5));
        QCOMPARE(note->geometry(), QRect(52, 20, 158, 180));
        pointerTo(note, start);
        QCOMPARE(note->geometry(), QRect(12, 20, 198, 180));
        releaseAt(note, start, Qt::LeftButton);
        QVERIFY(!note->MouseIsDown);
    }

    // Moves over the caption label or the icons belong to them: the mode and cursor stay as the
    // last panel move left them, and a press there leaves MouseIsDown alone.
    void labelKeepsTheMode()
    {
        openNote();
        hover(note->PCaption, QPoint(196, 20));
        QCOMPARE(note->SizeMode, Mode::Right);
        QTest::mouseMove(note->windowHandle(), inWindow(note, note->NoteCaption, QPoint(100, 6)));
        QCOMPARE(note->SizeMode, Mode::Right);
        QCOMPARE(note->PCaption->cursor().shape(), Qt::SizeHorCursor);
        QTest::mousePress(note->windowHandle(), Qt::MiddleButton, {},
                          inWindow(note, note->NoteCaption, QPoint(100, 6)));
        QVERIFY(!note->MouseIsDown);
        QTest::mouseMove(note->windowHandle(), inWindow(note, note->NoteCaption, QPoint(150, 6)));
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
        QCOMPARE(note->SizeMode, Mode::Right);
        QTest::mouseRelease(note->windowHandle(), Qt::MiddleButton, {},
                            inWindow(note, note->NoteCaption, QPoint(150, 6)));
        hover(note->PCaption, QPoint(100, 20));
        QCOMPARE(note->SizeMode, Mode::None);
    }

    // MouseIsDown comes up only with a release on one of the two panels: not with a click in the
    // text or on the caption label.
    void mouseIsDownClearedOnlyOnPanels()
    {
        openNote();
        note->MouseIsDown = true;
        QTest::mouseClick(note->windowHandle(), Qt::LeftButton, {}, inWindow(note, note->NoteMemo, QPoint(50, 50)));
        QVERIFY(note->MouseIsDown);
        note->menuLockNote->setChecked(true); // a click on a locked note's label does not move it
        QTest::mouseClick(note->windowHandle(), Qt::LeftButton, {}, inWindow(note, note->NoteCaption, QPoint(50, 6)));
        QVERIFY(note->MouseIsDown);
        // While it stays down, moves over a panel resize by the frozen mode (none: nothing).
        hover(note->PCaption, QPoint(197, 10));
        QCOMPARE(note->SizeMode, Mode::None);
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
        QTest::mouseClick(note->windowHandle(), Qt::RightButton, {}, inWindow(note, note->PMemo, QPoint(100, 145)));
        QVERIFY(!note->MouseIsDown);
    }

    // A press in the text belongs to the text, whichever button (the right one opens the note's menu,
    // whose popup then takes the release): it leaves MouseIsDown as it was, so the next drag from a
    // band resizes from that band, not by the mode of an earlier drag.
    void pressInTextIsNotThePanels_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void pressInTextIsNotThePanels()
    {
        openNote();
        QFETCH(int, button);
        // An earlier drag from the bottom edge leaves its mode behind.
        hover(note->PMemo, QPoint(100, 153));
        QCOMPARE(note->SizeMode, Mode::Bottom);
        const QPoint inText = note->NoteMemo->mapToGlobal(QPoint(50, 50));
        pressAt(note, inText, Qt::MouseButton(button));
        QVERIFY(!note->MouseIsDown);
        releaseAt(note, inText, Qt::MouseButton(button));
        QVERIFY(!note->MouseIsDown);

        hover(note->PMemo, QPoint(197, 60));
        QCOMPARE(note->SizeMode, Mode::Right);
        const QPoint edge = note->PMemo->mapToGlobal(QPoint(197, 60));
        pressAt(note, edge, Qt::LeftButton);
        pointerTo(note, edge + QPoint(30, 40));
        releaseAt(note, edge + QPoint(30, 40), Qt::LeftButton);
        QCOMPARE(note->geometry(), QRect(10, 20, 227, 180));
    }

    // The caption label moves the note with the left button, following the pointer until the
    // button comes up; the offscreen platform has no move of its own, so the note moves itself.
    void moveByCaptionLabel()
    {
        openNote();
        QVERIFY(!platform::startSystemMove(note));
        note->EditCaption->show();
        const QPoint start = note->NoteCaption->mapToGlobal(QPoint(40, 6));
        pressAt(note, start, Qt::LeftButton);
        QVERIFY(!note->MouseIsDown);
        pointerTo(note, start + QPoint(30, 20));
        QCOMPARE(note->pos(), QPoint(40, 40));
        pointerTo(note, start + QPoint(-5, 100));
        QCOMPARE(note->pos(), QPoint(5, 120));
        releaseAt(note, start + QPoint(-5, 100), Qt::LeftButton);
        QCOMPARE(note->size(), QSize(200, 180));
        // The move takes the release: it is no click on the label, the title editor stays open.
        QVERIFY(note->EditCaption->isVisible());
        // After the release the pointer no longer drags the note.
        pointerTo(note, start + QPoint(50, 50));
        QCOMPARE(note->pos(), QPoint(5, 120));
    }

    void otherButtonsOnLabelDoNotMove_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void otherButtonsOnLabelDoNotMove()
    {
        openNote();
        QFETCH(int, button);
        const QPoint start = note->NoteCaption->mapToGlobal(QPoint(40, 6));
        pressAt(note, start, Qt::MouseButton(button));
        pointerTo(note, start + QPoint(30, 20));
        releaseAt(note, start + QPoint(30, 20), Qt::MouseButton(button));
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));
    }

    // A locked note resizes from its bands but its caption label does not move it.
    void lockedNoteResizesButDoesNotMove()
    {
        openNote();
        note->menuLockNoteClick();
        QVERIFY(note->menuLockNote->isChecked());
        const QPoint start = note->NoteCaption->mapToGlobal(QPoint(40, 6));
        pressAt(note, start, Qt::LeftButton);
        pointerTo(note, start + QPoint(30, 20));
        releaseAt(note, start + QPoint(30, 20), Qt::LeftButton);
        QCOMPARE(note->geometry(), QRect(10, 20, 200, 180));

        hover(note->PMemo, QPoint(197, 153));
        QCOMPARE(note->SizeMode, Mode::BottomRight);
        const QPoint corner = note->PMemo->mapToGlobal(QPoint(197, 153));
        pressAt(note, corner, Qt::LeftButton);
        pointerTo(note, corner + QPoint(40, 30));
        releaseAt(note, corner + QPoint(40, 30), Qt::LeftButton);
        QCOMPARE(note->geometry(), QRect(10, 20, 237, 208));
    }
};

QTEST_MAIN(TestNoteResize)
#include "test_note_resize.moc"
