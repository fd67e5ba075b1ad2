#pragma once
// Steps on notes that many tests take: making, arming and deleting notes, points of a note's window,
// and the offscreen platform's warnings kept out of the test output.
#include "platform/datetime.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;
class TFormNote;
class TestProgram;

// A new note in the lowest free slot, shown (the main window's double-click).
TFormNote *newNote();

// A started program (made in `program`, which the caller deletes) with one new note, 200 x 180 at
// 10,20, shown and exposed; null when the note did not come up.
TFormNote *startWithOneNote(TestProgram *&program);

// Deletes the note in slot n through its menu and lets the window go.
void deleteNote(int n);

// Arms a note as a loaded or earlier armed one is: alarm on, not fired, menu item checked, icon shown
// with a hint ("loaded") that the loader's stands for.
void armAlarm(TFormNote *note, TDateTime date, TDateTime time, const QString &sound);
void armAlarm(TFormNote *note, const QDateTime &when, const QString &sound = QString());

// A point of a widget of the note, in the note window's coordinates.
QPoint inWindow(TFormNote *note, QWidget *widget, QPoint p);

// The offscreen platform cannot raise a window (showing a note raises it): its warning about that, and
// every message that contains one of `more`, are dropped; the rest goes to the handler before.
void silencePlatformWarnings(const QStringList &more = {});
