#include "platform/applicationstart.h"

#include "platform/platformchoice.h"

#include <QTimer>

#include <cstdio>

namespace platform {

std::unique_ptr<Application> startApplication(int &argc, char **argv)
{
    const PlatformChoice choice = applyPlatformChoice();
    if (!choice.error.isEmpty()) {
        // Without a display Qt cannot start at all: one line instead of its abort.
        std::fprintf(stderr, "pinlex: %s\n", choice.error.toLocal8Bit().constData());
        return nullptr;
    }
    auto app = std::make_unique<Application>(argc, argv);
    Application::loadQtTranslations();
    if (choice.positionsLost)
        QTimer::singleShot(0, app.get(), [] { Application::showError(PositionsLostMessage); });
    return app;
}

} // namespace platform
