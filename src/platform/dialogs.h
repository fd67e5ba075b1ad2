#pragma once
// Modal common dialogs (colour, font, open file) run through one place, so tests can answer them.
#include <QStringList>
#include <functional>

class QDialog;
class QMessageBox;
class QSize;
class QWidget;

namespace dialogs {

// Runs the dialog modally; true when the user confirmed it. The dialog is modal to its owner only:
// the tray icon, its menu, the play window and the other notes keep working while it is open. The
// command waits for the dialog's end in a nested event loop.
bool execute(QDialog *dialog);

// The same without the test hook: for the program's message and error boxes.
int runModal(QDialog *dialog);

// The window a dialog is modal to: its owner when that is showing; otherwise (the hidden main window
// owns the common dialogs, the recorder has no owner) the window whose command opened it, the one
// that had the user's last click or key (through its menu).
QWidget *modalOwner(const QDialog *dialog);

// A dialog without a default or cancel button: Enter clicks the push button that has the focus and
// nothing else, and Escape does nothing (only the close box closes it). Call once the dialog's
// buttons exist.
void withoutDefaultButton(QDialog *dialog);

// The frame of the program's own dialogs: a title bar with a close box only, the given size (fixed,
// or only the starting size), and the interface font.
enum class Sizing { Fixed, Starting };
void setUpFrame(QDialog *dialog, QSize size, Sizing sizing = Sizing::Fixed);
bool isEnterKey(int key);

// A message box is only as wide as its text needs, which can leave too little of the title bar for
// its caption between the window manager's buttons. This gives the box room for its caption as a
// title bar shows it (a larger, bold font) and for three title-bar buttons. Call before it is shown.
void fitCaption(QMessageBox *box);

// Asks for an existing file with the given name filters (Qt form, e.g. "音频文件 (*.mp3 *.wav)"),
// starting on the first filter. Returns the chosen full path, or empty when cancelled.
QString getOpenFileName(QWidget *parent, const QStringList &nameFilters);

// Tests: answers the next dialogs without showing them. The execute hook may change the dialog
// (set a colour or font) and returns whether it was confirmed; the open-file hook gets the filters
// and returns the chosen path. Empty functions restore the real dialogs.
void setExecuteHook(std::function<bool(QDialog *)> hook);
void setOpenFileHook(std::function<QString(const QStringList &nameFilters)> hook);

} // namespace dialogs
