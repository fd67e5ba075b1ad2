// The minute's save and the exit path write only what changed, and always what the disk lacks.
#include "support/testprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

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
