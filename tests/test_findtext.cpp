// The find dialog: the text search and the visit order, the search over the notes (which notes are
// shown, the selection, the focus, not found), its keys, its controls at each opening, and the two
// commands that open it.
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/FindText.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTextCursor>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// One message box as the hook received it; tests compare its text, caption and icon with the
// expected values.
struct Message {
    QString text, caption;
    QMessageBox::Icon icon;
};

// A started program whose message boxes are recorded with their caption and icon; `onMessage` runs
// while a box is "open".
struct Fixture {
    // Started in the constructor; tests check its `errors` list to confirm a search raised no
    // program error.
    TestProgram program;
    // Filled in call order by the message box hook, so a test can check `size()` to count how many
    // boxes a single action raised.
    QList<Message> messages;
    // Optional. The hook calls it after recording the box and before answering Ok, so a test can
    // act, for example move the focus, while the box counts as open.
    std::function<void()> onMessage;

    // Passes an empty function, so the delegated constructor skips the prepare step and both
    // constructors start the program the same way.
    Fixture() : Fixture(std::function<void(TestProgram &)>()) {}
    // `prepare` writes files into the program folder before the program loads them.
    explicit Fixture(const std::function<void(TestProgram &)> &prepare)
    {
        // Must run before `start()`, because the program reads the prepared files while it starts.
        if (prepare)
            prepare(program);
        // The message box hook is set only after `start()` returns, so `messages` holds only boxes
        // raised after start-up.
        program.start();
        Application::setMessageBoxHook([this](const QString &text, const QString &caption, QMessageBox::Icon icon) {
            messages.append({text, caption, icon});
            if (onMessage)
                onMessage();
            // Each recorded box answers Ok at once, so no modal box ever blocks the test.
            return QMessageBox::Ok;
        });
    }
    // Clears the execute hook so that a hook left by a test cannot answer dialogs opened after
    // this fixture is gone.
    ~Fixture() { dialogs::setExecuteHook({}); }
};

// Creates notes 1..count holding the given texts (by slot; missing ones get "nothing here").
void makeNotes(int count, const QHash<int, QString> &texts = {})
{
    // Relies on each double click on a fresh program filling the next free slot, so the n-th
    // click's note is `Notes[n]`.
    for (int n = 1; n <= count; ++n) {
        FormMain->FormDblClick();
        // Slots missing from `texts` get the default text, which holds none of the words the tests
        // search for, so a search finds only text a test placed on purpose.
        FormMain->Notes[size_t(n)]->NoteMemo->setPlainText(texts.value(n, QStringLiteral("nothing here")));
    }
}

// After this, `shownNotes()` lists exactly the notes a later search made visible.
void hideAll()
{
    FormMain->forEachNote([](int, TFormNote *note) { note->hide(); });
}

// Frees a slot as deleting its note does.
void freeSlot(int n)
{
    // The note object stays in `Notes`, so `shownNotes()` still looks at it and finds it hidden,
    // and only `NoteUsed` marks the slot as free.
    FormMain->Notes[size_t(n)]->hide();
    FormMain->NoteUsed[size_t(n)] = false;
}

// Gives the visible slots in ascending order over 1..MaxNotes, skipping null entries, so it can be
// compared directly with `range()` or list literals.
QList<int> shownNotes()
{
    QList<int> shown;
    for (int n = 1; n <= TFormMain::MaxNotes; ++n)
        if (FormMain->Notes[size_t(n)] && FormMain->Notes[size_t(n)]->isVisible())
            shown << n;
    return shown;
}

// Includes both ends; gives an empty list when `from > to`.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list << n;
    return list;
}

// Answers the next find dialog: `act` works on it while it is shown (for real, without a modal loop,
// so that keys and focus act as on the screen). Returns whether the dialog was opened.
bool answerDialog(const std::function<void()> &open, const std::function<void(TFormFindText *)> &act)
{
    // Captured by reference. This is safe because the hook is removed before this function
    // returns.
    bool opened = false;
    // The hook stands in for the modal run of the dialog. Anything that opens a dialog through
    // `dialogs` during `open()` reaches this lambda instead.
    dialogs::setExecuteHook([&](QDialog *dialog) {
        auto *find = qobject_cast<TFormFindText *>(dialog);
        // Any other dialog passing through the hook fails the test loudly, instead of being driven
        // as if it were the find dialog.
        if (!find)
            throw std::logic_error("not the find dialog");
        opened = true;
        // Shown without a modal loop, so key clicks, mouse clicks and focus changes from QTest go
        // through the normal event handling.
        find->show();
        // `act` runs synchronously inside `open()`. By the time `open()` returns, all checks
        // inside `act` have run.
        act(find);
        return false;
    });
    open();
    // Removed so that a later dialog in the same test does not reuse this lambda and its stale
    // references.
    dialogs::setExecuteHook({});
    return opened;
}

