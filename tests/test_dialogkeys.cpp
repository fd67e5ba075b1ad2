// The keys of the program's dialogs, alike in all of them: no push button is a default or cancel
// button, so Escape leaves the dialog open, Enter outside a push button does nothing, and Enter on a
// push button that has the focus clicks that button.
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/FindText.h"
#include "desktop/about.h"
#include "desktop/alarm.h"
#include "desktop/generalsettings.h"
#include "media/rec.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestDialogKeys : public QObject {
    Q_OBJECT

    TestProgram *program = nullptr;
    QPointer<QDialog> made; // the dialog the test made (the recorder is the program's own)

    QDialog *open(const QString &which)
    {
        if (which == QLatin1String("about"))
            made = new TFormAbout(FormMain);
        else if (which == QLatin1String("alarm"))
            made = new TFormAlarm(newNote());
        else if (which == QLatin1String("find"))
            made = new TFormFindText(FormMain);
        else if (which == QLatin1String("settings"))
            made = new TFormGeneralSettings(FormMain);
        QDialog *dialog = made ? made.data() : FormRec;
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { silencePlatformWarnings(); }
    void init()
    {
        program = new TestProgram();
        program->start();
    }
    void cleanup()
    {
        delete made;
        delete program;
        program = nullptr;
    }

    void noDefaultButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button"); // a push button that Enter clicks once it has the focus
        QTest::addColumn<QString>("field");  // where Enter does nothing (empty: the dialog itself)
        QTest::addColumn<QString>("first");  // the push button that has the focus first (empty: not checked)
        QTest::newRow("about") << "about"
                               << "btnOK"
                               << ""
                               << "btnOK";
        QTest::newRow("alarm") << "alarm"
                               << "btnNow"
                               << "lblAlarmSoundFile"
                               << "";
        QTest::newRow("find") << "find"
                              << "btnCancel"
                              << "cbWholeWord"
                              << "";
        QTest::newRow("settings") << "settings"
                                  << "ButtonCancel"
                                  << "tbAutoSaveMin"
                                  << "";
        QTest::newRow("recorder") << "recorder"
                                  << "ButtonCancel"
                                  << ""
                                  << "";
    }
    void noDefaultButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QDialog *d = open(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        if (!first.isEmpty())
            QCOMPARE(QApplication::focusWidget(), d->findChild<QWidget *>(first));
        for (QPushButton *b : d->findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));

        auto *pushButton = d->findChild<QPushButton *>(button);
        QVERIFY(pushButton);
        QWidget *other = field.isEmpty() ? d : d->findChild<QWidget *>(field);
        QVERIFY(other);
        QSignalSpy clicks(pushButton, &QAbstractButton::clicked);

        QTest::keyClick(d, Qt::Key_Escape);
        pushButton->setFocus();
        QTest::keyClick(pushButton, Qt::Key_Escape);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Escape);
        QTest::keyClick(other, Qt::Key_Return);
        QTest::keyClick(other, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(d->isVisible());
        QCOMPARE(clicks.size(), 0);

        pushButton->setFocus();
        QTest::keyClick(pushButton, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
    }
};

QTEST_MAIN(TestDialogKeys)
#include "test_dialogkeys.moc"
