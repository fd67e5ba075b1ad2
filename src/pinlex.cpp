// The program block: one running copy, start-up, the three long-lived windows, the event loop.
#include "desktop/main.h"
#include "media/play.h"
#include "media/rec.h"
#include "platform/applicationstart.h"
#include "platform/programfolder.h"
#include "platform/sessionend.h"
#include "platform/singleinstance.h"
#include "platform/textfile.h"

int main(int argc, char *argv[])
{
    const std::unique_ptr<Application> app = platform::startApplication(argc, argv);
    if (!app)
        return 1;

    SingleInstance instance(QStringLiteral("pinlet-notes"), platform::programFolder());
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Running)
        return 0;

    // From here on a signal no longer ends the program by itself: it takes the exit path.
    SessionEnd sessionEnd;
    if (claim == SingleInstance::Failed) {
        // The program cannot tell whether another copy works on the same notes, so it does not start.
        // The box's text goes to standard error too.
        QObject::connect(&sessionEnd, &SessionEnd::endRequested, [] { SessionEnd::exitNow(1); });
        Application::showError(instance.errorText());
        return 1;
    }
    followSession(sessionEnd);

    // No other copy works on this folder now: what a save cut short by a kill left behind can go.
    textfile::removeStaleTemporaries(platform::programFolder());
    textfile::removeStaleTemporaries(platform::programFolder() + QStringLiteral("note/"));

    auto *formMain = new TFormMain();
    FormRec = new TFormRec();
    FormPlay = new TFormPlay();
    QObject::connect(&instance, &SingleInstance::activationRequested, formMain, &TFormMain::activateFromSecondCopy);

    // A signal during loading stopped it between two notes; no event loop has reported it yet.
    if (SessionEnd::pending())
        endForSession();

    formMain->StartupEnded = true;
    formMain->show();
    // The loop ends once the exit path has saved every note and the settings.
    endProgram(app->exec());
}
