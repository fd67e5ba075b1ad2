#pragma once
// Which Qt platform the program runs on. The program places its own windows (notes, dialogs, the
// play window), which a Wayland client cannot do; where an X display answers (X11, or XWayland in a
// Wayland session) it runs on X11, unless the user chose a platform with QT_QPA_PLATFORM. A display
// that does not answer is passed over for the other one; with neither the program does not start.
#include <QByteArray>
#include <QString>

namespace platform {

struct PlatformChoice {
    QByteArray platform; // the value for QT_QPA_PLATFORM, or empty to leave it as it is
    bool positionsLost;  // the program runs on Wayland, where note positions cannot be kept
    QString error;       // not empty: no display can be used; the line for standard error
};

// What the environment names, and whether each display answers.
struct Displays {
    QByteArray display;        // DISPLAY
    bool displayAnswers;       // an X server listens there
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    bool waylandAnswers;       // a Wayland compositor listens there
    QByteArray chosenPlatform; // QT_QPA_PLATFORM
};

PlatformChoice choosePlatform(const Displays &displays);

// Reads the environment, asks the displays it names and applies the choice to the environment of
// this process; call before the application object is built. With an error set the program must
// not build it (Qt would abort).
PlatformChoice applyPlatformChoice();

// Said once, in the error box, when note positions cannot be kept.
extern const QString PositionsLostMessage;

} // namespace platform
