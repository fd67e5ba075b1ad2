#include "platform/applicationstart.h"

#include "platform/platformchoice.h"

#include <QTimer>

namespace platform {

std::unique_ptr<Application> startApplication(int &argc, char **argv)
{
    const bool positionsLost = applyPlatformChoice();
    auto app = std::make_unique<Application>(argc, argv);
    Application::loadQtTranslations();
    if (positionsLost)
        QTimer::singleShot(0, app.get(), [] { Application::showError(PositionsLostMessage); });
    return app;
}

} // namespace platform
