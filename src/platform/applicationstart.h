#pragma once
// The application object as the program starts it, before anything else runs.
#include "platform/application.h"

#include <memory>

namespace platform {

// Chooses the Qt platform (before the object exists), builds the application object, loads Qt's own
// Chinese translations so that standard buttons and dialogs speak the program's language, and, when
// note positions cannot be kept on this platform, says so once the event loop runs. Without a display
// that Qt can use, one line on standard error and no object (the program then ends with status 1).
std::unique_ptr<Application> startApplication(int &argc, char **argv);

} // namespace platform
