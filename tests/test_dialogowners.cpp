// The owner of the program's modal dialogs. The colour and font dialogs belong to the hidden main
// window and the error and message boxes to no window; each is modal to the note whose command
// opened it (the window that had the user's last click): that note cannot be clicked behind its own
// dialog, the dialog stays above it, and the other notes keep working.
#include "support/notes.h"
#include "support/testprogram.h"

#include "platform/application.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {
// Counts the presses that reach a window's widgets.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    int presses = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window)
            ++presses;
        return false;
    }

private:
    QWidget *m_window;
};

// A press as the window system delivers it, which a modal dialog blocking the window swallows.
int pressesTaken(QWidget *window)
{
    PressCounter counter(window);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 2));
    return counter.presses;
}
} // namespace

class TestDialogOwners : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { silencePlatformWarnings(); }

    void dialogIsModalToTheNoteThatOpenedIt_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("text colour") << "text colour";
        QTest::newRow("caption colour") << "caption colour";
        QTest::newRow("font") << "font";
        QTest::newRow("error box") << "error box";
        QTest::newRow("message box") << "message box";
    }
    void dialogIsModalToTheNoteThatOpenedIt()
    {
        QFETCH(QString, dialog);
        TestProgram program;
        program.start();
        // The real boxes, not the test's capture.
        Application::setErrorBoxHook({});
        Application::setMessageBoxHook({});
        TFormNote *note = newNote();
        TFormNote *other = newNote();
        QVERIFY(note && other);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QVERIFY(QTest::qWaitForWindowExposed(other));
        QVERIFY(!FormMain->isVisible());

        // The user's click on the note, then its command.
        QTest::mouseClick(note->NoteMemo->viewport(), Qt::LeftButton);

        bool opened = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWindow *transientParent = nullptr;
        int notePresses = -1;
        int otherPresses = -1;
        QTimer::singleShot(0, this, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            auto *box = qobject_cast<QDialog *>(shown);
            if (!box)
                return;
            opened = true;
            modality = box->windowModality();
            transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            notePresses = pressesTaken(note);
            otherPresses = pressesTaken(other);
            box->done(QDialog::Rejected);
        });
        if (dialog == QLatin1String("text colour"))
            note->menuColorClick();
        else if (dialog == QLatin1String("caption colour"))
            note->menuCaptionColorClick();
        else if (dialog == QLatin1String("font"))
            note->menuFontsClick();
        else if (dialog == QLatin1String("error box"))
            Application::showError(QStringLiteral("磁盘已满"));
        else
            Application::messageBox(QStringLiteral("?"), Application::Title, QMessageBox::Question);

        QVERIFY(opened);
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(transientParent, note->windowHandle());
        QCOMPARE(notePresses, 0);
        QCOMPARE(otherPresses, 1);
        // Once the dialog has gone, the note takes clicks again.
        QCOMPARE(pressesTaken(note), 1);
    }
};

QTEST_MAIN(TestDialogOwners)
#include "test_dialogowners.moc"