// Opens the dialog with `FormMain` as its owner. The search starts wherever
// `FormMain->CurrentNote` points.
void runDialog(const std::function<void(TFormFindText *)> &act)
{
    answerDialog([] { runFindDialog(FormMain); }, act);
}

// Both options default to false, which matches the state the dialog has at each opening.
struct Options {
    bool wholeWord = false;
    bool matchCase = false;
};

// Types s into a dialog opened at `start`, clicks btnFind and returns whether the dialog closed.
bool search(int start, const QString &s, Options options = {})
{
    // Set before the dialog opens, because the search starts from `CurrentNote`.
    FormMain->CurrentNote = start;
    bool closed = false;
    runDialog([&](TFormFindText *dialog) {
        // Typed key by key, so the text reaches `edFindText` as if a user typed it.
        QTest::keyClicks(dialog->edFindText, s);
        dialog->cbWholeWord->setChecked(options.wholeWord);
        dialog->cbMatchCase->setChecked(options.matchCase);
        QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
        // A successful search closes the dialog, and a failed one leaves it open. So "not visible"
        // after the click means found.
        closed = !dialog->isVisible();
    });
    return closed;
}

// Qt's `selectedText()` gives line breaks as U+2029. The tests therefore compare only selections
// within a single line.
QString selectedText(TFormNote *note) { return note->NoteMemo->textCursor().selectedText(); }

} // namespace

