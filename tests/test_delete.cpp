// Deleting a note with one level of undo: the store of note/delete.txt and note/delete.wav.
#include "support/notes.h"
#include "support/testprogram.h"

#include "platform/menus.h"

#include <QtTest>

namespace {
// Creates count notes by double-clicking the main form, so they fill the lowest free slots in
// order.
void makeNotes(int count)
{
    for (int i = 0; i < count; ++i)
        FormMain->FormDblClick();
}
} // namespace

class TestDelete : public QObject {
    Q_OBJECT

private slots:
    void deleteAndRestoreWithMemo()
    {
        TestProgram program;
        program.start();
        makeNotes(3);
        TFormNote *note = FormMain->Notes[2];
        note->setGeometry(300, 200, 240, 220);
        note->CaptionText = QStringLiteral("会议");
        note->NoteMemo->setPlainText(QStringLiteral("第一行\nsecond"));
        note->PMemo->setColor(0x123456);
        program.writeBytes("note/2.wav", "RIFF-memo");
        note->menuVoiceMemo->setChecked(true);
        // Deleting moves both the note file and its memo into the store as note/delete.txt and
        // note/delete.wav.
        deleteNote(2);
        QVERIFY(!FormMain->NoteUsed[2]);
        QVERIFY(!QFileInfo::exists(program.path("note/2.txt")));
        QVERIFY(!QFileInfo::exists(program.path("note/2.wav")));
        QCOMPARE(program.readBytes("note/delete.wav"), QByteArray("RIFF-memo"));
        QVERIFY(program.readLines("note/delete.txt").contains(QStringLiteral("会议")));
        QVERIFY(itemEnabled(FormMain->menuUndeleteLastNote));

        // Slot 1 freed meanwhile: the note comes back as note 1.
        deleteNote(1);
        // Note 1 had no memo, so this delete leaves no memo file in the store and the earlier memo
        // is gone.
        QCOMPARE(program.readBytes("note/delete.wav"), QByteArray());
        QVERIFY(!QFileInfo::exists(program.path("note/delete.wav")));
        // Undelete restores into the lowest free slot, 1 here, then empties the store and disables
        // its menu item.
        FormMain->menuUndeleteLastNoteClick();
        QVERIFY(FormMain->NoteUsed[1]);
        // The second delete replaced the first: the restored note is the former note 1.
        QCOMPARE(FormMain->Notes[1]->CaptionText, QString());
        QVERIFY(!FormMain->Notes[1]->menuVoiceMemo->isChecked());
        QVERIFY(!QFileInfo::exists(program.path("note/delete.txt")));
        QVERIFY(!itemEnabled(FormMain->menuUndeleteLastNote));
    }

    void restoredNoteKeepsItsState()
    {
        TestProgram program;
        program.start();
        // A store as a delete leaves it: a locked note with an alarm and a memo, hidden in its file.
        program.writeFile("note/delete.txt", [&] {
            // The store uses the same header layout as a note file: index 5 holds the memo colour
            // and index 21 the caption text.
            QStringList lines = TestProgram::noteLines(300, 200, 240, 220);
            lines[5] = QString::number(0x123456);
            lines[6] = QStringLiteral("FALSE"); // hidden in the file: shown all the same
            lines[7] = QStringLiteral("TRUE");
            lines[14] = QStringLiteral("TRUE");
            lines[15] = QStringLiteral("9");
            lines[21] = QStringLiteral("会议");
            // Lines after the header are the memo, one per line.
            lines << QStringLiteral("第一行") << QStringLiteral("second");
            return lines;
        }());
        program.writeBytes("note/delete.wav", "RIFF-memo");
        // All slots are free, so the store comes back as note 1 and its memo moves to note/1.wav.
        FormMain->menuUndeleteLastNoteClick();
        TFormNote *back = FormMain->Notes[1];
        QVERIFY(FormMain->NoteUsed[1]);
        QCOMPARE(back->geometry(), QRect(300, 200, 240, 220));
        QCOMPARE(back->PMemo->color(), 0x123456);
        QVERIFY(back->isVisible());
        QVERIFY(back->menuLockNote->isChecked());
        QVERIFY(back->NoteMemo->isReadOnly());
        QVERIFY(!itemEnabled(back->menuDeletenote));
        QVERIFY(back->AlarmOn && back->menuNoteAlarm->isChecked());
        QVERIFY(back->imgAlarm->isVisibleTo(back));
        QVERIFY(back->menuVoiceMemo->isChecked());
        QCOMPARE(program.readBytes("note/1.wav"), QByteArray("RIFF-memo"));
        QVERIFY(!QFileInfo::exists(program.path("note/delete.wav")));
        QCOMPARE(back->NoteCaption->text(), QStringLiteral("Mar 05, 2024 - 会议"));
        QCOMPARE(notePlainText(back->NoteMemo), QStringLiteral("第一行\nsecond\n"));
        QTRY_COMPARE(QApplication::activeWindow(), back);
        // A locked note cannot be deleted: its item is disabled, so a click does nothing.
        back->menuDeletenote->trigger();
        QVERIFY(FormMain->NoteUsed[1]);
    }

