#pragma once
// The product's addresses and the recommendation mail built from them.
#include <QString>

// The product page and the support mail address: plain ASCII, shown in the About box and opened by its
// links. The About box's links hold at most 79 characters, "mailto:" included for the mail address.
constexpr char ProductPageAddress[] = "https://pinlet-notes.example.org/";
constexpr char SupportMailAddress[] = "support@pinlet-notes.example.org";
static_assert(sizeof(ProductPageAddress) - 1 <= 79, "the product page's link fits 79 characters");
static_assert(sizeof(SupportMailAddress) - 1 <= 72, "the support mail's link fits 79 characters");

// The "mailto:" link of the recommendation mail: subject "Pinlet Notes software", a body of three lines
// ending with the product page. Each text is escaped for a URL (blanks as %20); "%0a" breaks the lines.
QString tellFriendLink();
