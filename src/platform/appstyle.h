#pragma once
// The program's look: the platform's own style, except for group boxes. The dialogs place their
// controls for a group box whose caption sits on the frame's top line, with the contents starting
// right under the caption; styles that put the caption above the frame (Fusion) would run the
// frame's line through the first row of controls. Group boxes are therefore drawn that way here,
// with no fill of their own, so a box shows the background of the page it is on.
#include <QProxyStyle>

namespace platform {

class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
};

// Makes ApplicationStyle the style of the running application.
void installApplicationStyle();

} // namespace platform