// Each private slot is one test. A slot ending in `_data` supplies the rows for the test of the
// same name.
class TestFindText : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { silencePlatformWarnings(); }

    // ---- The search in one text ----

    void findInText_data()
    {
        // Each row gives a text, a search string, the two options, and the expected UTF-16 index
        // of the match.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        // `-1` means no match.
        QTest::addColumn<int>("position");

        // "buy " has four characters, so "milk" starts at index 4.
        QTest::newRow("plain") << "buy milk and eggs"
                               << "milk" << false << false << 4;
        QTest::newRow("absent") << "buy milk"
                                << "bread" << false << false << -1;
        QTest::newRow("first of two") << "abc xyz abc"
                                      << "abc" << false << false << 0;
        QTest::newRow("at the very end") << "abc xyz"
                                         << "xyz" << false << false << 4;
        QTest::newRow("longer than text") << "ab"
                                          << "abc" << false << false << -1;
        QTest::newRow("empty text") << ""
                                    << "a" << false << false << -1;
        // An empty search string never matches, whatever the options.
        QTest::newRow("empty s") << "abc"
                                 << "" << false << false << -1;
        QTest::newRow("empty s, whole word") << "abc"
                                             << "" << true << true << -1;
        // A blank is searched like any other character: the first of the two spaces in "a  b" is
        // at index 1.
        QTest::newRow("blank s counts") << "a  b"
                                        << " " << false << false << 1;
        QTest::newRow("capitals find lower case") << "say hello"
                                                  << "HELLO" << false << false << 4;
        QTest::newRow("capitals, case matched") << "say hello"
                                                << "HELLO" << false << true << -1;
        // With case matched, "Hello" at index 0 is passed over and the exact "hello" at 6 is
        // returned.
        QTest::newRow("case matched skips to exact") << "Hello hello"
                                                     << "hello" << false << true << 6;
        // Characters are compared one to one: "ß" is not expanded to "SS", so the five-character
        // text cannot match the six-character string.
        QTest::newRow("letters match one for one") << "grüße"
                                                   << "GRÜSSE" << false << false << -1;
        QTest::newRow("accented capitals") << "ÄPFEL"
                                           << "äpfel" << false << false << 0;
        QTest::newRow("inside a word") << "concatenate"
                                       << "cat" << false << false << 3;
        QTest::newRow("whole word: not inside") << "concatenate"
                                                << "cat" << true << false << -1;
        // "concatenate" has 11 characters, followed by " a " (indices 11–13), so the whole-word
        // "cat" starts at 14.
        QTest::newRow("whole word: later whole one") << "concatenate a cat"
                                                     << "cat" << true << false << 14;
        QTest::newRow("whole word: prefix of a word") << "cats cat"
                                                      << "cat" << true << false << 5;
        QTest::newRow("whole word: start and end") << "cat"
                                                   << "cat" << true << false << 0;
        QTest::newRow("whole word: punctuation") << "(cat)."
                                                 << "cat" << true << false << 1;
        QTest::newRow("whole word: line break") << "dog\ncat\n"
                                                << "cat" << true << false << 4;
        // A digit counts as a word character, so "cat2" is passed over and the match is at 5.
        QTest::newRow("whole word: digits join") << "cat2 cat"
                                                 << "cat" << true << false << 5;
        // The underscore also joins words, so "cat_x" is passed over and the match is at 6.
        QTest::newRow("whole word: underscore joins") << "cat_x cat"
                                                      << "cat" << true << false << 6;
        QTest::newRow("whole word and case") << "Cat cat"
                                             << "cat" << true << true << 4;
        // "Cat" inside "xCat" is preceded by a letter and rejected. Ignoring case, the next "Cat"
        // at 5 is accepted.
        QTest::newRow("whole word, no case") << "xCat Cat"
                                             << "cat" << true << false << 5;
        QTest::newRow("whole word: several words") << "a big cat"
                                                   << "big cat" << true << false << 2;
        QTest::newRow("Chinese") << "明天买牛奶"
                                 << "牛奶" << false << false << 3;
        // Ideographs are not treated as joining each other, so "牛奶" between other ideographs still
        // counts as a whole word at 3.
        QTest::newRow("Chinese, whole word") << "明天买牛奶和面包"
                                             << "牛奶" << true << false << 3;
        QTest::newRow("Chinese beside Latin") << "买milk牛奶"
                                              << "milk" << true << false << 1;
        // The boundary between a Latin letter and an ideograph is a word boundary, so the
        // ideograph at 4 is accepted.
        QTest::newRow("Latin beside Chinese") << "milk牛奶"
                                              << "牛" << true << false << 4;
        // Full-width Latin letters are letters, so the full-width "C" joins the match and there is
        // no whole word.
        QTest::newRow("full-width letters join") << "ＡＢＣ"
                                                 << "ＡＢ" << true << false << -1;
        // The first ideograph is outside the BMP and takes two UTF-16 units, so "cat" starts at
        // index 2.
        QTest::newRow("non-BMP ideograph") << "𠀀cat"
                                           << "cat" << true << false << 2;
    }

    // Checks the pure text search on its own, with no notes or dialog involved.
    void findInText()
    {
        QFETCH(QString, text);
        QFETCH(QString, s);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        QFETCH(int, position);
        QCOMPARE(findtext::findInText(text, s, wholeWord, matchCase), position);
    }

    // ---- The visit order ----

    void visitOrder_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("head");
        QTest::addColumn<QList<int>>("tail");

        // Only the head and tail of each order are checked exactly; the middle is covered by the
        // set check in `visitOrder()`.
        QTest::newRow("1") << 1 << QList<int>{1, 2, 3} << QList<int>{98, 99, 100};
        QTest::newRow("3") << 3 << QList<int>{3, 4, 5} << QList<int>{100, 1, 2};
        // From 9 the order runs 9..100 and then wraps round to 1..8.
        QTest::newRow("9") << 9 << QList<int>{9, 10} << QList<int>{100, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("100") << 100 << QList<int>{100, 1, 2} << QList<int>{97, 98, 99};
        // Starts outside 1..100 behave like a start at 1.
        QTest::newRow("0 as 1") << 0 << QList<int>{1, 2} << QList<int>{99, 100};
        QTest::newRow("negative as 1") << -7 << QList<int>{1, 2} << QList<int>{99, 100};
        QTest::newRow("101 as 1") << 101 << QList<int>{1, 2} << QList<int>{99, 100};
    }

    void visitOrder()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, head);
        QFETCH(QList<int>, tail);
        const QList<int> order = findtext::visitOrder(start);
        // Size 100 together with set equality proves that each slot appears exactly once, with no
        // duplicates.
        QCOMPARE(order.size(), 100);
        const QList<int> all = range(1, 100);
        QCOMPARE(QSet<int>(order.begin(), order.end()), QSet<int>(all.begin(), all.end()));
        // For start 3 the order is 3..100 followed by 1, 2, so the head is 3, 4, 5 and the tail is
        // 100, 1, 2.
        QCOMPARE(order.mid(0, head.size()), head);
        QCOMPARE(order.mid(order.size() - tail.size()), tail);
    }

    // ---- The search over the notes ----

    void visitsFromTheCurrentNoteAndSelectsTheFind()
    {
        Fixture f;
        // In note 8, "first line" takes indices 0–9, the two line breaks take 10–11 and "then "
        // takes 12–16. So "Find Me" starts at 17.
        makeNotes(10, {{8, QStringLiteral("first line\n\nthen Find Me here, find me")}});
        hideAll();
        // A selection in a visited note is collapsed to its start; one in a note after the find stays.
        QTextCursor five = FormMain->Notes[5]->NoteMemo->textCursor();
        // The anchor is at 9 and the caret at 2. Collapsing this selection to its start leaves the
        // caret at 2.
        five.setPosition(9);
        five.setPosition(2, QTextCursor::KeepAnchor);
        FormMain->Notes[5]->NoteMemo->setTextCursor(five);
        // Note 9 comes after the find, so the search never visits it and its selection of indices
        // 1–4 must survive.
        QTextCursor nine = FormMain->Notes[9]->NoteMemo->textCursor();
        nine.setPosition(1);
        nine.setPosition(4, QTextCursor::KeepAnchor);
        FormMain->Notes[9]->NoteMemo->setTextCursor(nine);

        // Case is ignored by default, so the typed "find me" matches "Find Me" before the
        // lower-case copy later in the text.
        QVERIFY(search(3, QStringLiteral("find me")));
        // Every note visited, 3 to 8, is shown. Notes 9 and 10 are not visited and stay hidden.
        QCOMPARE(shownNotes(), range(3, 8));
        TFormNote *eight = FormMain->Notes[8];
        QCOMPARE(eight->NoteMemo->textCursor().selectionStart(), 17);
        QCOMPARE(selectedText(eight), QStringLiteral("Find Me"));
        // Window activation happens asynchronously, so the comparison is retried until it holds.
        QTRY_COMPARE(QApplication::activeWindow(), eight);
        QCOMPARE(QApplication::focusWidget(), eight->NoteMemo);
        QVERIFY(!FormMain->Notes[5]->NoteMemo->textCursor().hasSelection());
        QCOMPARE(FormMain->Notes[5]->NoteMemo->textCursor().position(), 2);
        // The default text starts "nothing", so indices 1–4 are "oth".
        QCOMPARE(selectedText(FormMain->Notes[9]), QStringLiteral("oth"));
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.program.errors.isEmpty());
    }

    void wrapsAroundPastTheLastSlot()
    {
        Fixture f;
        makeNotes(10, {{2, QStringLiteral("the key is under the mat")}});
        hideAll();
        // The order from 9 is 9, 10, then slots 11..100 (all free), then 1 and 2. Only the used
        // notes visited are shown.
        QVERIFY(search(9, QStringLiteral("key")));
        QCOMPARE(shownNotes(), (QList<int>{1, 2, 9, 10}));
        QCOMPARE(selectedText(FormMain->Notes[2]), QStringLiteral("key"));
        QTRY_COMPARE(QApplication::activeWindow(), FormMain->Notes[2]);
    }

    void notFoundShowsEveryNoteAndTellsTheUser()
    {
        Fixture f;
        makeNotes(4);
        hideAll();
        bool stayedOpen = false;
        QWidget *focusAfter = nullptr;
        // Notes 1–4 hold only the default text, so the search from note 1 visits all of them and
        // finds nothing.
        FormMain->CurrentNote = 1;
        runDialog([&](TFormFindText *dialog) {
            // While the box is open the focus is elsewhere; it comes back to the text box.
            f.onMessage = [dialog] { dialog->cbMatchCase->setFocus(); };
            QTest::keyClicks(dialog->edFindText, QStringLiteral("zebra"));
            QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
            stayedOpen = dialog->isVisible();
            focusAfter = dialog->focusWidget();
            QCOMPARE(focusAfter, static_cast<QWidget *>(dialog->edFindText));
            // The typed text is kept, so the user can edit it and search again.
            QCOMPARE(dialog->edFindText->text(), QStringLiteral("zebra"));
        });
        QVERIFY(stayedOpen);
        // On not found, every used note visited ends up shown.
        QCOMPARE(shownNotes(), range(1, 4));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].text, QStringLiteral("找不到 \"zebra\""));
        QCOMPARE(f.messages[0].caption, QStringLiteral("查找"));
        QCOMPARE(f.messages[0].icon, QMessageBox::Information);
        QVERIFY(f.program.errors.isEmpty());
    }

    void emptyTextFindsNothing()
    {
        Fixture f;
        makeNotes(2);
        hideAll();
        // With an empty string the dialog stays open. `search` returns false.
        QVERIFY(!search(1, QString()));
        // An empty string still walks and shows every note before reporting nothing found.
        QCOMPARE(shownNotes(), range(1, 2));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].text, QStringLiteral("找不到 \"\""));
    }

    void searchTextIsTakenAsTyped()
    {
        Fixture f;
        // The search starts at note 2, whose text has no blank after "tea", so it wraps to note 1.
        makeNotes(2, {{1, QStringLiteral("tea time")}, {2, QStringLiteral("teatime")}});
        // The blank is part of the text searched for.
        QVERIFY(search(2, QStringLiteral("tea ")));
        QCOMPARE(selectedText(FormMain->Notes[1]), QStringLiteral("tea "));
    }

    void startOnAFreeOrInvalidSlot_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("shown");
        // Slots 2 and 3 are freed, so a start at 3 skips to 4, and 4 is the only note shown.
        QTest::newRow("free slot") << 3 << QList<int>{4};
        // Invalid starts begin at 1, whose "apple" is found at once.
        QTest::newRow("0 starts at 1") << 0 << QList<int>{1};
        QTest::newRow("beyond 100") << 250 << QList<int>{1};
        QTest::newRow("negative") << -1 << QList<int>{1};
    }

    void startOnAFreeOrInvalidSlot()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, shown);
        Fixture f;
        // Only slots 1 and 4 hold "apple". Freeing 2 and 3 leaves just 1, 4 and 5 in use.
        makeNotes(5, {{1, QStringLiteral("apple")}, {4, QStringLiteral("apple")}});
        freeSlot(2);
        freeSlot(3);
        hideAll();
        QVERIFY(search(start, QStringLiteral("apple")));
        QCOMPARE(shownNotes(), shown);
        // The last shown slot is always the one where the search stopped.
        QCOMPARE(selectedText(FormMain->Notes[size_t(shown.last())]), QStringLiteral("apple"));
        QVERIFY(f.program.errors.isEmpty());
    }

    void damagedNotesArePassedOver()
    {
        // Note 2's file does not load: its slot is kept out of every command, the search included.
        Fixture f([](TestProgram &program) {
            // Notes 1 and 3 get the note lines with "plum" appended to them.
            QStringList good = TestProgram::noteLines();
            good.append(QStringLiteral("plum"));
            program.writeFile(QStringLiteral("note/1.txt"), good, false);
            QStringList bad = TestProgram::noteLines();
            // Replacing the first line is what makes note 2 fail to load.
            bad[0] = QStringLiteral("left");
            program.writeFile(QStringLiteral("note/2.txt"), bad, false);
            program.writeFile(QStringLiteral("note/3.txt"), good, false);
        });
        // Loading failed for exactly one file, note 2.
        QCOMPARE(f.program.errors.size(), 1);
        QVERIFY(FormMain->slotReserved(2));
        hideAll();
        // Not found: notes 1 and 3 are shown and reserved slot 2 stays hidden.
        QVERIFY(!search(1, QStringLiteral("pear")));
        QCOMPARE(shownNotes(), (QList<int>{1, 3}));
        hideAll();
        // A start on reserved slot 2 moves on to 3, so note 1's "plum" is not reached.
        QVERIFY(search(2, QStringLiteral("plum")));
        QCOMPARE(shownNotes(), QList<int>{3});
        QCOMPARE(selectedText(FormMain->Notes[3]), QStringLiteral("plum"));
    }

    void repeatedSearchSelectsTheFirstOccurrence()
    {
        Fixture f;
        makeNotes(1, {{1, QStringLiteral("abc xyz abc")}});
        TFormNote *note = FormMain->Notes[1];
        // Two rounds. In each one the caret is moved to the end after the search.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(search(1, QStringLiteral("abc")));
            // The match is taken from the start of the text, not from the caret, so indices 0–3
            // are selected both times.
            QCOMPARE(note->NoteMemo->textCursor().selectionStart(), 0);
            QCOMPARE(note->NoteMemo->textCursor().selectionEnd(), 3);
            // The caret moved past the first occurrence: the next search still finds the first one.
            QTextCursor end = note->NoteMemo->textCursor();
            end.movePosition(QTextCursor::End);
            note->NoteMemo->setTextCursor(end);
        }
    }

    void caseAndWholeWordOptions_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("foundIn"); // 0: not found

        // Note 1 "Concatenate", note 2 "the CAT sat", note 3 "a cat".
        QTest::newRow("case clear") << "cat" << false << false << 1;
        QTest::newRow("capitals, case clear") << "CAT" << false << false << 1;
        // With case matched, only "CAT" in note 2 matches.
        QTest::newRow("capitals, case ticked") << "CAT" << false << true << 2;
        // Whole word with case ignored: note 1 is rejected because the match is inside a word, and
        // note 2's "CAT" is accepted.
        QTest::newRow("whole word") << "cat" << true << false << 2;
        // Both options leave only the lower-case whole word in note 3.
        QTest::newRow("whole word and case") << "cat" << true << true << 3;
        QTest::newRow("case ticked, nowhere") << "Cat" << true << true << 0;
    }

    void caseAndWholeWordOptions()
    {
        QFETCH(QString, s);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        QFETCH(int, foundIn);
        Fixture f;
        makeNotes(
            3, {{1, QStringLiteral("Concatenate")}, {2, QStringLiteral("the CAT sat")}, {3, QStringLiteral("a cat")}});
        hideAll();
        QCOMPARE(search(1, s, {wholeWord, matchCase}), foundIn != 0);
        // The search shows notes 1 to the one where it stopped, or all three when nothing is
        // found.
        QCOMPARE(shownNotes(), range(1, foundIn ? foundIn : 3));
        if (foundIn)
            QCOMPARE(selectedText(FormMain->Notes[size_t(foundIn)]).toLower(), s.toLower());
        else
            QCOMPARE(f.messages.size(), 1);
    }

    void enterInTheTextBoxSearches()
    {
        Fixture f;
        makeNotes(2, {{2, QStringLiteral("hidden treasure")}});
        hideAll();
        FormMain->CurrentNote = 1;
        bool closed = false;
        runDialog([&](TFormFindText *dialog) {
            QTest::keyClicks(dialog->edFindText, QStringLiteral("treasure"));
            // Return in the text box starts the search, even though no button is a default button.
            QTest::keyClick(dialog->edFindText, Qt::Key_Return);
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(shownNotes(), range(1, 2));
        TFormNote *note = FormMain->Notes[2];
        QCOMPARE(selectedText(note), QStringLiteral("treasure"));
        QTRY_COMPARE(QApplication::activeWindow(), note);
        QCOMPARE(QApplication::focusWidget(), note->NoteMemo);

        // Not found: one search and one message for one key (keypad Enter too); the dialog stays open.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Cleared each round so the count covers only this key.
            f.messages.clear();
            bool open = false;
            runDialog([&](TFormFindText *dialog) {
                QTest::keyClicks(dialog->edFindText, QStringLiteral("gold"));
                QTest::keyClick(dialog->edFindText, key);
                open = dialog->isVisible();
                QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(dialog->edFindText));
            });
            QVERIFY(open);
            QCOMPARE(f.messages.size(), 1);
            QCOMPARE(f.messages[0].text, QStringLiteral("找不到 \"gold\""));
        }
    }

    void hiddenNoteIsShownAndFocused()
    {
        Fixture f;
        makeNotes(3, {{2, QStringLiteral("call the plumber")}});
        TFormNote *note = FormMain->Notes[2];
        note->hide();
        // Starting at the hidden note itself, the search finds the word in it and shows it again.
        QVERIFY(search(2, QStringLiteral("plumber")));
        QVERIFY(note->isVisible());
        QCOMPARE(selectedText(note), QStringLiteral("plumber"));
        QTRY_COMPARE(QApplication::activeWindow(), note);
        QCOMPARE(QApplication::focusWidget(), note->NoteMemo);
        // The tray menu knows the note is shown again.
        QVERIFY(!itemEnabled(FormMain->menuShowAllNotes));
    }

    // ---- The dialog ----

    void layoutAndInitialStateAtEachOpening()
    {
        Fixture f;
        makeNotes(1);
        // Two rounds. The second checks that the values left at the end of the first do not carry
        // over.
        for (int round = 0; round < 2; ++round) {
            runDialog([&](TFormFindText *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("在便条中查找..."));
                QCOMPARE(dialog->size(), QSize(393, 125));
                // Equal minimum and maximum sizes mean the user cannot resize the dialog.
                QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
                QCOMPARE(dialog->pos(), QPoint(424, 111));
                QCOMPARE(dialog->font().family(), QStringLiteral("宋体"));
                QCOMPARE(dialog->font().pixelSize(), 12);
                const Qt::WindowFlags flags = dialog->windowFlags();
                QVERIFY(flags & Qt::WindowCloseButtonHint);
                QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
                QCOMPARE(dialog->lblFindWhat->text(), QStringLiteral("查找什么"));
                QCOMPARE(dialog->cbSearchAll->text(), QStringLiteral("搜索全部便条"));
                QCOMPARE(dialog->cbWholeWord->text(), QStringLiteral("全字匹配"));
                QCOMPARE(dialog->cbMatchCase->text(), QStringLiteral("区分大小写"));
                QCOMPARE(dialog->btnFind->text(), QStringLiteral("查找"));
                QCOMPARE(dialog->btnCancel->text(), QStringLiteral("取消"));
                QCOMPARE(dialog->btnHelp->text(), QStringLiteral("帮助"));
                QCOMPARE(dialog->lblF3Hint->text(), QStringLiteral("按 F3 查找下一个  )"));
                // Both are hidden at each opening.
                QVERIFY(!dialog->divider->isVisible());
                QVERIFY(!dialog->lblF3Hint->isVisible());
                QCOMPARE(dialog->edFindText->geometry(), QRect(88, 14, 185, 21));
                QCOMPARE(dialog->btnFind->geometry(), QRect(296, 16, 65, 25));
                // No button is a default or auto-default button, so Return is never routed to a
                // button the dialog picks itself.
                for (QPushButton *button : {dialog->btnFind, dialog->btnCancel, dialog->btnHelp})
                    QVERIFY(!button->isDefault() && !button->autoDefault());

                // Every opening starts afresh.
                QVERIFY(dialog->edFindText->text().isEmpty());
                QVERIFY(dialog->cbSearchAll->isChecked());
                QVERIFY(!dialog->cbWholeWord->isChecked());
                QVERIFY(!dialog->cbMatchCase->isChecked());
                QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(dialog->edFindText));

                // Tab order: the text box, the three boxes, the three buttons, and round again.
                QList<QWidget *> order;
                QWidget *w = dialog->edFindText;
                // Follows the focus chain and skips widgets that cannot take Tab focus. Eight
                // steps cover the seven controls and the wrap back to the text box.
                for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
                    while (!(w->focusPolicy() & Qt::TabFocus))
                        w = w->nextInFocusChain();
                    order << w;
                }
                QCOMPARE(order, (QList<QWidget *>{dialog->edFindText, dialog->cbSearchAll, dialog->cbWholeWord,
                                                  dialog->cbMatchCase, dialog->btnFind, dialog->btnCancel,
                                                  dialog->btnHelp, dialog->edFindText}));

                // Changes every input, so the next round can check they are reset.
                QTest::keyClicks(dialog->edFindText, QStringLiteral("left over"));
                dialog->cbSearchAll->setChecked(false);
                dialog->cbWholeWord->setChecked(true);
                dialog->cbMatchCase->setChecked(true);
            });
        }
    }

    void keysAndButtonsThatDoNotSearch()
    {
        Fixture f;
        makeNotes(1, {{1, QStringLiteral("needle")}});
        hideAll();
        FormMain->CurrentNote = 1;
        runDialog([&](TFormFindText *dialog) {
            QTest::keyClicks(dialog->edFindText, QStringLiteral("needle"));
            // Escape, in the text box or on a button, does nothing.
            QTest::keyClick(dialog->edFindText, Qt::Key_Escape);
            dialog->btnCancel->setFocus();
            QTest::keyClick(dialog->btnCancel, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            // The help button and Enter on a check box do nothing either.
            QTest::mouseClick(dialog->btnHelp, Qt::LeftButton);
            dialog->cbWholeWord->setFocus();
            // Return on a focused check box neither ticks it nor starts a search.
            QTest::keyClick(dialog->cbWholeWord, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->cbWholeWord->isChecked());
        });
        // No search ran, so no note was shown.
        QCOMPARE(shownNotes(), QList<int>{});
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.program.errors.isEmpty());
    }

    void enterOnAFocusedButtonClicksIt()
    {
        Fixture f;
        makeNotes(1, {{1, QStringLiteral("needle")}});
        hideAll();
        FormMain->CurrentNote = 1;
        bool closed = false;
        runDialog([&](TFormFindText *dialog) {
            QTest::keyClicks(dialog->edFindText, QStringLiteral("needle"));
            dialog->btnFind->setFocus();
            // Return on a focused `btnFind` clicks it. The search finds note 1 and closes the
            // dialog.
            QTest::keyClick(dialog->btnFind, Qt::Key_Return);
            closed = !dialog->isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(shownNotes(), QList<int>{1});
    }

    void cancelAndCloseBoxEndTheDialog()
    {
        Fixture f;
        makeNotes(1, {{1, QStringLiteral("needle")}});
        hideAll();
        // Runs once with the Cancel button and once with closing the window.
        for (bool useCloseBox : {false, true}) {
            bool closed = false;
            runDialog([&](TFormFindText *dialog) {
                QTest::keyClicks(dialog->edFindText, QStringLiteral("needle"));
                if (useCloseBox)
                    dialog->close();
                else
                    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
                closed = !dialog->isVisible();
            });
            QVERIFY(closed);
        }
        // Neither way of closing ran a search.
        QCOMPARE(shownNotes(), QList<int>{});
        QVERIFY(f.messages.isEmpty());
    }

    void dialogIsOwnedAndFreedAlsoAfterAnError()
    {
        Fixture f;
        makeNotes(1);
        TFormNote *owner = FormMain->Notes[1];
        // A `QPointer` becomes null when the dialog is destroyed, which shows whether
        // `runFindDialog` freed it.
        QPointer<QDialog> shown;
        QWidget *parent = nullptr;
        dialogs::setExecuteHook([&](QDialog *dialog) {
            shown = dialog;
            parent = dialog->parentWidget();
            return false;
        });
        runFindDialog(owner);
        // The dialog's parent is the widget passed to `runFindDialog`.
        QCOMPARE(parent, static_cast<QWidget *>(owner));
        // Null after return: the dialog was deleted once it was answered.
        QVERIFY(shown.isNull());

        dialogs::setExecuteHook([&](QDialog *dialog) -> bool {
            shown = dialog;
            throw EInOutError(QStringLiteral("boom"));
        });
        // The exception leaves `runFindDialog` unchanged in type.
        QVERIFY_THROWS_EXCEPTION(EInOutError, runFindDialog(owner));
        // The dialog is freed even when running it throws.
        QVERIFY(shown.isNull());
    }

    // ---- The commands that open it ----

    void noteCommandStartsAtItsNote()
    {
        Fixture f;
        // Both notes 2 and 4 hold "lemon", so which one is found shows where the search started.
        makeNotes(5, {{2, QStringLiteral("lemon")}, {4, QStringLiteral("lemon")}});
        hideAll();
        TFormNote *three = FormMain->Notes[3];
        FormMain->CurrentNote = 1;
        // `CurrentNote` is 1, yet the note command searches from its own note, 3. Note 4 is found
        // and note 2 is never visited.
        const bool opened =
            answerDialog([three] { three->menuFindtext->trigger(); },
                         [](TFormFindText *dialog) {
                             // The note that gave the command owns the dialog.
                             QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(FormMain->Notes[3]));
                             QTest::keyClicks(dialog->edFindText, QStringLiteral("lemon"));
                             QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
                         });
        QVERIFY2(opened, "the note's find command opens the dialog");
        QCOMPARE(shownNotes(), (QList<int>{3, 4}));
        QCOMPARE(selectedText(FormMain->Notes[4]), QStringLiteral("lemon"));
    }

    void trayCommandStartsAtTheLowestUsedNote()
    {
        Fixture f;
        // After the frees, only slots 4 and 7 are used. Note 4's text holds no "lime".
        makeNotes(7, {{4, QStringLiteral("nothing")}, {7, QStringLiteral("lime")}});
        for (int n : {1, 2, 3, 5, 6})
            freeSlot(n);
        hideAll();
        FormMain->UpdateMenu();
        // `CurrentNote` points at 7, yet the tray command starts at the lowest used note instead.
        FormMain->CurrentNote = 7;
        const bool opened = answerDialog([] { FormMain->menuFindNote->trigger(); },
                                         [](TFormFindText *dialog) {
                                             // The tray command's dialog is owned by the main
                                             // form.
                                             QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(FormMain));
                                             QTest::keyClicks(dialog->edFindText, QStringLiteral("lime"));
                                             QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
                                         });
        QVERIFY2(opened, "the tray's find command opens the dialog");
        // Started at 4: note 4 was visited and shown on the way to 7.
        QCOMPARE(shownNotes(), (QList<int>{4, 7}));
        QCOMPARE(selectedText(FormMain->Notes[7]), QStringLiteral("lime"));
    }
};

// `QTEST_MAIN` creates the application and runs every private slot in order. The `.moc` include is
// needed because the `Q_OBJECT` class is declared in this `.cpp` file.
QTEST_MAIN(TestFindText)
#include "test_findtext.moc"
