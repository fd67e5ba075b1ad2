#pragma once
// The find dialog: searches the note texts for a string, visiting the notes in slot order from the
// current note, and selects the first occurrence in the first note that holds it.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TFormFindText;
}

class TFormFindText : public QDialog {
    Q_OBJECT
public:
    // Created for one search, owned by the window whose command opened it.
    explicit TFormFindText(QWidget *owner);
    ~TFormFindText() override;

    // Controls.
    QLabel *lblFindWhat;
    QLineEdit *edFindText;
    QCheckBox *cbSearchAll;
    QCheckBox *cbWholeWord;
    QCheckBox *cbMatchCase;
    QPushButton *btnFind;
    QPushButton *btnCancel;
    QPushButton *btnHelp;
    QFrame *divider;
    QLabel *lblF3Hint;

    // Searches the notes; closes the dialog when found, tells the user otherwise.
    void btnFindClick();
    void btnCancelClick();
    // Enter (character 13) clicks btnFind; the key itself passes on.
    void edFindTextKeyPress(QChar Key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::TFormFindText *ui;
};

// Creates the find dialog owned by `owner`, shows it modally and frees it, also after an error. The
// search starts at FormMain's CurrentNote, which the opening command sets.
void runFindDialog(QWidget *owner);

namespace findtext {

// The slots 1..100 in the order a search starting at `start` visits them: start..100, then 1..start-1.
// A start outside 1..100 starts at 1.
QList<int> visitOrder(int start);

// Position of the first occurrence of `s` in `text`, or -1. With `wholeWord` an occurrence counts only
// when it neither starts nor ends inside a word: letters, digits, marks and "_" join into words, while
// each Chinese or Japanese character is a word of its own. Without `matchCase` letters match whatever
// their case. An empty `s` is found nowhere.
int findInText(const QString &text, const QString &s, bool wholeWord, bool matchCase);

} // namespace findtext
