#pragma once
// The program's folder (the executable's folder, with a final "/"); tests can point it elsewhere.
#include <QString>

namespace platform {

QString programFolder();
void setProgramFolder(const QString &folder); // empty restores the executable's folder

} // namespace platform
