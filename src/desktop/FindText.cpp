#include "desktop/FindText.h"

#include "desktop/main.h"
#include "desktop/note.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "ui_findtext.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Characters that join with their neighbours into one word. Chinese and Japanese characters do not:
// text in those scripts has no spaces, and each character counts as a word of its own.
bool joinsWord(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return false;
    default:
        return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
    }
}

// The code point that ends just before position p, and the one that starts at p.
char32_t codePointBefore(const QString &text, qsizetype p)
{
    const QChar c = text.at(p - 1);
    if (c.isLowSurrogate() && p >= 2 && text.at(p - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(p - 2), c);
    return c.unicode();
}

char32_t codePointAt(const QString &text, qsizetype p)
{
    const QChar c = text.at(p);
    if (c.isHighSurrogate() && p + 1 < text.size() && text.at(p + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(p + 1));
    return c.unicode();
}

// Whether position p lies between two words rather than inside one.
bool wordBoundary(const QString &text, qsizetype p)
{
    if (p <= 0 || p >= text.size())
        return true;
    return !(joinsWord(codePointBefore(text, p)) && joinsWord(codePointAt(text, p)));
}

} // namespace

namespace findtext {

QList<int> visitOrder(int start)
{
    if (start < 1 || start > TFormMain::MaxNotes)
        start = 1;
    QList<int> order;
    order.reserve(TFormMain::MaxNotes);
    for (int n = start; n <= TFormMain::MaxNotes; ++n)
        order.append(n);
    for (int n = 1; n < start; ++n)
        order.append(n);
    return order;
}

int findInText(const QString &text, const QString &s, bool wholeWord, bool matchCase)
{
    if (s.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype p = text.indexOf(s, 0, cs); p >= 0; p = text.indexOf(s, p + 1, cs))
        if (!wholeWord || (wordBoundary(text, p) && wordBoundary(text, p + s.size())))
            return int(p);
    return -1;
}

} // namespace findtext

TFormFindText::TFormFindText(QWidget *owner) : QDialog(owner), ui(new Ui::TFormFindText)
{
    ui->setupUi(this);
    lblFindWhat = ui->lblFindWhat;
    edFindText = ui->edFindText;
    cbSearchAll = ui->cbSearchAll;
    cbWholeWord = ui->cbWholeWord;
    cbMatchCase = ui->cbMatchCase;
    btnFind = ui->btnFind;
    btnCancel = ui->btnCancel;
    btnHelp = ui->btnHelp;
    divider = ui->divider;
    lblF3Hint = ui->lblF3Hint;

    dialogs::setUpFrame(this, QSize(393, 125));
    move(424, 111);
    for (QLabel *label : {lblFindWhat, lblF3Hint})
        label->adjustSize();

    // No button is a default button: Enter clicks btnFind from the text box, or the button that has the
    // focus, and nothing else.
    edFindText->installEventFilter(this);
    dialogs::withoutDefaultButton(this);
    connect(btnFind, &QPushButton::clicked, this, [this] { runHandler([this] { btnFindClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { runHandler([this] { btnCancelClick(); }); });

    edFindText->setFocus(Qt::OtherFocusReason);
}

TFormFindText::~TFormFindText() { delete ui; }

void TFormFindText::btnFindClick()
{
    const QString s = edFindText->text();
    const bool wholeWord = cbWholeWord->isChecked();
    const bool matchCase = cbMatchCase->isChecked();
    for (int n : findtext::visitOrder(FormMain->CurrentNote)) {
        TFormNote *note = FormMain->Notes[size_t(n)];
        if (!FormMain->NoteUsed[size_t(n)] || FormMain->slotReserved(n) || !note)
            continue;
        // Every used note on the way is shown, whether or not it holds the text.
        note->showNote();
        QTextCursor cursor = note->NoteMemo->textCursor();
        cursor.setPosition(cursor.selectionStart());
        note->NoteMemo->setTextCursor(cursor);
        const int p = findtext::findInText(notePlainText(note->NoteMemo), s, wholeWord, matchCase);
        if (p < 0)
            continue;
        note->focusNote();
        cursor.setPosition(p);
        cursor.setPosition(p + int(s.size()), QTextCursor::KeepAnchor);
        note->NoteMemo->setTextCursor(cursor);
        note->NoteMemo->setFocus(Qt::OtherFocusReason);
        close();
        return;
    }
    // The message box runs its own loop; the dialog may go with its owner meanwhile.
    QPointer<TFormFindText> self(this);
    Application::messageBox(QStringLiteral("找不到 \"") + s + QLatin1Char('"'), QStringLiteral("查找"),
                            QMessageBox::Information);
    if (self)
        edFindText->setFocus(Qt::OtherFocusReason);
}

void TFormFindText::btnCancelClick() { close(); }

void TFormFindText::edFindTextKeyPress(QChar Key)
{
    if (Key == QChar(13))
        btnFind->click();
}

bool TFormFindText::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == edFindText) {
            const QPointer<QObject> guard(watched);
            const QChar Key = dialogs::isEnterKey(key->key()) ? QChar(13)
                              : key->text().isEmpty()         ? QChar()
                                                              : key->text().at(0);
            runHandler([&] { edFindTextKeyPress(Key); });
            // The key goes on to the box, unless the box went with the dialog meanwhile.
            if (!guard)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void runFindDialog(QWidget *owner)
{
    // Freed on every path; it may already be gone when its owner went while it was open.
    QPointer<TFormFindText> dialog;
    try {
        dialog = new TFormFindText(owner);
        dialogs::execute(dialog);
    } catch (...) {
        delete dialog.data();
        throw;
    }
    delete dialog.data();
}
