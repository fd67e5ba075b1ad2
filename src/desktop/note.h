#pragma once
// A note window: a coloured caption bar with the note's date, title and state icons, and a body
// holding the note's text. Created, numbered and kept by the main window.
#include "platform/controls.h"
#include "platform/datetime.h"
#include "platform/lazywidget.h"
#include "platform/menus.h"

#include <QRect>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QTextEdit;

namespace Ui {
class TFormNote;
}
namespace noteframe {
struct Edges;

// Which edges a drag on the frame moves; the values are the ones the resize code has always used.
enum class SizeMode {
    None = 0,
    TopLeft = 1,
    Top = 2,
    TopRight = 3,
    Right = 4,
    BottomRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    Left = 8,
};
} // namespace noteframe

class TFormNote : public QWidget {
    Q_OBJECT
public:
    explicit TFormNote(QWidget *parent = nullptr);
    ~TFormNote() override;

    // Controls.
    TPanel *PCaption;
    TLabel *imgAlarm;
    TLabel *imgLock;
    TLabel *NoteCaption;
    TLabel *imgVoiceMemo;
    TPanel *PMemo;
    QTextEdit *NoteMemo;
    // The in-place title and date editors, hidden over the top of the text; made when first used.
    LazyWidget<QLineEdit> EditCaption;
    LazyWidget<QDateEdit> DatePicker;

    // NoteMenu, the window's popup menu: made when first popped up (null until then); its items
    // exist from the start.
    QMenu *NoteMenu = nullptr;
    QAction *menuSendTo, *menuVoiceMemo, *menuPinletNotes, *menuNoteSettings, *menuStayOnTop, *menuLockNote,
        *menuNoteAlarm, *separatorBeforeFonts, *menuFonts, *menuColor, *menuEditText, *separatorBeforeFindText,
        *menuFindtext, *menuCalculate, *menuHotlink, *menuSplit, *menuSaveNote, *menuHidenote, *menuPrintnote,
        *menuDeletenote;
    // CaptionMenu, the caption bar's popup menu, made like NoteMenu.
    QMenu *CaptionMenu = nullptr;
    QAction *menuChangeDate, *Today, *SpecifyDate, *menuCaptionColor;
    // Screen point where NoteMenu was last opened.
    QPoint NoteMenuPopupPoint;

    // Fields.
    int NoteNumber = 0;
    TDateTime NoteDate = 0;
    QString CaptionText;
    bool OnLeftEdge = false;
    bool OnRightEdge = false;
    bool OnTopEdge = false;
    bool OnBottomEdge = false;
    noteframe::SizeMode SizeMode = noteframe::SizeMode::None;
    bool MouseIsDown = false;
    bool AlarmOn = false;
    TDateTime AlarmDate = 0;
    TDateTime AlarmTime = 0;
    bool AlarmFired = false;
    QString AlarmSound;
    bool EditExistingAlarm = false;

    void FormCreate();
    void FormResize();
    void UpdateNoteLayout();
    void UpdateNoteMenu();

    // Writes the note file.
    void menuSaveNoteClick();
    // Path of this note's file (".txt") or voice memo (".wav").
    QString notePath(const char *extension) const;

    // Shows the window and brings it to the front.
    void showNote();
    // Focuses the text: activates the window and raises it above the others.
    void focusNote();

    // Moving and resizing: the edge bands of the two panels act as the window's frame, the caption
    // label moves the window.
    void PCaptionMouseDown(Qt::MouseButton Button, int X, int Y);
    void PCaptionMouseMove(int X, int Y);
    void PCaptionMouseUp(Qt::MouseButton Button, int X, int Y);
    void PMemoMouseDown(Qt::MouseButton Button, int X, int Y);
    void PMemoMouseMove(int X, int Y);
    void PMemoMouseUp(Qt::MouseButton Button, int X, int Y);
    void SetCursor();
    void NoteCaptionMouseDown(Qt::MouseButton Button, int X, int Y);

