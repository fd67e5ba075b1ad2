#pragma once
// Which Qt platform the program runs on. The program places its own windows (notes, dialogs, the
// play window), which a Wayland client cannot do; where an X display is at hand (X11, or XWayland in
// a Wayland session) it runs on X11, unless the user chose a platform with QT_QPA_PLATFORM.
#include <QByteArray>
#include <QString>

namespace platform {

struct PlatformChoice {
    QByteArray platform; // the value for QT_QPA_PLATFORM, or empty to leave it as it is
    bool positionsLost;  // the program runs on Wayland, where note positions cannot be kept
};

// Decides from DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM (empty when unset).
PlatformChoice choosePlatform(const QByteArray &display, const QByteArray &waylandDisplay,
                              const QByteArray &chosenPlatform);

// Applies the choice to the environment of this process; call before the application object is
// built. Returns whether the program will run where note positions cannot be kept.
bool applyPlatformChoice();

// Said once, in the error box, when note positions cannot be kept.
extern const QString PositionsLostMessage;

} // namespace platform
