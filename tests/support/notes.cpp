/*
 * Helpers for note tests that drive the program's main form directly: creating a note as a double
 * click on the main form does, deleting one, arming an alarm, and hiding platform warnings that
 * tests expect.
 */
#include "support/notes.h"

#include "desktop/main.h"
#include "desktop/note.h"
#include "support/testprogram.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

TFormNote *newNote()
{
    // The free slot is read before the double click, and the new note is then looked up in that
    // slot.
    const int n = FormMain->FindFreeSlot();
    FormMain->FormDblClick();
    return FormMain->Notes[size_t(n)];
}

TFormNote *startWithOneNote(TestProgram *&program)
{
    program = new TestProgram();
    program->start();
    TFormNote *note = newNote();
    // Null when no note was made or its window was not exposed in time.
    return note && QTest::qWaitForWindowExposed(note) ? note : nullptr;
}

void deleteNote(int n)
{
    FormMain->Notes[size_t(n)]->menuDeletenote->trigger();
    // Delivers the pending deferred deletes at once, so the note is gone when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void armAlarm(TFormNote *note, TDateTime date, TDateTime time, const QString &sound)
{
    note->AlarmOn = true;
    note->AlarmFired = false;
    note->AlarmDate = date;
    note->AlarmTime = time;
    note->AlarmSound = sound;
    note->menuNoteAlarm->setChecked(true);
    note->imgAlarm->setToolTip(QStringLiteral("loaded"));
    note->UpdateNoteLayout();
}

void armAlarm(TFormNote *note, const QDateTime &when, const QString &sound)
{
    // Seconds are kept and milliseconds are set to 0.
    armAlarm(note, EncodeDate(when.date().year(), when.date().month(), when.date().day()),
             EncodeTime(when.time().hour(), when.time().minute(), when.time().second(), 0), sound);
}

QPoint inWindow(TFormNote *note, QWidget *widget, QPoint p) { return widget->mapTo(note, p); }

namespace {
QStringList silenced;
QtMessageHandler previousHandler = nullptr;
} // namespace

void silencePlatformWarnings(const QStringList &more)
{
    // Each call replaces the list of fragments, while previousHandler keeps the first handler that
    // was found, so a second call never passes messages back to this lambda. A message that
    // contains any fragment is dropped, and every other message goes on to that handler.
    silenced = QStringList{QStringLiteral("does not support raise()")} + more;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            for (const QString &fragment : silenced)
                if (text.contains(fragment))
                    return;
            previousHandler(type, context, text);
        });
    if (!previousHandler)
        previousHandler = previous;
}