    // Commands.
    void NoteCaptionDblClick();
    void EditCaptionKeyPress(QChar Key);
    void TodayClick();
    void SpecifyDateClick();
    void DatePickerKeyPress(QChar Key);
    void DatePickerCloseUp();
    void PCaptionClick();
    void NoteCaptionClick();
    void PMemoClick();
    void menuLockNoteClick();
    void menuColorClick();
    void menuCaptionColorClick();
    void menuFontsClick();
    void menuHidenoteClick();
    void menuStayOnTopClick();
    void menuPinletNotesClick();
    void menuSendToClick();
    void menuNoteAlarmClick();
    // The voice-memo recorder for this note (the icon's double-click plays the memo at once).
    void menuVoiceMemoClick();
    void imgVoiceMemoDblClick();
    // Opens the find dialog, searching from this note.
    void menuFindtextClick();
    // Deletes the note, keeping it (and its memo) as the one note that can be restored.
    void menuDeletenoteClick();
    void imgAlarmDblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // Shows the recorder for this note, unless it is already open for a note.
    void openRecorder(bool autoPlay);
    QMenu *noteMenu();
    QMenu *captionMenu();
    // Watches the calendar of DatePicker for its closing, making the calendar if it is not there yet.
    void watchCalendarPopup();
    // Make the in-place editors, at the place and size the layout gives them.
    QLineEdit *makeEditCaption();
    QDateEdit *makeDatePicker();
    // Closes the date and title editors (the date first) without taking their values.
    void hideEditors();
    void connectControls();
    void FormActivate();
    void FormShow();
    // Takes the edge flags of a pointer move over a panel and chooses the mode.
    void setEdges(const noteframe::Edges &edges);
    // Resizes the window by the frozen mode's steps for a pointer move over one of the panels.
    void resizeBy(bool onMemo, int X, int Y);
    // Runs the shared colour dialog on a panel's colour.
    void chooseColor(TPanel *panel);
    // Pops up a panel's menu at a screen point.
    void popupPanelMenu(TPanel *panel, const QPoint &point);
    bool panelEvent(TPanel *panel, QEvent *event);
    bool noteCaptionEvent(QEvent *event);

    Ui::TFormNote *ui;
    MenuTable m_noteMenu;
    MenuTable m_captionMenu;
    // The calendar popup of DatePicker, whose closing is the picker's close-up.
    QWidget *m_calendarPopup = nullptr;
    // The panel that got a right-button press whose release has not come yet: its menu opens at
    // the release, so a right-button drag on a band resizes first.
    TPanel *m_rightPressPanel = nullptr;
    // A move by the caption label lasts while the left button stays down (m_labelMove); the pointer
    // keeps its offset from the window's top-left corner. The release that ends it is no click
    // (m_labelMoveEnded, until the next press).
    bool m_labelMove = false;
    bool m_labelMoveEnded = false;
    QPoint m_labelMoveOffset;
};

// Keeps a text control quick with paragraphs of megabytes: it wraps at word boundaries, or anywhere
// when a paragraph is so long that word wrapping would take minutes.
void fitLongParagraphs(QTextEdit *edit);

// The text of a note's text control with "\n" line breaks.
QString notePlainText(const QTextEdit *edit);

// The display lines of a text control as its layout wraps them, at most `maxLines`; a paragraph that
// wraps gives one line per display line, without line ends.
QStringList noteDisplayLines(const QTextEdit *edit, int maxLines);

// The "mailto:" link that sends a note (RFC 6068): the subject is the caption label's text followed
// directly by the title; the body is the lines up to the first empty one (at most 3001), each
// followed by a line break. Subject and body are UTF-8, percent-encoded. The link holds at most
// 3000 bytes and is cut only between whole characters.
QString buildMailtoLink(const QString &captionLabelText, const QString &captionText, const QStringList &lines);

// The arithmetic of the borderless frame: which edge bands hold the pointer, the resize mode they
// select and the cursor that shows it, and the resize steps. Coordinates are the pointer's, relative
// to the panel that gets the move; geometries are the window's.
namespace noteframe {

struct Edges {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};

// Caption bar: columns 0-3, the last four columns, rows 0-3; no bottom band.
Edges captionEdges(int x, int y, int windowWidth);
// Body panel: columns 0-4, the last four columns, its last five rows; no top band.
Edges memoEdges(int x, int y, int windowWidth, int memoHeight);
// The mode the bands select; the conditions are checked in a fixed order, the last that holds wins.
SizeMode sizeMode(const Edges &edges);
// The cursor both panels show in a mode.
Qt::CursorShape sizeCursor(SizeMode mode);

// The steps; a step whose test fails returns the geometry unchanged (no clamping).
QRect leftStep(const QRect &g, int x);
QRect topStep(const QRect &g, int y);
QRect rightStep(const QRect &g, int x);
QRect bottomStep(const QRect &g, int y);
// The steps of a mode for a move over the caption bar or the body panel, in their order.
QRect resize(SizeMode mode, bool onMemo, const QRect &g, int x, int y);

} // namespace noteframe

// The note file: what one note holds on disk.
namespace notefile {

// Writes the 23 value lines and the text of a note.
void write(const QString &path, const TFormNote &note);

// Reads a note file into a note window as the loader does, line by line, so that a failing line
// leaves what was read before it applied. The memo check mark is set when `memoPath` is given and
// that file exists. Returns whether line 7 says the note is shown. Throws EInOutError or EConvertError.
bool read(const QString &path, TFormNote &note, const QString &memoPath);

} // namespace notefile
