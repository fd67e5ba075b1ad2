/*
 * Gives tests a program folder, clock and screen of their own by installing hooks into the
 * platform and application layers, and builds and deletes the long-lived windows. The constructor
 * installs the hooks and start() creates the windows with the main timer stopped. The destructor
 * calls stop() before it removes the hooks, so the windows never outlive the fake folder or clock.
 * Tests move time with setNow, run the main tick with tickAt, and read the captured box texts from
 * errors and messages.
 */
#include "support/testprogram.h"
#include "support/scratchfolder.h"

#include "media/play.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/autorun.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/sessionend.h"
#include "platform/textfile.h"

#include <QTimer>

#include <QDir>
#include <QFile>
#include <QLocale>

// The clock hook returns m_now, so the program's time stays fixed and moves only through setNow.
TestProgram::TestProgram() : m_now(QDate(2024, 3, 5), QTime(10, 15, 0))
{
    // A fixed English locale keeps formatted numbers and dates independent of the machine's
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QDir().mkpath(m_dir.path() + QStringLiteral("/note"));
    platform::setProgramFolder(m_dir.path());
    platform::setClock([this] { return m_now; });
    platform::setScreenSize(QSize(1024, 768));
    // Boxes are recorded and never shown; the message hook answers Ok as if the user had pressed
    // it.
    Application::setErrorBoxHook([this](const QString &text) { errors.append(text); });
    Application::setMessageBoxHook([this](const QString &text, const QString &, QMessageBox::Icon) {
        messages.append(text);
        return QMessageBox::Ok;
    });
    // The program's end would end the test program with the program's status (0 when every save
    // worked) and its remaining tests would never run: here it is a failure that says where it came
    // from. It stays in place after this object, for as long as the test program runs.
    SessionEnd::setExitHook(
        [](int status) { qFatal("the program's end (status %d) was reached inside a test program", status); });
}

TestProgram::~TestProgram()
{
    stop();
    Application::setErrorBoxHook({});
    Application::setMessageBoxHook({});
    platform::setClock({});
    platform::setScreenSize(QSize());
    platform::setProgramFolder(QString());
}

QString TestProgram::folder() const { return m_dir.path() + QLatin1Char('/'); }

TFormMain *TestProgram::start()
{
    auto *main = new TFormMain();
    FormRec = new TFormRec();
    FormPlay = new TFormPlay();
    // Tests drive the tick themselves (tickAt); the interval stays as loaded.
    main->Timer->stop();
    main->StartupEnded = true;
    return main;
}

void TestProgram::stop()
{
    // The player and the recorder are deleted first and their globals cleared, so a repeated
    // stop() deletes nothing twice; the main window goes last.
    delete FormPlay;
    FormPlay = nullptr;
    delete FormRec;
    FormRec = nullptr;
    delete FormMain;
}

void TestProgram::setScreen(const QSize &size) { platform::setScreenSize(size); }

void TestProgram::writeFile(const QString &relative, const QStringList &lines, bool finalLineEnd)
{
    // E.g. {"a", "b"} gives "a\r\nb\r\n", or "a\r\nb" without the final line end; textfile::encode
    // then produces the program's encoding.
    QString text = lines.join(QStringLiteral("\r\n"));
    if (finalLineEnd)
        text += QStringLiteral("\r\n");
    writeBytes(relative, textfile::encode(text));
}

void TestProgram::writeBytes(const QString &relative, const QByteArray &bytes)
{
    // A fixture that cannot be written ends the test program, since every later check would rest
    // on a missing file.
    if (!putFileBytes(path(relative), bytes))
        qFatal("cannot write %s", qPrintable(path(relative)));
}

QByteArray TestProgram::readBytes(const QString &relative) const { return fileBytes(path(relative)); }

QStringList TestProgram::readLines(const QString &relative) const { return textfile::readLines(path(relative)); }

QStringList TestProgram::noteLines(int left, int top, int width, int height)
{
    // These are the same lines as RealProgram::noteBytes up to its text, but with an empty title
    // and no text line.
    return {QString::number(left),
            QString::number(top),
            QString::number(width),
            QString::number(height),
            QStringLiteral("5944147"),
            QStringLiteral("13168069"),
            QStringLiteral("TRUE"),
            QStringLiteral("FALSE"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("2024"),
            QStringLiteral("3"),
            QStringLiteral("5"),
            QStringLiteral("FALSE"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("1899"),
            QStringLiteral("12"),
            QStringLiteral("30"),
            QString(),
            QString()};
}

void tickAt(TestProgram &program, const QDateTime &when)
{
    // The time is set first, so the tick reads it through the clock hook.
    program.setNow(when);
    // The handler is called directly, since start() stopped the timer that would call it.
    FormMain->TimerTimer();
}

int runInEventLoop(const std::function<void()> &action)
{
    // The timers are owned by `context`, so any still pending when exec returns die with it
    // instead of firing in a later loop.
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        action();
        // Two turns of the loop: what the action posted (a quit among it) comes first.
        QTimer::singleShot(
            0, &context, [&context] { QTimer::singleShot(0, &context, [] { QCoreApplication::exit(StillRunning); }); });
    });
    return QCoreApplication::exec();
}

QString autostartEntryText()
{
    // The entry is read as UTF-8 from the path autorun::entryPath() gives.
    QFile file(autorun::entryPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
