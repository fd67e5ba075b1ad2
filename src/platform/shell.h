#pragma once
// Handing a link (mailto:, http:) to the desktop: the mail program or the browser opens it.
#include <QString>
#include <functional>

namespace shell {

// Opens the link with the desktop's handler for its scheme; true when a handler took it.
bool openLink(const QString &link);

// Tests: the hook gets every link instead of the desktop and gives the answer. An empty function
// restores the desktop.
void setOpenLinkHook(std::function<bool(const QString &link)> hook);

} // namespace shell