    void restoreTakesTheLowestFreeSlot_data()
    {
        // Each note's memo is its own number, so the restored memo shows which note came back. In
        // the first row the new note takes freed slot 5, so the restore lands in 6; in the second,
        // slot 1 was free all along, so note 3 returns as note 1.
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("newNoteBetween");
        QTest::addColumn<int>("restoredAs");
        QTest::newRow("1-5, delete 5, new note, undelete") << QList<int>({1, 2, 3, 4, 5}) << 5 << true << 6;
        QTest::newRow("2 and 3, delete 3, undelete") << QList<int>({2, 3}) << 3 << false << 1;
    }
    void restoreTakesTheLowestFreeSlot()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, deleted);
        QFETCH(bool, newNoteBetween);
        QFETCH(int, restoredAs);
        TestProgram program;
        for (int n : existing)
            program.writeFile(QStringLiteral("note/%1.txt").arg(n), TestProgram::noteLines() << QString::number(n));
        program.start();
        deleteNote(deleted);
        if (newNoteBetween)
            FormMain->FormDblClick();
        FormMain->menuUndeleteLastNoteClick();
        QCOMPARE(notePlainText(FormMain->Notes[size_t(restoredAs)]->NoteMemo), QString::number(deleted) + "\n");
    }

    void failedSaveMovesNothing()
    {
        TestProgram program;
        program.start();
        makeNotes(1);
        QDir().mkpath(program.path("note/1.txt")); // a folder in the way makes the save fail
        // The note is saved before it moves; with a folder in the way that save fails, leaving one
        // error, the note in place and no store file.
        deleteNote(1);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(FormMain->NoteUsed[1]);
        QVERIFY(FormMain->Notes[1]->isVisible());
        QVERIFY(!QFileInfo::exists(program.path("note/delete.txt")));
    }

    void damagedStoreStaysInPlace()
    {
        TestProgram program;
        QStringList lines = TestProgram::noteLines();
        // A value of 13 at index 12 makes the stored note unreadable.
        lines[12] = QStringLiteral("13");
        program.writeFile("note/delete.txt", lines);
        program.writeBytes("note/delete.wav", "memo");
        program.start();
        FormMain->menuUndeleteLastNote->trigger();
        // The failed restore reports one error, takes no slot, and leaves both store files and the
        // enabled menu item for a later try.
        QCOMPARE(program.errors, QStringList({QStringLiteral("日期编码参数无效.")}));
        QVERIFY(!FormMain->NoteUsed[1]);
        QCOMPARE(FormMain->FindFreeSlot(), 1);
        QVERIFY(QFileInfo::exists(program.path("note/delete.txt")));
        QVERIFY(QFileInfo::exists(program.path("note/delete.wav")));
        QVERIFY(itemEnabled(FormMain->menuUndeleteLastNote));
    }

    void storeRemovedOutsideTheProgram()
    {
        TestProgram program;
        program.writeFile("note/delete.txt", TestProgram::noteLines());
        program.start();
        // The store existed at start but is gone by the time of the click.
        QFile::remove(program.path("note/delete.txt"));
        FormMain->menuUndeleteLastNoteClick();
        QVERIFY(!FormMain->NoteUsed[1]);
        // Undelete finds nothing, restores no note and disables its item.
        QVERIFY(!itemEnabled(FormMain->menuUndeleteLastNote));
    }

    void noFreeSlotKeepsTheStore()
    {
        TestProgram program;
        program.writeFile("note/delete.txt", TestProgram::noteLines());
        program.start();
        makeNotes(100);
        // All 100 slots are taken: undelete shows one message and keeps the store file.
        FormMain->menuUndeleteLastNoteClick();
        QCOMPARE(program.messages.size(), 1);
        QVERIFY(QFileInfo::exists(program.path("note/delete.txt")));
    }
};

QTEST_MAIN(TestDelete)
#include "test_delete.moc"
