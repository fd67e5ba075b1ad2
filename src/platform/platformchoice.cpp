#include "platform/platformchoice.h"

#include <QtGlobal>

namespace platform {

const QString PositionsLostMessage = QStringLiteral("此桌面上无法保持便条的位置");

PlatformChoice choosePlatform(const QByteArray &display, const QByteArray &waylandDisplay,
                              const QByteArray &chosenPlatform)
{
    if (!chosenPlatform.isEmpty())
        return {QByteArray(), chosenPlatform.startsWith("wayland")};
    if (!display.isEmpty())
        return {QByteArrayLiteral("xcb"), false};
    return {QByteArray(), !waylandDisplay.isEmpty()};
}

bool applyPlatformChoice()
{
    const PlatformChoice choice =
        choosePlatform(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    return choice.positionsLost;
}

} // namespace platform
