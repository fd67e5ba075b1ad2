// Kills the real program (SIGKILL) at moments spread over the first tick's save of 100 notes: every
// note file holds its old or its new content, whole, and what a cut-short save left behind is gone
// after the next start.
#include "support/realprogram.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr int NoteCount = 100;
constexpr int Kills = 24;

QString noteFile(int n) { return QStringLiteral("note/%1.txt").arg(n); }

QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Watches note/ for the save's file events: the first temporary file made, and each rename.
class SaveWatch {
public:
    explicit SaveWatch(const QString &folder)
    {
        m_fd = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~SaveWatch() { ::close(m_fd); }

    // Waits (bounded) for the next events; returns how many renames they held, -1 on time-out.
    int next(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return -1;
        alignas(inotify_event) char buffer[8192];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        int renames = 0;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_MOVED_TO)
                ++renames;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return renames;
    }

private:
    int m_fd = -1;
};
} // namespace

class TestKillSave : public QObject {
    Q_OBJECT

private slots:
    void killDuringSaveLeavesEveryNoteWhole()
    {
        RealProgram program(PINLEX_PATH);
        // Written with LF, the notes differ from what the program writes: its first tick rewrites all.
        const auto writeOld = [&] {
            for (int n = 1; n <= NoteCount; ++n)
                program.writeBytes(noteFile(n), RealProgram::noteBytes(n, false));
        };

        // A run to its end gives the length of the save the kills are spread over.
        writeOld();
        qint64 saveNs = 0;
        {
            SaveWatch watch(program.path("note"));
            QProcess *running = program.start();
            int renames = watch.next(20000);
            QVERIFY(renames >= 0);
            QElapsedTimer clock;
            clock.start();
            while (renames < NoteCount) {
                const int more = watch.next(20000);
                QVERIFY(more >= 0);
                renames += more;
            }
            saveNs = clock.nsecsElapsed();
            running->terminate();
            QVERIFY(running->waitForFinished(20000));
        }

        int cutShort = 0;
        QStringList leftBehind;
        for (int k = 0; k < Kills; ++k) {
            writeOld();
            SaveWatch watch(program.path("note"));
            QProcess *running = program.start();
            QVERIFY(watch.next(20000) >= 0);
            // From the first temporary file on, at k twentieths of the save's length (some past its end).
            const qint64 at = saveNs * k / (Kills - 4);
            QElapsedTimer clock;
            clock.start();
            while (clock.nsecsElapsed() < at) {
            }
            ::kill(running->processId(), SIGKILL);
            QVERIFY(running->waitForFinished(20000));

            // What the previous kill left was cleared by this start, before its save.
            for (const QString &name : leftBehind)
                QVERIFY2(!QFileInfo::exists(program.path("note/" + name)), qPrintable(name));
            int oldCount = 0;
            for (int n = 1; n <= NoteCount; ++n) {
                const QByteArray bytes = program.readBytes(noteFile(n));
                const bool old = bytes == RealProgram::noteBytes(n, false);
                QVERIFY2(old || bytes == RealProgram::noteBytes(n, true),
                         qPrintable(QStringLiteral("kill %1: note %2 is neither old nor new").arg(k).arg(n)));
                oldCount += old;
            }
            leftBehind = temporaries(program.path("note"));
            if ((oldCount > 0 && oldCount < NoteCount) || !leftBehind.isEmpty())
                ++cutShort;
        }
        qInfo("%d of %d kills fell inside the save", cutShort, Kills);
        QVERIFY2(cutShort > 0, "no kill fell inside a save");

        // The next normal start clears what the last kill left.
        QProcess *running = program.start();
        QTRY_COMPARE_WITH_TIMEOUT(program.readBytes(noteFile(NoteCount)), RealProgram::noteBytes(NoteCount, true),
                                  20000);
        running->terminate();
        QVERIFY(running->waitForFinished(20000));
        QCOMPARE(temporaries(program.path("note")), QStringList());
        QCOMPARE(temporaries(program.folder()), QStringList());
    }
};

QTEST_MAIN(TestKillSave)
#include "test_killsave.moc"
