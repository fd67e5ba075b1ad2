// What every playback, sound test and memo recording leaves behind: runs each of them 50 times in a
// started program and prints the open file descriptors and the resident memory before and after.
// Not timed; the figures are what a long run of alarms would add up to.
//   pinlet-media-release [count]
#include "desktop/main.h"
#include "media/play.h"
#include "media/rec.h"
#include "platform/mciplayer.h"
#include "support/mediafixtures.h"
#include "support/testprogram.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Turns the event loop until the condition holds (bounded); false when it never did.
bool runUntil(const std::function<bool()> &done, int milliseconds = 15000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs one round a first time (so that GStreamer and its plug-ins are loaded), then `count` more, and
// prints the descriptors and memory between them.
void measure(const char *what, int count, const std::function<bool()> &round)
{
    if (!round()) {
        std::printf("%-22s the first round did not end\n", what);
        return;
    }
    // Memory settles after a few rounds (allocator arenas, plug-in caches).
    for (int i = 0; i < 3; ++i)
        round();
    const int fdsBefore = openDescriptors();
    const long rssBefore = residentKilobytes();
    int failed = 0;
    for (int i = 0; i < count; ++i)
        failed += round() ? 0 : 1;
    const int fdsAfter = openDescriptors();
    const long rssAfter = residentKilobytes();
    std::printf("%-22s %3d rounds: descriptors %d -> %d (%+d), RSS %ld -> %ld KB (%+.1f KB per round)%s\n", what, count,
                fdsBefore, fdsAfter, fdsAfter - fdsBefore, rssBefore, rssAfter, double(rssAfter - rssBefore) / count,
                failed ? " SOME ROUNDS DID NOT END" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("PINLET_AUDIO_SINK"))
        qputenv("PINLET_AUDIO_SINK", "fakesink");
    if (qEnvironmentVariableIsEmpty("PINLET_AUDIO_SRC"))
        qputenv("PINLET_AUDIO_SRC", "audiotestsrc");
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, atoi(argv[1])) : 50;

    QTemporaryDir media;
    const QString sound = mediafixtures::shortWav(media.path());
    TestProgram program;
    program.start();

    // An alarm: the play window plays the sound hidden and closes itself at its end.
    measure("alarm", count, [&] {
        FormPlay->StartPlayback(sound, false, false);
        return runUntil([] { return !FormMain->menuStopPlaying->isVisible(); });
    });

    // The settings dialog's sound test: the main window's player plays the file to its end.
    measure("settings sound test", count, [&] {
        TMediaPlayer *player = FormMain->MediaPlayer;
        player->FileName = sound;
        player->open();
        player->play();
        return runUntil([player] { return !player->isOpen(); });
    });

    // A memo recorded for a short while, saved, then played back to its end.
    FormRec->NoteNumber = 1;
    FormRec->WavFileName = recorder::wavFileName(program.folder(), 1);
    measure("memo record and play", count, [&] {
        QFile::remove(FormRec->WavFileName);
        FormRec->ButtonRecStartClick();
        const QDeadlineTimer recording(100);
        runUntil([&] { return recording.hasExpired(); });
        FormRec->ButtonStopClick();
        FormRec->ButtonPlayClick();
        return runUntil([] { return FormRec->status() == TFormRec::Status::Idle; });
    });

    if (!program.errors.isEmpty() || !program.messages.isEmpty())
        std::printf("boxes shown: %s\n", qPrintable((program.errors + program.messages).join(QStringLiteral(" | "))));
    return 0;
}
