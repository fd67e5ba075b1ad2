// The program block: one running copy, start-up, the three long-lived windows, the event loop.
#include "desktop/main.h"
#include "media/play.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/platformchoice.h"
#include "platform/sessionend.h"
#include "platform/singleinstance.h"

#include <QTimer>

int main(int argc, char *argv[])
{
    const bool positionsLost = platform::applyPlatformChoice();
    Application app(argc, argv);
    Application::loadQtTranslations();
    if (positionsLost)
        QTimer::singleShot(0, &app, [] { Application::showError(platform::PositionsLostMessage); });

    SingleInstance instance(QStringLiteral("pinlet-notes"));
    if (!instance.claim())
        return 0;

    auto *formMain = new TFormMain();
    FormRec = new TFormRec();
    FormPlay = new TFormPlay();
    QObject::connect(&instance, &SingleInstance::activationRequested, formMain, &TFormMain::activateFromSecondCopy);

    // Leaving the session takes the exit command's way: every note and the settings are saved.
    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::requested, formMain,
                     [formMain] { runHandler([formMain] { formMain->menuExitClick(); }); });

    formMain->StartupEnded = true;
    formMain->show();
    const int result = app.exec();

    delete FormPlay;
    delete FormRec;
    delete formMain;
    return result;
}
