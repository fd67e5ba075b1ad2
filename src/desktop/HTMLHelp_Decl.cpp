/*
 * Loads the help engine on the first HtmlHelp call, binds its entry point and sends HH_INITIALIZE
 * once, keeping the module, entry point and cookie in file-level state that htmlhelpbinding reads
 * and clears.
 */
#include "desktop/HTMLHelp_Decl.h"

#include "platform/errors.h"

namespace {

void *HHCtrlModule = nullptr;
htmlhelp::EntryPoint HtmlHelpA = nullptr;
quint32 HHInitCookie = 0;

} // namespace

QWidget *HtmlHelp(QWidget *hwndCaller, const QString &pszFile, quint32 uCommand, quintptr dwData)
{
    if (!HHCtrlModule) {
        HHCtrlModule = htmlhelp::loadLibrary();
        if (!HHCtrlModule)
            throw Exception(QStringLiteral("未安装 HHCtrl.OCX！") + QLatin1Char('\r') +
                                QStringLiteral(" HTMLHELP 无法显示！"),
                            Exception::Shown::Unchanged);
        // The module stays set even when binding fails, so later calls skip loading and throw at
        // the entry-point check instead.
        HtmlHelpA = htmlhelp::bindEntryPoint(HHCtrlModule);
        if (HtmlHelpA)
            HtmlHelpA(nullptr, nullptr, HH_INITIALIZE, quintptr(&HHInitCookie));
    }
    if (!HtmlHelpA)
        throw Exception(QStringLiteral("无法加载 HTMLHELP 功能！"), Exception::Shown::Unchanged);
    return HtmlHelpA(hwndCaller, pszFile.toUtf8().constData(), uCommand, dwData);
}

namespace htmlhelpbinding {

State state() { return {HHCtrlModule != nullptr, HtmlHelpA != nullptr, HHInitCookie}; }

void reset()
{
    HHCtrlModule = nullptr;
    HtmlHelpA = nullptr;
    HHInitCookie = 0;
}

} // namespace htmlhelpbinding
