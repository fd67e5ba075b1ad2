// Runs the real program from a temporary program folder: start-up, the first tick's save, a second
// copy, and the end of the session by SIGTERM.
#include "support/testprogram.h"

#include "platform/singleinstance.h"
#include "platform/textfile.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A plain new note's file, shown or hidden, with a title and one line of text.
QStringList noteLines(const QString &shown, const QString &title, const QString &text)
{
    QStringList lines = TestProgram::noteLines();
    lines[6] = shown;
    lines[21] = title;
    return lines << text;
}

void writeNote(const QString &path, const QStringList &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(textfile::encode(lines.join(QStringLiteral("\r\n"))));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSmoke : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QTemporaryDir runtime;
    QString program;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", runtime.path() + "/config");
        return env;
    }

private slots:
    void initTestCase()
    {
        program = folder.path() + "/pinlex";
        QVERIFY(QFile::copy(PINLEX_PATH, program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir().mkpath(folder.path() + "/note"));
    }

    void startSaveAndEndBySigterm()
    {
        // Note 3 ends without a line break (the first save adds one), note 8 is hidden.
        writeNote(folder.path() + "/note/3.txt", noteLines("TRUE", "会议", "第一行"));
        writeNote(folder.path() + "/note/8.txt", noteLines("FALSE", "", "hidden"));

        QProcess first;
        first.setProcessEnvironment(environment());
        first.start(program, {});
        QVERIFY(first.waitForStarted(10000));
        // The first tick after start-up saves every note.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(folder.path() + "/note/3.txt").endsWith("\r\n"), 20000);
        QVERIFY(readAll(folder.path() + "/note/8.txt").contains("FALSE\r\nFALSE\r\n"));

        // A second copy ends at once.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        QFile::remove(folder.path() + "/note/3.txt");
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // The exit path saved every note and the settings.
        QVERIFY(readAll(folder.path() + "/note/3.txt").endsWith(textfile::encode("会议\r\n\r\n第一行\r\n")));
        QVERIFY(QFileInfo::exists(folder.path() + "/settings.ini"));
        QCOMPARE(textfile::readLines(folder.path() + "/settings.ini").value(0), QStringLiteral("Note Table"));
    }

    void secondCopyAsksTheFirstToComeForward()
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SingleInstance first(QStringLiteral("pinlet-test"));
        QCOMPARE(first.claim(), SingleInstance::Claimed);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        SingleInstance second(QStringLiteral("pinlet-test"));
        QCOMPARE(second.claim(), SingleInstance::Running);
        QVERIFY(asked.wait(5000));
    }

    // A DISPLAY where no X server listens, and no Wayland: one line naming the display, status 1,
    // no abort; nothing in the program folder is touched.
    void deadDisplayEndsWithOneLine()
    {
        int n = 990;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        const QString display = QStringLiteral(":%1").arg(n);
        writeNote(folder.path() + "/note/5.txt", noteLines("TRUE", "", "kept"));
        const QByteArray before = readAll(folder.path() + "/note/5.txt");
        QProcessEnvironment env = environment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", display);
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(program, {});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        const QString error = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(display)), qPrintable(error));
        QCOMPARE(error.count(QLatin1Char('\n')), 1);
        QCOMPARE(readAll(folder.path() + "/note/5.txt"), before);
        QFile::remove(folder.path() + "/note/5.txt");
    }
};

QTEST_MAIN(TestSmoke)
#include "test_smoke.moc"
