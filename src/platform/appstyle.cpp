/*
 * Redraws plain group boxes with the caption set into the frame's top line; other complex
 * controls, and group boxes that are checkable or flat, go to the base style unchanged.
 * subControlRect places the frame, contents and caption, and drawComplexControl paints from those
 * same rectangles, so the gap in the line matches where the caption is drawn.
 */
#include "platform/appstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace platform {

namespace {

// A group box with a caption and a frame only; a checkable or flat one keeps the base style's look.
const QStyleOptionGroupBox *plainGroupBox(const QStyleOptionComplex *option)
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (!box || (box->subControls & QStyle::SC_GroupBoxCheckBox) || (box->features & QStyleOptionFrame::Flat))
        return nullptr;
    return box;
}

constexpr int CaptionIndent = 6;  // from the frame's left edge to the caption's background
constexpr int CaptionPadding = 2; // background on either side of the caption's text
constexpr int ContentsMargin = 2; // inside the frame's line

} // namespace

ApplicationStyle::ApplicationStyle() = default;

QRect ApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                       const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = control == CC_GroupBox ? plainGroupBox(option) : nullptr;
    if (!box)
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const QRect rect = box->rect;
    const int captionHeight = box->text.isEmpty() ? 0 : box->fontMetrics.height();
    switch (subControl) {
    case SC_GroupBoxFrame:
        // The frame's top line runs through the middle of the caption: with a font 14 pixels high
        // it starts 7 pixels down.
        return rect.adjusted(0, captionHeight / 2, 0, 0);
    case SC_GroupBoxContents:
        // Contents start right under the caption, 14 pixels down in that example, or 2 pixels down
        // when the box has no caption.
        return rect.adjusted(ContentsMargin, qMax(captionHeight, ContentsMargin), -ContentsMargin, -ContentsMargin);
    case SC_GroupBoxLabel: {
        if (box->text.isEmpty())
            return QRect();
        // The caption is its text plus 2 pixels on each side, never wider than the box minus a
        // 6-pixel indent on each side.
        const int width =
            qMin(box->fontMetrics.horizontalAdvance(box->text) + 2 * CaptionPadding, rect.width() - 2 * CaptionIndent);
        int left = rect.left() + CaptionIndent;
        if (box->textAlignment & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - width) / 2;
        else if (box->textAlignment & Qt::AlignRight)
            left = rect.right() - CaptionIndent - width + 1;
        return visualRect(box->direction, rect, QRect(left, rect.top(), width, captionHeight));
    }
    // Any other part has no area in a plain box.
    default:
        return QRect();
    }
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = control == CC_GroupBox ? plainGroupBox(option) : nullptr;
    if (!box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }

    const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
    painter->save();
    if (box->subControls & SC_GroupBoxFrame) {
        // An etched line, broken where the caption sits on it.
        painter->save();
        QRegion frameArea(box->rect);
        if (caption.isValid())
            frameArea -= caption;
        // Cutting the caption's rectangle out of the clip breaks the line; an existing clip is
        // narrowed rather than replaced, so nothing is drawn outside it.
        painter->setClipRegion(frameArea, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget), box->palette, true, 1, 0);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) && caption.isValid()) {
        int alignment = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
            alignment |= Qt::TextHideMnemonic;
        QPalette::ColorRole role = QPalette::WindowText;
        // The box's own caption colour is used only while the box is enabled; NoRole makes
        // drawItemText keep the painter's pen instead of a palette colour.
        if (box->textColor.isValid() && (box->state & State_Enabled)) {
            painter->setPen(box->textColor);
            role = QPalette::NoRole;
        }
        proxy()->drawItemText(painter, caption, alignment, box->palette, box->state & State_Enabled, box->text, role);
    }
    painter->restore();
}

void installApplicationStyle() { QApplication::setStyle(new ApplicationStyle); }

} // namespace platform
