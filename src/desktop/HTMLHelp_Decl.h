#pragma once
// HTML Help, reached only through HtmlHelp: the help engine is loaded on first use, bound and
// initialised once, and every call is then forwarded to it.
#include "platform/htmlhelp.h"

#include <QString>

class QWidget;

using htmlhelp::HH_DISPLAY_TOPIC;
using htmlhelp::HH_INITIALIZE;

// Forwards the call to the help engine and answers its answer (the help window for HH_DISPLAY_TOPIC).
// Throws the general exception, shown unchanged, when the engine cannot be loaded (the next call tries
// again) or when it lacks its entry point (this and every later call, without loading again).
QWidget *HtmlHelp(QWidget *hwndCaller, const QString &pszFile, quint32 uCommand, quintptr dwData);

// The binding, one per process and kept for the whole run.
namespace htmlhelpbinding {

struct State {
    bool loaded;    // the engine's library is loaded
    bool bound;     // its entry point is bound
    quint32 cookie; // what HH_INITIALIZE gave back; 0 until then
};
State state();
// Tests: forgets the binding, as at the start of a run.
void reset();

} // namespace htmlhelpbinding
