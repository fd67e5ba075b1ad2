// What the user wrote survives odd input and failing files: one-line fields stay one line, delete
// and undelete move note and memo whole or not at all, the recorder keeps the note it was opened
// for, texts from files show as plain text.
#include "support/notes.h"
#include "support/testprogram.h"

#include "desktop/generalsettings.h"
#include "media/rec.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// A directory with a file in it: nothing can remove or replace it by a plain file.
void blockWithDirectory(TestProgram &program, const QString &relative)
{
    QDir().mkpath(program.path(relative));
    program.writeBytes(relative + QStringLiteral("/keep"), "x");
}
} // namespace

class TestDataSafety : public QObject {
    Q_OBJECT

private slots:
    void pastedTitleStaysOneLine()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        TFormNote *note = FormMain->Notes[1];
        note->AlarmSound = QStringLiteral("/sounds/ring.wav");
        note->NoteMemo->setPlainText(QStringLiteral("body"));
        note->NoteCaptionDblClick();
        QApplication::clipboard()->setText(QStringLiteral("Title one\nsecond line"));
        note->EditCaption->paste();
        QTest::keyClick(note->EditCaption, Qt::Key_Return);
        QCOMPARE(note->CaptionText, QStringLiteral("Title one second line"));
        FormMain->SaveAllNotes();
        program.stop();
        program.start();
        note = FormMain->Notes[1];
        QCOMPARE(note->CaptionText, QStringLiteral("Title one second line"));
        QCOMPARE(note->AlarmSound, QStringLiteral("/sounds/ring.wav"));
        QCOMPARE(notePlainText(note->NoteMemo), QStringLiteral("body\n"));
    }

    void undeleteWritesTheNoteBeforeEmptyingTheStore()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        FormMain->Notes[1]->NoteMemo->setPlainText(QStringLiteral("keep me"));
        program.writeBytes("note/1.wav", "RIFF-memo");
        FormMain->Notes[1]->menuVoiceMemo->setChecked(true);
        deleteNote(1);
        FormMain->menuUndeleteLastNote->trigger();
        // On disk at once, not only at the next minute's save.
        QVERIFY(program.readBytes("note/1.txt").contains("keep me"));
        QCOMPARE(program.readBytes("note/1.wav"), QByteArray("RIFF-memo"));
        QVERIFY(!QFileInfo::exists(program.path("note/delete.txt")));
        QVERIFY(!QFileInfo::exists(program.path("note/delete.wav")));
        QVERIFY(FormMain->Notes[1]->menuVoiceMemo->isChecked());
        QVERIFY(program.errors.isEmpty());
    }

    void undeleteKeepsAMemoItCouldNotRestore()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        program.writeBytes("note/1.wav", "RIFF-memo");
        deleteNote(1);
        blockWithDirectory(program, "note/1.wav");
        FormMain->menuUndeleteLastNote->trigger();
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(FormMain->NoteUsed[1]);
        QVERIFY(!FormMain->Notes[1]->menuVoiceMemo->isChecked());
        QCOMPARE(program.readBytes("note/delete.wav"), QByteArray("RIFF-memo"));
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
    }

    void deleteMovesNoteAndMemoTogetherOrNeither()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        program.writeBytes("note/1.wav", "RIFF-memo");
        FormMain->Notes[1]->menuVoiceMemo->setChecked(true);
        blockWithDirectory(program, "note/delete.wav");
        deleteNote(1);
        // The memo could not go to the store: the note stays in its slot with its memo.
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(FormMain->NoteUsed[1]);
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
        QCOMPARE(program.readBytes("note/1.wav"), QByteArray("RIFF-memo"));
        QVERIFY(!QFileInfo::exists(program.path("note/delete.txt")));
    }

    void recorderOpenForOneNoteKeepsItsNote()
    {
        TestProgram program;
        program.start();
        newNote();
        TFormNote *second = newNote();
        FormRec->NoteNumber = 1;
        FormRec->show();
        // The second note's commands only bring the open recorder forward.
        second->menuVoiceMemo->trigger();
        second->imgVoiceMemoDblClick();
        QCOMPARE(FormRec->NoteNumber, 1);
        QVERIFY(!FormRec->AutoPlay);
        FormRec->hide();
    }

    void textsFromFilesShowAsPlainText()
    {
        TestProgram program;
        program.start();
        FormMain->FormDblClick();
        TFormNote *note = FormMain->Notes[1];
        note->CaptionText = QStringLiteral("<b>x</b>");
        FormMain->GetCaptionText(note);
        QVERIFY(note->NoteCaption->text().endsWith(QStringLiteral(" - <b>x</b>")));
        QCOMPARE(note->NoteCaption->textFormat(), Qt::PlainText);
        FormMain->SoundFile = QStringLiteral("<i>ring</i>.wav");
        TFormGeneralSettings dialog(FormMain);
        QCOMPARE(dialog.lbSoundFile->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestDataSafety)
#include "test_datasafety.moc"
