#pragma once
// A note window: a coloured caption bar with the note's date, title and state icons, and a body
// holding the note's text. Created, numbered and kept by the main window.
#include "platform/controls.h"
#include "platform/datetime.h"
#include "platform/menus.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QTextEdit;

namespace Ui {
class TFormNote;
}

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
    QLineEdit *EditCaption;
    QDateEdit *DatePicker;

    // NoteMenu, the window's popup menu.
    QMenu *NoteMenu;
    QAction *menuSendTo, *menuVoiceMemo, *menuPinletNotes, *menuNoteSettings, *menuStayOnTop, *menuLockNote,
        *menuNoteAlarm, *N2, *menuFonts, *menuColor, *menuEditText, *N1, *menuFindtext, *menuCalculate, *menuHotlink,
        *menuSplit, *menuSaveNote, *menuHidenote, *menuPrintnote, *menuDeletenote;
    // CaptionMenu, the caption bar's popup menu.
    QMenu *CaptionMenu;
    QAction *Changedate1, *Today, *SpecifyDate, *Captionsetting1;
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
    int SizeMode = 0;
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void FormActivate();
    void FormShow();

    Ui::TFormNote *ui;
    MenuTable m_noteMenu;
    MenuTable m_captionMenu;
};

// The text of a note's text control with "\n" line breaks.
QString notePlainText(const QTextEdit *edit);

// The note file: what one note holds on disk.
namespace notefile {

// Writes the 23 value lines and the text of a note.
void write(const QString &path, const TFormNote &note);

// Reads a note file into a note window as the loader does, line by line, so that a failing line
// leaves what was read before it applied. The memo check mark is set when `memoPath` is given and
// that file exists. Returns whether line 7 says the note is shown. Throws EInOutError or EConvertError.
bool read(const QString &path, TFormNote &note, const QString &memoPath);

} // namespace notefile
