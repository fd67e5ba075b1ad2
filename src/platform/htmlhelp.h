#pragma once
// The help engine, loaded at run time: the CHM library (chmlib) is the control, and topics are shown in
// the program's own help window, which reads pages, style sheets and pictures out of the .chm file.
// Loading the library and binding its entry points are separate steps, so that the caller can tell a
// missing engine from an unusable one.
#include <QString>
#include <QtGlobal>

class QTextBrowser;
class QWidget;

namespace htmlhelp {

// Commands of the engine's entry.
constexpr quint32 HH_DISPLAY_TOPIC = 0x0000;
constexpr quint32 HH_INITIALIZE = 0x001C;

// The engine's entry: caller window, file text ("<file>.chm::/<topic>", UTF-8), command and its data.
// HH_INITIALIZE writes a cookie into the quint32 that `data` points at and answers null;
// HH_DISPLAY_TOPIC shows the topic in the help window and answers that window; other commands answer
// null.
using EntryPoint = QWidget *(*)(QWidget *caller, const char *file, quint32 command, quintptr data);

// Loads the library; null when it cannot be loaded. The library is never released.
void *loadLibrary();
// Binds the library's entry points; null when one of them is missing.
EntryPoint bindEntryPoint(void *module);

// The library loaded: PINLET_CHMLIB from the environment, else "libchm.so.1". Tests set another
// name (a missing one, or a library without the entry points); an empty name restores the default.
QString libraryName();
void setLibraryName(const QString &name);

// The help window, once a topic has been shown; null before that and after its caller has gone.
QTextBrowser *helpWindow();

// "<file>::<topic>" split into the file and the topic (a path inside the archive, beginning with
// "/"); text without "::" names the file and its topic "/index.html".
struct Location {
    QString file;
    QString topic;
};
Location parseLocation(const QString &text);

} // namespace htmlhelp
