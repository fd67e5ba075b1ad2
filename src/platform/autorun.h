#pragma once
// Starting with the session: the XDG autostart entry stands for the Run value. Its Exec line is the
// value; an entry switched off keeps its place with Hidden=true, the counterpart of an empty value.
#include <QString>

namespace autorun {

QString entryPath();
// The value: the entry's command, or empty when there is no entry or it is switched off.
// `opened` is false when the autostart folder cannot be created or read.
QString readValue(bool *opened = nullptr);
// Writes the entry; an empty command switches it off. Throws EInOutError when it cannot be written.
void writeValue(const QString &command);

} // namespace autorun
