/*
 * Decides QT_QPA_PLATFORM before Qt starts. applyPlatformChoice reads DISPLAY, WAYLAND_DISPLAY and
 * QT_QPA_PLATFORM, probes the X server through an xcb connection and the compositor through a Unix
 * socket connect, then choosePlatform turns the results into a PlatformChoice. X is preferred, and
 * Wayland is probed only when it could matter.
 */
#include "platform/platformchoice.h"

#include <QtGlobal>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {

const QString PositionsLostMessage = QStringLiteral("此桌面上无法保持便条的位置");

namespace {

// Any platform name beginning with "wayland", such as wayland-egl, counts as Wayland.
bool isWayland(const QByteArray &platform) { return platform.startsWith("wayland"); }

QString quoted(const QByteArray &name) { return QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(name)); }

// The message depends on which variables are set: both set joins the X and Wayland messages,
// neither set gives the line naming both variables.
QString noDisplayError(const Displays &d)
{
    const QString x = QStringLiteral("无法连接到 X 显示 %1").arg(quoted(d.display));
    const QString wayland = QStringLiteral("无法连接到 Wayland 显示 %1").arg(quoted(d.waylandDisplay));
    if (!d.display.isEmpty() && !d.waylandDisplay.isEmpty())
        return x + QStringLiteral("，也") + wayland;
    if (!d.display.isEmpty())
        return x;
    if (!d.waylandDisplay.isEmpty())
        return wayland;
    return QStringLiteral("没有可用的显示：DISPLAY 和 WAYLAND_DISPLAY 均未设置");
}

bool xServerAnswers(const QByteArray &display)
{
    if (display.isEmpty())
        return false;
    // xcb_connect returns a connection object even on failure, so it is disconnected either way.
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool answers = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY as a path, or a name in the user's runtime folder.
bool compositorAnswers(const QByteArray &waylandDisplay)
{
    if (waylandDisplay.isEmpty())
        return false;
    QByteArray path = waylandDisplay;
    // A relative name such as "wayland-0" with XDG_RUNTIME_DIR=/run/user/1000 becomes
    // "/run/user/1000/wayland-0"; without the runtime folder it cannot be found.
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + waylandDisplay;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that the zeroed address already supplies;
    // a longer path cannot be addressed and counts as no answer.
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A successful connect only shows that something listens; the socket is closed at once.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

} // namespace

PlatformChoice choosePlatform(const Displays &d)
{
    if (!d.chosenPlatform.isEmpty()) {
        // The user's choice stands; only a display that cannot be reached ends the start here.
        if (d.chosenPlatform == "xcb" && !d.displayAnswers)
            return {QByteArray(), false, noDisplayError({d.display, false, {}, false, {}})};
        if (isWayland(d.chosenPlatform) && !d.waylandAnswers)
            return {QByteArray(), true, noDisplayError({{}, false, d.waylandDisplay, false, {}})};
        // Other chosen platforms pass unchecked, with an empty platform so the environment stays
        // as the user set it; positionsLost is true only for Wayland names.
        return {QByteArray(), isWayland(d.chosenPlatform), QString()};
    }
    if (d.displayAnswers)
        return {QByteArrayLiteral("xcb"), false, QString()};
    if (d.waylandAnswers)
        return {QByteArrayLiteral("wayland"), true, QString()};
    return {QByteArray(), false, noDisplayError(d)};
}

PlatformChoice applyPlatformChoice()
{
    Displays d;
    d.display = qgetenv("DISPLAY");
    d.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    d.chosenPlatform = qgetenv("QT_QPA_PLATFORM");
    const bool free = d.chosenPlatform.isEmpty();
    d.displayAnswers = (free || d.chosenPlatform == "xcb") && xServerAnswers(d.display);
    // With no choice and X answering, Wayland is never probed, since choosePlatform would take xcb
    // anyway.
    d.waylandAnswers =
        ((free && !d.displayAnswers) || isWayland(d.chosenPlatform)) && compositorAnswers(d.waylandDisplay);
    const PlatformChoice choice = choosePlatform(d);
    // An empty platform leaves the environment untouched.
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    return choice;
}

} // namespace platform
