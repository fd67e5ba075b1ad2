// The session around the program: signals at every stage from the single-instance check on, saves
// that fail while the session ends, the session manager's save request, the single-instance locks
// (session and program folder), and the temporary files that a killed save leaves behind.
#include "platform/sessionend.h"
#include "platform/singleinstance.h"
#include "platform/textfile.h"
#include "support/realprogram.h"
#include "support/testprogram.h"

#include <QScopeGuard>
#include <QSessionManager>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *signalName(int sig)
{
    switch (sig) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "SIGHUP";
    }
}

QByteArray note(int n, bool crlf) { return RealProgram::noteBytes(n, crlf); }
QString noteFile(int n) { return QStringLiteral("note/%1.txt").arg(n); }

// The first tick after start-up writes every note with CR LF.
bool firstTickSaved(const RealProgram &program, int n) { return program.readBytes(noteFile(n)) == note(n, true); }
} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    // A signal at any moment from the single-instance check on takes the exit path for what is loaded:
    // during loading, while a start-up error box is open (note 2 fails to load; offscreen, the box
    // stays open, and the program writes its text to standard error as it opens it), and after
    // start-up.
    void signalTakesTheExitPath_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("signal");
        for (const char *stage : {"start-up error box", "after start-up"})
            for (int sig : {SIGTERM, SIGINT, SIGHUP})
                QTest::addRow("%s, %s", stage, signalName(sig)) << QString::fromLatin1(stage) << sig;
    }
    void signalTakesTheExitPath()
    {
        QFETCH(QString, stage);
        QFETCH(int, signal);
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        program.writeBytes(noteFile(3), note(3, false));

        if (stage == QLatin1String("after start-up")) {
            program.writeBytes(noteFile(2), note(2, false));
            QProcess *running = program.start();
            QTRY_VERIFY_WITH_TIMEOUT(firstTickSaved(program, 3), 20000);
            QFile::remove(program.path(noteFile(3)));
            QVERIFY(::kill(running->processId(), signal) == 0);
            QVERIFY(running->waitForFinished(20000));
            QCOMPARE(running->exitStatus(), QProcess::NormalExit);
            QCOMPARE(running->exitCode(), 0);
            QCOMPARE(program.readBytes(noteFile(3)), note(3, true));
            QVERIFY(QFileInfo(program.path("settings.ini")).isFile());
            return;
        }

        // Note 2 is damaged: its box holds loading after note 1, before note 3.
        program.writeBytes(noteFile(2), "not a number\n");
        QProcess *running = program.start();
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += running->readAllStandardError()).contains("note/2.txt"), 20000);
        QVERIFY(::kill(running->processId(), signal) == 0);

        QVERIFY(running->waitForFinished(20000));
        QCOMPARE(running->exitStatus(), QProcess::NormalExit);
        QCOMPARE(running->exitCode(), 0);
        QCOMPARE(program.readBytes(noteFile(1)), note(1, true));
        QCOMPARE(program.readBytes(noteFile(2)), QByteArray("not a number\n")); // never written
        QCOMPARE(program.readBytes(noteFile(3)), note(3, false));               // never loaded
        QVERIFY(QFileInfo(program.path("settings.ini")).isFile());
    }

    // When the session ends, whatever can be saved is saved, every failure goes to standard error
    // with its file's name, and the program ends with a non-zero status.
    void signalWithFailingSavesEndsTheProgram_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("signal");
        QTest::newRow("settings.ini is a folder") << "settings.ini is a folder" << SIGTERM;
        QTest::newRow("note folder read-only") << "note folder read-only" << SIGINT;
        QTest::newRow("program folder read-only") << "program folder read-only" << SIGHUP;
    }
    void signalWithFailingSavesEndsTheProgram()
    {
        QFETCH(QString, failure);
        QFETCH(int, signal);
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        program.writeBytes(noteFile(2), note(2, false));
        if (failure == QLatin1String("settings.ini is a folder"))
            QVERIFY(QDir().mkpath(program.path("settings.ini")));
        QProcess *running = program.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstTickSaved(program, 2), 20000);
        // Changed on disk since: the exit path writes it again where it can.
        program.writeBytes(noteFile(1), note(1, false));

        QString readOnly;
        QStringList failing = {program.path("settings.ini")};
        if (failure == QLatin1String("note folder read-only")) {
            readOnly = program.path("note");
            // Note 2 is as the program wrote it: nothing to write there.
            failing = {program.path(noteFile(1))};
        } else if (failure == QLatin1String("program folder read-only")) {
            readOnly = program.path(QString());
            // The first tick wrote the settings; changed on disk since, they are due again.
            program.writeBytes("settings.ini", "Note Table\r\n");
        }
        const auto writable = qScopeGuard([&] {
            if (!readOnly.isEmpty())
                makeWritable(readOnly);
        });
        if (!readOnly.isEmpty() && !makeReadOnly(readOnly))
            QSKIP("no way to make a folder read-only here");

        QVERIFY(::kill(running->processId(), signal) == 0);
        QVERIFY(running->waitForFinished(20000));
        QCOMPARE(running->exitStatus(), QProcess::NormalExit);
        QVERIFY(running->exitCode() != 0);
        const QString errors = QString::fromLocal8Bit(running->readAllStandardError());
        for (const QString &path : failing)
            QVERIFY2(errors.contains(path), qPrintable(errors));
        if (failing.contains(program.path("settings.ini")))
            QCOMPARE(program.readBytes(noteFile(1)), note(1, true));
        else
            QCOMPARE(textfile::readLines(program.path("settings.ini")).value(0), QStringLiteral("Note Table"));
    }

    // The session manager's save request (sent also when the session only saves itself) saves every
    // note and the settings, and the program goes on.
    void sessionSaveRequestSavesAndKeepsRunning()
    {
        TestProgram program;
        program.start();
        SessionEnd session;
        followSession(session);
        FormMain->FormDblClick();
        FormMain->show();
        auto *manager = qApp->findChild<QSessionManager *>();
        QVERIFY(manager);

        // The request arrives in the program's own event loop, which keeps turning afterwards: a quit
        // there would end the loop, and the program with it.
        QCOMPARE(runInEventLoop([manager] { emit qApp->commitDataRequest(*manager); }), StillRunning);

        QVERIFY(program.errors.isEmpty());
        QVERIFY(QFileInfo::exists(program.path("note/1.txt")));
        QCOMPARE(program.readLines("settings.ini").value(0), QStringLiteral("Note Table"));
        // The main window was not closed: closing it is what ends the program.
        QVERIFY(FormMain->isVisible());
        QVERIFY(FormMain->NoteUsed[1]);
    }

    // Only a lock that another live copy holds means "another copy runs"; any other failure to take
    // a lock is reported with the folder and the cause. The program folder's lock needs no write
    // access, and a program folder whose file system keeps no locks runs under the session's lock.
    void lockOutcomes_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("claim");
        QTest::addColumn<QString>("failingFolder"); // "runtime" or "program"
        QTest::addColumn<QString>("cause");
        QTest::newRow("runtime folder is a file")
            << "runtime file" << int(SingleInstance::Failed) << "runtime" << QStringLiteral("不是文件夹");
        QTest::newRow("runtime folder read-only")
            << "runtime read-only" << int(SingleInstance::Failed) << "runtime" << QStringLiteral("文件访问被拒绝");
        QTest::newRow("runtime lock is a folder")
            << "lock folder" << int(SingleInstance::Failed) << "runtime" << QStringLiteral("文件访问被拒绝");
        QTest::newRow("runtime folder without locks")
            << "runtime no locks" << int(SingleInstance::Failed) << "runtime" << QStringLiteral("文件系统不支持文件锁");
        QTest::newRow("program folder read-only") << "program read-only" << int(SingleInstance::Claimed) << ""
                                                  << "";
        QTest::newRow("program folder without locks") << "program no locks" << int(SingleInstance::Claimed) << ""
                                                      << "";
        QTest::newRow("program folder missing")
            << "program missing" << int(SingleInstance::Failed) << "program" << QStringLiteral("文件夹不存在");
        QTest::newRow("read-only folder held by a copy of another session")
            << "held elsewhere read-only" << int(SingleInstance::Running) << ""
            << "";
        QTest::newRow("held by a copy in this session") << "held here" << int(SingleInstance::Running) << ""
                                                        << "";
        QTest::newRow("held by a copy of another session") << "held elsewhere" << int(SingleInstance::Running) << ""
                                                           << "";
        QTest::newRow("left by a copy that has ended") << "left" << int(SingleInstance::Claimed) << ""
                                                       << "";
    }
    void lockOutcomes()
    {
        QFETCH(QString, setup);
        QFETCH(int, claim);
        QFETCH(QString, failingFolder);
        QFETCH(QString, cause);
        QTemporaryDir base, programFolder;
        QString runtime = base.path() + "/runtime";
        QVERIFY(QDir().mkpath(runtime));
        const QString name = QStringLiteral("pinlet-test");
        const QString program = programFolder.path() + "/";
        QString readOnly;
        const auto writable = qScopeGuard([&] {
            if (!readOnly.isEmpty())
                makeWritable(readOnly);
        });
        std::unique_ptr<SingleInstance> other;
        const auto restoreLocks = qScopeGuard([] { SingleInstance::setLockCall({}); });
        const auto withoutLocks = [](const QString &folder) {
            SingleInstance::setLockCall([folder](const QString &path, int fd) {
                if (path.startsWith(folder)) {
                    errno = ENOLCK;
                    return -1;
                }
                return ::flock(fd, LOCK_EX | LOCK_NB);
            });
        };
        if (setup.endsWith("read-only") && setup.startsWith("held")) {
            readOnly = programFolder.path();
            if (!makeReadOnly(readOnly))
                QSKIP("no way to make a folder read-only here");
        }

        if (setup == "runtime file") {
            runtime = base.path() + "/file";
            QFile file(runtime);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == "runtime read-only" || setup == "program read-only") {
            readOnly = setup == "runtime read-only" ? runtime : programFolder.path();
            if (!makeReadOnly(readOnly))
                QSKIP("no way to make a folder read-only here");
        } else if (setup == "runtime no locks") {
            withoutLocks(runtime);
        } else if (setup == "program no locks") {
            withoutLocks(programFolder.path());
        } else if (setup == "program missing") {
            QVERIFY(QDir(programFolder.path()).removeRecursively());
        } else if (setup == "lock folder") {
            QVERIFY(QDir().mkpath(runtime + "/" + name + ".lock"));
        } else if (setup.startsWith("held")) {
            const QString otherRuntime = setup == "held here" ? runtime : base.path() + "/other";
            QDir().mkpath(otherRuntime);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime));
            other = std::make_unique<SingleInstance>(name, program);
            QCOMPARE(other->claim(), SingleInstance::Claimed);
        } else if (setup == "left") {
            QFile lock(runtime + "/" + name + ".lock");
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("12345\n");
        }

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        SingleInstance instance(name, program);
        QCOMPARE(int(instance.claim()), claim);
        if (claim == SingleInstance::Claimed)
            QCOMPARE(instance.folderLocked(), setup != "program no locks");
        if (claim == SingleInstance::Failed) {
            const QString folder = failingFolder == "runtime" ? runtime : programFolder.path();
            QVERIFY2(instance.errorText().contains(folder), qPrintable(instance.errorText()));
            QVERIFY2(instance.errorText().contains(cause), qPrintable(instance.errorText()));
        }
    }

    // The real program on a runtime folder that cannot hold its lock: it says so (standard error and
    // the error box, which stays open offscreen) and does not start; the session's end closes it.
    void programDoesNotStartWithoutItsLock()
    {
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        const QString runtime = program.newFolder();
        const auto writable = qScopeGuard([&] { makeWritable(runtime); });
        if (!makeReadOnly(runtime))
            QSKIP("no way to make a folder read-only here");
        QProcess *running = program.start(runtime);
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += running->readAllStandardError()).contains(QFile::encodeName(runtime)),
                                 20000);
        QVERIFY(QString::fromLocal8Bit(errors).contains(QStringLiteral("文件访问被拒绝")));
        QCOMPARE(running->state(), QProcess::Running);
        running->terminate();
        QVERIFY(running->waitForFinished(20000));
        QCOMPARE(running->exitStatus(), QProcess::NormalExit);
        QVERIFY(running->exitCode() != 0);
        QCOMPARE(program.readBytes(noteFile(1)), note(1, false));
    }

    // A program folder the user cannot write (note/ can be written) starts: the notes load and save,
    // and what cannot be saved there (the settings) fails with its file named.
    void programStartsFromAReadOnlyFolder()
    {
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        const auto writable = qScopeGuard([&] { makeWritable(program.path(QString())); });
        if (!makeReadOnly(program.path(QString())))
            QSKIP("no way to make a folder read-only here");
        QProcess *running = program.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstTickSaved(program, 1) || running->state() != QProcess::Running, 20000);
        QVERIFY2(firstTickSaved(program, 1), running->readAllStandardError().constData());

        // A second copy of another session on the same folder still ends at once.
        QProcess *second = program.start();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(running->state(), QProcess::Running);

        running->terminate();
        QVERIFY(running->waitForFinished(20000));
        QCOMPARE(running->exitStatus(), QProcess::NormalExit);
        QVERIFY(running->exitCode() != 0);
        const QString errors = QString::fromLocal8Bit(running->readAllStandardError());
        QVERIFY2(errors.contains(program.path("settings.ini")), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(program.path("settings.ini")));
        QCOMPARE(program.readBytes(noteFile(1)), note(1, true));
    }

    // A copy of another session on the same program folder ends as a second copy does.
    void secondCopyOnTheSameFolderEnds()
    {
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        QProcess *first = program.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstTickSaved(program, 1), 20000);

        QProcess *second = program.start(); // a runtime folder of its own: another session
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        first->terminate();
        QVERIFY(first->waitForFinished(20000));
        QCOMPARE(first->exitCode(), 0);
    }

    // At start-up, before loading, the temporary files of saves cut short are removed: only regular
    // files named "<name>.tmp-" and six letters or digits, in note/ and in the program folder.
    void staleTemporariesGoAtStart()
    {
        RealProgram program(PINLEX_PATH);
        program.writeBytes(noteFile(1), note(1, false));
        const QStringList stale = {"note/1.txt.tmp-Ab3dE9", "note/7.txt.tmp-000000", "settings.ini.tmp-zzZZzz"};
        const QStringList others = {
            "note/1.txt.tmp-Ab3dE",   // five characters
            "note/1.txt.tmp-Ab3dE9x", // seven
            "note/1.txt.tmp-Ab_dE9",  // not a letter or digit
            "note/.tmp-abcdef",       // no name before it
            "note/1.txt.tmp-AbCdEf.bak",
            "note/notes.txt",
            "other.tmp-ABCDEF/inside.txt", // in a folder of that name
        };
        for (const QString &name : stale + others) {
            QDir().mkpath(QFileInfo(program.path(name)).absolutePath());
            program.writeBytes(name, "x");
        }
        QTemporaryDir outside;
        const QString target = outside.path() + "/target";
        QFile::copy(program.path("note/notes.txt"), target);
        QVERIFY(QFile::link(target, program.path("note/2.txt.tmp-LINKED")));

        QProcess *running = program.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstTickSaved(program, 1), 20000);
        running->terminate();
        QVERIFY(running->waitForFinished(20000));

        for (const QString &name : stale)
            QVERIFY2(!QFileInfo::exists(program.path(name)), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFileInfo::exists(program.path(name)), qPrintable(name));
        QVERIFY(QFileInfo(program.path("note/2.txt.tmp-LINKED")).isSymLink());
        QVERIFY(QFileInfo::exists(target));
    }
};

QTEST_MAIN(TestSession)
#include "test_session.moc"
