#pragma once
// Modal common dialogs (colour, font, open file) run through one place, so tests can answer them.
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace dialogs {

// Runs the dialog modally; true when the user confirmed it.
bool execute(QDialog *dialog);

// A dialog without a default or cancel button: Enter clicks the push button that has the focus and
// nothing else, and Escape does nothing (only the close box closes it). Call once the dialog's
// buttons exist.
void withoutDefaultButton(QDialog *dialog);
bool isEnterKey(int key);

// Asks for an existing file with the given name filters (Qt form, e.g. "音频文件 (*.mp3 *.wav)"),
// starting on the first filter. Returns the chosen full path, or empty when cancelled.
QString getOpenFileName(QWidget *parent, const QStringList &nameFilters);

// Tests: answers the next dialogs without showing them. The execute hook may change the dialog
// (set a colour or font) and returns whether it was confirmed; the open-file hook gets the filters
// and returns the chosen path. Empty functions restore the real dialogs.
void setExecuteHook(std::function<bool(QDialog *)> hook);
void setOpenFileHook(std::function<QString(const QStringList &nameFilters)> hook);

} // namespace dialogs
