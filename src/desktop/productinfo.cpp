#include "desktop/productinfo.h"

#include <QUrl>

namespace {

// Escapes what a URL's query cannot hold as it is (blanks, '&', '=', '#', '%', non-ASCII), keeping
// the characters that a mail address or a web address uses.
QString escaped(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*+,;:@/?")); }

} // namespace

QString tellFriendLink()
{
    const QString lineBreak = QStringLiteral("%0a");
    return QStringLiteral("mailto:?subject=") + escaped(QStringLiteral("Pinlet Notes software")) +
           QStringLiteral("&body=") + escaped(QStringLiteral("Hi, I found this software - Pinlet Notes")) + lineBreak +
           escaped(QStringLiteral("It is handy and easy to use,")) + lineBreak +
           escaped(QStringLiteral("you can download it at ")) + escaped(QString::fromLatin1(ProductPageAddress));
}
