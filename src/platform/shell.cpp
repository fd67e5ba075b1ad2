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
    // The link comes unescaped (spaces, Chinese text, "%0a" line ends): the tolerant parse keeps the
    // escapes it finds and escapes the rest, so the handler gets the text as written.
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

void setOpenLinkHook(std::function<bool(const QString &)> hook) { openLinkHook() = std::move(hook); }

} // namespace shell
