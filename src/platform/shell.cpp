#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace shell {

namespace {
std::function<bool(const QString &)> &openLinkHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}
} // namespace

bool openLink(const QString &link)
{
    if (openLinkHook())
        return openLinkHook()(link);
    // The tolerant parse keeps the escapes it finds ("%0A" line ends) and escapes anything left
    // unescaped, so the handler gets the link as built.
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

void setOpenLinkHook(std::function<bool(const QString &)> hook) { openLinkHook() = std::move(hook); }

} // namespace shell
