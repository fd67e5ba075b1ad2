#pragma once
// Starting with the session: the XDG autostart folder stands for the Run key and an entry in it for a
// value. The entry's Exec line holds the value; an entry switched off keeps its place with Hidden=true,
// the counterpart of an empty value.
#include <QString>

namespace autorun {

inline const QString ValueName = QStringLiteral("Pinlet Notes");

// The entry of a value name: "<config>/autostart/<name, lower case, blanks as '-'>.desktop".
QString entryPath(const QString &valueName = ValueName);

// Opens the autostart folder for writing, creating it when missing; false when it cannot be used.
bool openFolder();

// The value: the command's program path, or empty when there is no entry or it is switched off.
// `opened` tells whether the folder opened (as openFolder).
QString readValue(bool *opened = nullptr, const QString &valueName = ValueName);

// Writes the value into the entry; an empty value switches the entry off. Throws ERegistryException
// "设置 '<name>' 数据失败" when the entry cannot be written.
void writeValue(const QString &valueName, const QString &value);

// Opens the folder and writes the value only when it opened; a folder that cannot be used writes
// nothing and reports nothing.
void setValue(const QString &valueName, const QString &value);

// A program path as an Exec value (quoted when it holds reserved characters, escaped as desktop
// entries require), and the program path of an Exec value.
QString execLine(const QString &program);
QString execProgram(const QString &exec);

} // namespace autorun
