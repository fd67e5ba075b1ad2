#pragma once
// A temporary program folder with the program's three long-lived windows, a fake clock and screen,
// and the error and message boxes captured instead of shown.
#include "desktop/main.h"
#include "desktop/note.h"

#include <QAction>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <functional>

class TestProgram {
public:
    // Creates the folder (with note/) and installs the hooks; the windows come with start().
    TestProgram();
    ~TestProgram();

    QString folder() const; // with a final "/"
    QString path(const QString &relative) const { return folder() + relative; }

    // Creates FormMain (which loads settings and notes), FormRec and FormPlay, and ends start-up.
    // The main timer is stopped: tests run its tick with tickAt().
    TFormMain *start();
    // Deletes the windows as the end of the program does (no saving).
    void stop();

    // The fake clock and screen.
    void setNow(const QDateTime &now) { m_now = now; }
    QDateTime now() const { return m_now; }
    void setScreen(const QSize &size);

    // Texts of the error boxes and message boxes shown so far.
    QStringList errors;
    QStringList messages;

    // Writes a file of the program folder in the program's encoding, lines joined with CR LF.
    void writeFile(const QString &relative, const QStringList &lines, bool finalLineEnd = true);
    void writeBytes(const QString &relative, const QByteArray &bytes);
    QByteArray readBytes(const QString &relative) const;
    // Lines of a file as the program reads them.
    QStringList readLines(const QString &relative) const;

    // The 23 value lines of a note file plus its text lines, with the values of a plain new note.
    static QStringList noteLines(int left = 10, int top = 20, int width = 200, int height = 180);

private:
    QTemporaryDir m_dir;
    QDateTime m_now;
};

// The content of the start-with-the-session entry, or empty when there is none.
QString autostartEntryText();

// Runs the main timer's tick once at the given time.
void tickAt(TestProgram &program, const QDateTime &when);

// Runs `action` inside the application's event loop, as the program's commands and requests run,
// and returns how that loop ended: with 0 when the program ended it (quit), with StillRunning when it
// was still turning once what the action left queued had been handled.
constexpr int StillRunning = 42;
int runInEventLoop(const std::function<void()> &action);
