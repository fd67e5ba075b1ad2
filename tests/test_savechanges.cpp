// The minute's save and the exit path write only what changed, and always what the disk lacks; a
// file that fails does not stop the others, and the box names every file that failed.
#include "support/testprogram.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2024, 3, 5), QTime(h, m, s)); }

// What tells a rewritten file: the atomic replace gives it a new inode, and a new modification time.
struct Stamp {
    ino_t inode = 0;
    qint64 mtimeNs = 0;
    bool operator==(const Stamp &other) const { return inode == other.inode && mtimeNs == other.mtimeNs; }
};
Stamp stamp(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Three notes saved once, as the first tick does.
void startWithThreeNotes(TestProgram &program)
{
    for (int n = 1; n <= 3; ++n)
        program.writeFile(QStringLiteral("note/%1.txt").arg(n), TestProgram::noteLines(10 * n, 20 * n));
    program.start();
    tickAt(program, at(10, 15, 0));
}
} // namespace

class TestSaveChanges : public QObject {
    Q_OBJECT

private slots:
    void minuteSaveWritesOnlyWhatChangedOrWentMissing()
    {
        TestProgram program;
        startWithThreeNotes(program);
        QList<Stamp> before;
        for (int n = 1; n <= 3; ++n)
            before << stamp(program.path(QStringLiteral("note/%1.txt").arg(n)));

        // Nothing changed: the next minute's save leaves every file as it was.
        tickAt(program, at(10, 16, 0));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(stamp(program.path(QStringLiteral("note/%1.txt").arg(n))) == before[n - 1]);

        // One note changed, one file deleted behind the program's back, one replaced by a copy.
        FormMain->Notes[1]->NoteMemo->setPlainText(QStringLiteral("changed"));
        QFile::remove(program.path("note/2.txt"));
        const QByteArray third = program.readBytes("note/3.txt");
        QFile::remove(program.path("note/3.txt"));
        program.writeBytes("note/3.txt", third);
        const Stamp copied = stamp(program.path("note/3.txt"));
        tickAt(program, at(10, 17, 0));
        QVERIFY(program.readBytes("note/1.txt").contains("changed"));
        QVERIFY(!(stamp(program.path("note/1.txt")) == before[0]));
        QCOMPARE(program.readLines("note/2.txt").mid(0, 2), QStringList({"20", "40"}));
        QVERIFY(!(stamp(program.path("note/3.txt")) == copied));
        QCOMPARE(program.readBytes("note/3.txt"), third);
    }

    void sameSizeEditOfASettledNoteIsWritten()
    {
        // The file was last changed an hour before it was read, so its record is settled: the save
        // finds the same inode, size and time, and only the bytes' digest tells the edit apart.
        TestProgram program;
        program.writeFile("note/1.txt", TestProgram::noteLines() << QStringLiteral("abc"));
        const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(program.path("note/1.txt")).constData(), hourAgo, 0), 0);
        program.start();
        const Stamp loaded = stamp(program.path("note/1.txt"));
        tickAt(program, at(10, 15, 0));
        QVERIFY(stamp(program.path("note/1.txt")) == loaded);
        FormMain->Notes[1]->NoteMemo->setPlainText(QStringLiteral("xyz\n"));
        tickAt(program, at(10, 16, 0));
        QVERIFY(program.readBytes("note/1.txt").endsWith("\r\nxyz\r\n"));
    }

    void savePassGoesOnPastFailuresAndNamesEveryFile()
    {
        TestProgram program;
        for (int n = 1; n <= 4; ++n)
            program.writeFile(QStringLiteral("note/%1.txt").arg(n), TestProgram::noteLines(10 * n, 20 * n));
        program.start();
        tickAt(program, at(10, 15, 0));
        QVERIFY(program.errors.isEmpty());
        // Note 2 made read-only and a folder where settings.ini was: both fail, the rest is written.
        QCOMPARE(::chmod(QFile::encodeName(program.path("note/2.txt")).constData(), 0444), 0);
        QFile::remove(program.path("settings.ini"));
        QVERIFY(QDir().mkpath(program.path("settings.ini")));
        for (int n = 2; n <= 4; ++n)
            FormMain->Notes[n]->NoteMemo->setPlainText(QStringLiteral("edit %1").arg(n));
        const QString failed = QStringLiteral("note/2.txt, settings.ini: 文件访问被拒绝.");
        tickAt(program, at(10, 16, 0));
        QCOMPARE(program.errors, QStringList({failed}));
        QVERIFY(program.readBytes("note/3.txt").endsWith("edit 3"));
        QVERIFY(program.readBytes("note/4.txt").endsWith("edit 4"));

        // The exit path likewise, and the program keeps running with its notes.
        FormMain->Notes[4]->NoteMemo->setPlainText(QStringLiteral("later"));
        FormMain->menuExitClick();
        QCOMPARE(program.errors, QStringList({failed, failed}));
        QVERIFY(program.readBytes("note/4.txt").endsWith("later"));
        QVERIFY(FormMain->NoteUsed[2]);

        // A note's own save command names its file too.
        FormMain->Notes[2]->menuSaveNote->trigger();
        QCOMPARE(program.errors.last(), QStringLiteral("note/2.txt: 文件访问被拒绝."));
    }

    void exitRightAfterStartUpSavesAChangedNote()
    {
        TestProgram program;
        program.writeFile("note/1.txt", TestProgram::noteLines());
        program.start();
        FormMain->Notes[1]->NoteMemo->setPlainText(QStringLiteral("typed at once"));
        FormMain->menuExitClick();
        QVERIFY(program.readBytes("note/1.txt").endsWith("typed at once"));
        QVERIFY(QFileInfo::exists(program.path("settings.ini")));
    }
};

QTEST_MAIN(TestSaveChanges)
#include "test_savechanges.moc"
