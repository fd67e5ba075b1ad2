// Text files: the code page, damaged bytes, one-line values, what a save replaces, regular files
// only, and saves that have nothing to write.
#include "support/testprogram.h"

#include "platform/errors.h"
#include "platform/textfile.h"

#include "support/scratchfolder.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path that stat cannot reach, such as a deleted file, gets inode 0, so comparing st_ino still
// shows the change.
struct stat statusOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// Modification times compared to the nanosecond, seconds and nanoseconds both.
bool sameTime(const struct stat &a, const struct stat &b)
{
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private:
    // Shared by every slot, so names such as skip.txt are reused from row to row and each test
    // sets up its own files.
    ScratchFolder scratch;
    // Writer gathers the lines; the file is written only by commit.
    static void save(const QString &file, const QStringList &lines)
    {
        textfile::Writer out(file);
        for (const QString &line : lines)
            out.writeLine(line);
        out.commit();
    }
    // The error of reading or writing, or empty when it worked.
    template <typename F> static QString errorOf(F f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    // System is included so FIFOs and dangling links are listed too; the tests use this to show no
    // temporary file was left behind.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(scratch.path(folder)).entryList(QDir::Files | QDir::System);
    }

private slots:
    void codePage936BytesComeBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("cp936");
        QTest::addColumn<QString>("text");
        // A lone 0x80 is the euro sign in this code page.
        QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("€");
        QTest::newRow("euro among ASCII") << QByteArray("a\x80z\x80") << QStringLiteral("a€z€");
        QTest::newRow("ASCII edges") << QByteArray("\x01 ~\x7f") << QStringLiteral("\x01 ~\x7f");
        QTest::newRow("first double byte") << QByteArray("\x81\x40") << QStringLiteral("\u4e02");
        // After the lead byte 0x81, a 0x80 is that pair's trail byte, not a euro.
        QTest::newRow("trail byte 0x80") << QByteArray("\x81\x80") << QStringLiteral("\u4e90");
        // Whether 0x80 is a euro or a trail byte depends only on its position, in either order.
        QTest::newRow("trail 0x80, then euro") << QByteArray("\x81\x80\x80") << QStringLiteral("\u4e90€");
        QTest::newRow("euro, then trail 0x80") << QByteArray("\x80\x81\x80") << QStringLiteral("€\u4e90");
        QTest::newRow("last trail byte") << QByteArray("\x81\xfe") << QStringLiteral("\u4fa2");
        QTest::newRow("first symbol") << QByteArray("\xa1\xa1") << QStringLiteral("\u3000");
        QTest::newRow("first and last hanzi of GB2312") << QByteArray("\xb0\xa1\xf7\xfe") << QStringLiteral("啊齄");
        QTest::newRow("last lead byte") << QByteArray("\xfe\x40") << QStringLiteral("\ufa0c");
        // The user-defined areas map into the Private Use range starting at U+E000.
        QTest::newRow("user-defined areas")
            << QByteArray("\xaa\xa1\xa1\x40\xa7\xa0\xfe\xfe") << QStringLiteral("\ue000\ue4c6\ue765\ue4c5");
        QTest::newRow("Chinese and euro") << QByteArray("\xd6\xd0\xce\xc4 \x80\x31\x30") << QStringLiteral("中文 €10");
    }
    void codePage936BytesComeBackByteForByte()
    {
        QFETCH(QByteArray, cp936);
        QFETCH(QString, text);
        QCOMPARE(textfile::decode(cp936), text);
        // Encoding has to give back the very same bytes, so each row is a round trip.
        QCOMPARE(textfile::encode(text), cp936);

        // A file of these bytes, read and written back by the program, keeps every byte.
        const QByteArray file = cp936 + "\r\n" + cp936 + "\r\nend\r\n";
        QVERIFY(scratch.put("cp936.txt", file));
        const QStringList lines = textfile::readLines(scratch.path("cp936.txt"));
        QCOMPARE(lines, QStringList({text, text, "end"}));
        save(scratch.path("cp936-copy.txt"), lines);
        // The copy matches the original byte for byte, line ends included.
        QCOMPARE(scratch.bytes("cp936-copy.txt"), file);
    }

    void undecodableLinesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        // Lines are counted from 1.
        QTest::newRow("byte 0xFF") << QByteArray("a\xff-") << 1;
        // A lead byte at the very end of the file has no trail byte.
        QTest::newRow("lead byte at the end of the file") << QByteArray("1\r\nTitle\x81") << 2;
        QTest::newRow("lead byte before CR LF") << QByteArray("1\r\n2\r\nTitle\x81\r\nnext\r\n") << 3;
        QTest::newRow("lead byte before LF") << QByteArray("Title\x81\nnext") << 1;
        QTest::newRow("bad trail byte") << QByteArray("\x81 x") << 1;
        QTest::newRow("cut four-byte sequence") << QByteArray("ok\r\n\x81\x30\x81") << 2;
        // A four-byte form whose value lies past the end of Unicode.
        QTest::newRow("four bytes beyond Unicode") << QByteArray("\xe3\x32\x9a\x36") << 1;
        QTest::newRow("UTF-8 from another editor") << QByteArray("1\r\n2\r\n3\r\n4\r\n\xe4\xb8\xad\r\n") << 5;
    }
    void undecodableLinesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QVERIFY(scratch.put("bad.txt", content));
        QCOMPARE(errorOf([&] { textfile::readLines(scratch.path("bad.txt")); }),
                 QStringLiteral("第 %1 行含有无法识别的字符").arg(line));
        // The same failure is thrown as an EConvertError.
        QVERIFY_THROWS_EXCEPTION(EConvertError, textfile::readLines(scratch.path("bad.txt")));
    }

    void unusualButValidBytesAreRead()
    {
        // GB18030's own four-byte forms, a stored U+FFFD and GB18030's euro sign are text, not damage.
        QVERIFY(scratch.put("valid.txt", "\x95\x32\x82\x36\r\n\x84\x31\xa4\x37\r\n\xa2\xe3"));
        QCOMPARE(textfile::readLines(scratch.path("valid.txt")),
                 QStringList({QStringLiteral("\U00020000"), QString(QChar(0xfffd)), QStringLiteral("€")}));
    }

    void damagedNoteIsLeftByteForByte_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("value");
        // line is a 0-based index into the note's lines; the error names line + 1.
        QTest::newRow("lead byte ending the title") << 21 << QByteArray("Title\x81");
        QTest::newRow("invalid byte in the text") << 23 << QByteArray("caf\xff");
    }
    void damagedNoteIsLeftByteForByte()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, value);
        // The program runs against a folder of its own.
        TestProgram program;
        QList<QByteArray> lines;
        const QStringList note = TestProgram::noteLines() << QStringLiteral("text");
        for (const QString &l : note)
            lines << textfile::encode(l);
        // One encoded line is replaced by bytes that do not decode.
        lines[line] = value;
        const QByteArray damaged = lines.join("\r\n") + "\r\n";
        program.writeBytes("note/4.txt", damaged);
        program.start();
        // Start reports a single error naming the file and the line, ending with a period.
        QCOMPARE(program.errors,
                 QStringList({QStringLiteral("note/4.txt: 第 %1 行含有无法识别的字符.").arg(line + 1)}));
        FormMain->menuExitClick();
        // After exit, the damaged note keeps every byte it had.
        QCOMPARE(program.readBytes("note/4.txt"), damaged);
    }

    void oneLineValuesStayOneLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        // Each break becomes one space; CR LF counts as one break, while LF CR and two CR LFs
        // count as two.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QByteArray("a b\r\n");
        QTest::newRow("CR") << QStringLiteral("a\rb") << QByteArray("a b\r\n");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QByteArray("a b\r\n");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a b\r\n");
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << QByteArray("a b\r\n");
        QTest::newRow("two CR LF") << QStringLiteral("a\r\n\r\nb") << QByteArray("a  b\r\n");
        QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QByteArray("a  b\r\n");
        // A final LF leaves a trailing space before the line end.
        QTest::newRow("final LF") << QStringLiteral("/tmp/x.wav\n") << QByteArray("/tmp/x.wav \r\n");
    }
    void oneLineValuesStayOneLine()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        textfile::Writer out(scratch.path("one.txt"));
        out.writeLine(value);
        // write() leaves breaks untouched; only writeLine flattens its value and ends it with CR
        // LF.
        out.write(QStringLiteral("free\r\ntext"));
        out.commit();
        QCOMPARE(scratch.bytes("one.txt"), written + "free\r\ntext");
        // Three lines: the flattened value, then "free" and "text".
        QCOMPARE(textfile::readLines(scratch.path("one.txt")).size(), 3);
    }

    void replaceKeepsTheFilesMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group writes") << 0664;
        QTest::newRow("group reads") << 0640;
    }
    void replaceKeepsTheFilesMode()
    {
        QFETCH(int, mode);
        QVERIFY(scratch.put("mode.txt", "old\r\n"));
        QCOMPARE(::chmod(QFile::encodeName(scratch.path("mode.txt")).constData(), mode_t(mode)), 0);
        save(scratch.path("mode.txt"), {"new"});
        // Only the permission bits are compared; the replaced file keeps the mode it had.
        QCOMPARE(int(statusOf(scratch.path("mode.txt")).st_mode & 07777), mode);
        QCOMPARE(scratch.bytes("mode.txt"), QByteArray("new\r\n"));
    }

    void saveWritesThroughSymlinks()
    {
        // settings.ini -> ../shared/link.ini -> real/settings.ini (relative links at every step).
        QDir().mkpath(scratch.path("links"));
        QDir().mkpath(scratch.path("shared/real"));
        QVERIFY(scratch.put("shared/real/settings.ini", "old\r\n"));
        QVERIFY(QFile::link("real/settings.ini", scratch.path("shared/link.ini")));
        QVERIFY(QFile::link("../shared/link.ini", scratch.path("links/settings.ini")));
        // The chain is followed to the regular file, and the links themselves stay links.
        save(scratch.path("links/settings.ini"), {"new"});
        QCOMPARE(QFileInfo(scratch.path("links/settings.ini")).symLinkTarget(), scratch.path("shared/link.ini"));
        QCOMPARE(QFileInfo(scratch.path("shared/link.ini")).symLinkTarget(), scratch.path("shared/real/settings.ini"));
        QCOMPARE(scratch.bytes("shared/real/settings.ini"), QByteArray("new\r\n"));
        // No temporary is left beside the link or beside its target.
        QCOMPARE(filesIn("links"), QStringList({"settings.ini"}));
        QCOMPARE(filesIn("shared/real"), QStringList({"settings.ini"}));
    }

    void readOnlyFileIsNotReplaced()
    {
        QDir().mkpath(scratch.path("ro"));
        QVERIFY(scratch.put("ro/1.txt", "keep\r\n"));
        QCOMPARE(::chmod(QFile::encodeName(scratch.path("ro/1.txt")).constData(), 0444), 0);
        // The save is refused with the access-denied message rather than writing a new file in
        // place of the old one.
        QCOMPARE(errorOf([&] { save(scratch.path("ro/1.txt"), {"new"}); }), QStringLiteral("文件访问被拒绝"));
        QCOMPARE(scratch.bytes("ro/1.txt"), QByteArray("keep\r\n"));
        QCOMPARE(int(statusOf(scratch.path("ro/1.txt")).st_mode & 07777), 0444);
        // No temporary is left in the folder either.
        QCOMPARE(filesIn("ro"), QStringList({"1.txt"}));
    }

    void onlyRegularFilesAreReadOrReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("symlink to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void onlyRegularFilesAreReadOrReplaced()
    {
        QFETCH(QString, kind);
        const QString folder = scratch.path("special-" + kind);
        QDir().mkpath(folder);
        const QString file = folder + "/5.txt";
        const QByteArray native = QFile::encodeName(file);
        // A FIFO, a link to a device, or a folder each stand where the file should be.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", file));
        else
            QVERIFY(QDir().mkdir(file));

        // Reading and saving are both refused with the access-denied message.
        QCOMPARE(errorOf([&] { textfile::readLines(file); }), QStringLiteral("文件访问被拒绝"));
        QCOMPARE(errorOf([&] { save(file, {"x"}); }), QStringLiteral("文件访问被拒绝"));
        struct stat st;
        // lstat checks the entry itself, so the link shows up as a link, not as its target.
        QCOMPARE(::lstat(native.constData(), &st), 0);
        QVERIFY(kind != "fifo" || S_ISFIFO(st.st_mode));
        QVERIFY(kind != "zero" || S_ISLNK(st.st_mode));
        QVERIFY(kind != "folder" || S_ISDIR(st.st_mode));
        // The folder still holds only that entry, with no temporary beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList({"5.txt"}));
    }

    void staleTemporariesBesideLinkTargetsAreCleared()
    {
        // Note 1 and settings.ini are symlinks into another folder, where saves through them write
        // their temporaries. Only those of the linked files go, by the strict name rule.
        TestProgram program;
        QTemporaryDir elsewhere;
        const auto put = [&](const QString &name) { QVERIFY(putFileBytes(elsewhere.filePath(name), "x")); };
        QVERIFY(putFileBytes(elsewhere.filePath("real.txt"), textfile::encode(TestProgram::noteLines().join("\r\n"))));
        QVERIFY(QFile::link(elsewhere.filePath("real.txt"), program.path("note/1.txt")));
        put("settings-real.ini");
        QVERIFY(QFile::link(elsewhere.filePath("settings-real.ini"), program.path("settings.ini")));
        // A stale name is the target's full name, ".tmp-", then six letters or digits.
        const QStringList stale = {"real.txt.tmp-AbC123", "settings-real.ini.tmp-x9Y8z7"};
        // The kept names break the rule by one point each: five characters, seven characters, an
        // underscore, another base name, or a missing extension.
        const QStringList kept = {"real.txt",
                                  "settings-real.ini",
                                  "real.txt.tmp-AbC12",
                                  "real.txt.tmp-AbC1234",
                                  "real.txt.tmp-AbC12_",
                                  "other.txt.tmp-AbC123",
                                  "real.tmp-AbC123"};
        for (const QString &name : stale + kept)
            put(name);
        program.start();
        // Note 1 is still read through its link.
        QVERIFY(FormMain->NoteUsed[1]);
        QStringList expected = kept;
        expected.sort();
        // Only the two stale temporaries are gone.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name), expected);
    }

    void symlinkToARegularFileIsRead()
    {
        QVERIFY(scratch.put("regular.txt", "a\r\nb"));
        QVERIFY(QFile::link(scratch.path("regular.txt"), scratch.path("regular-link.txt")));
        QCOMPARE(textfile::readLines(scratch.path("regular-link.txt")), QStringList({"a", "b"}));
    }

    void saveWritesOnlyWhatChanged_data()
    {
        // What happens between the first save (or read) and the second save of the same lines.
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("read by the program") << "read" << false;
        QTest::newRow("read long after its last change") << "read old file" << false;
        QTest::newRow("lines changed") << "other lines" << true;
        QTest::newRow("deleted") << "delete" << true;
        QTest::newRow("replaced by a copy") << "replace" << true;
        QTest::newRow("changed in place") << "overwrite" << true;
        QTest::newRow("changed in place keeping the time") << "overwrite keeping time" << true;
        QTest::newRow("old file changed in place") << "overwrite old file" << true;
    }
    void saveWritesOnlyWhatChanged()
    {
        QFETCH(QString, between);
        QFETCH(bool, rewritten);
        const QString file = scratch.path("skip.txt");
        const QByteArray native = QFile::encodeName(file);
        QStringList lines = {"one", "two"};
        const QByteArray content = "one\r\ntwo\r\n";
        // Removes what an earlier row left behind, since the folder is shared.
        QFile::remove(file);

        if (between.startsWith("read")) {
            QVERIFY(scratch.put("skip.txt", content));
            if (between == "read old file") {
                // Both access and modification times are set an hour back.
                const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
                QCOMPARE(::utimensat(AT_FDCWD, native.constData(), hourAgo, 0), 0);
            }
            QCOMPARE(textfile::readLines(file), lines);
        } else if (between == "overwrite old file") {
            QVERIFY(scratch.put("skip.txt", content));
            const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), hourAgo, 0), 0);
            // The read records the old file; the overwrite below keeps its size but changes its
            // content.
            textfile::readLines(file);
            QVERIFY(scratch.put("skip.txt", "ONE\r\nTWO\r\n"));
        } else {
            save(file, lines);
        }
        // The state after the first save or read.
        const struct stat first = statusOf(file);
        if (between == "other lines") {
            lines = QStringList({"one", "three"});
        } else if (between == "delete") {
            QVERIFY(QFile::remove(file));
        } else if (between == "replace") {
            QVERIFY(scratch.put("copy.txt", content));
            QCOMPARE(::rename(QFile::encodeName(scratch.path("copy.txt")).constData(), native.constData()), 0);
        } else if (between.startsWith("overwrite keeping")) {
            // Same size, same inode; the time put back as a change within one timestamp tick leaves it.
            QVERIFY(scratch.put("skip.txt", "ONE\r\nTWO\r\n"));
            const timespec times[2] = {first.st_atim, first.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        } else if (between == "overwrite") {
            QVERIFY(scratch.put("skip.txt", "ONE\r\nTWO\r\n"));
        }
        // The state just before the second save.
        const struct stat before = statusOf(file);

        save(file, lines);
        QCOMPARE(textfile::readLines(file), lines);
        const struct stat after = statusOf(file);
        // A new inode means the file was replaced; the same inode means it was left alone.
        QCOMPARE(after.st_ino != before.st_ino, rewritten);
        if (!rewritten)
            QVERIFY(sameTime(after, first));
        // Only skip.txt matches, so no temporary is left behind.
        QCOMPARE(filesIn(".").filter("skip.txt"), QStringList({"skip.txt"}));
    }

    void unchangedSaveStaysUntouchedAcrossManySaves()
    {
        // Records of saves follow each other: save A, B, B, A, A writes three times.
        const QString file = scratch.path("seq.txt");
        QList<ino_t> inodes;
        for (const char *line : {"A", "B", "B", "A", "A"}) {
            save(file, {QString::fromLatin1(line)});
            inodes << statusOf(file).st_ino;
        }
        // Each change of content gives a new inode, and each repeat of the same content keeps it.
        QVERIFY(inodes[0] != inodes[1]);
        QCOMPARE(inodes[2], inodes[1]);
        QVERIFY(inodes[3] != inodes[2]);
        QCOMPARE(inodes[4], inodes[3]);
    }
};

QTEST_MAIN(TestTextFile)
#include "test_textfile.moc"
