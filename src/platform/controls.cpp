#include "platform/controls.h"

#include "platform/application.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

QColor colorFromTColor(TColor color)
{
    if (color < 0) {
        // System colours: the low byte names the element; only the ones the program uses are mapped.
        const QPalette palette = QApplication::palette();
        switch (color & 0xFF) {
        case 5: // clWindow
            return palette.color(QPalette::Base);
        case 8: // clWindowText
            return palette.color(QPalette::Text);
        default: // clBtnFace and the rest
            return palette.color(QPalette::Button);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {

// A click is a left press and a left release inside the control; the press says where it was.
QPoint notePress(QMouseEvent *event, bool &pressedInside)
{
    pressedInside = event->button() == Qt::LeftButton;
    return event->position().toPoint();
}

bool releaseClicks(QMouseEvent *event, const QRect &rect, bool &pressedInside)
{
    const bool click = pressedInside && event->button() == Qt::LeftButton && rect.contains(event->position().toPoint());
    pressedInside = false;
    return click;
}

void paintBackground(QWidget *widget, TColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colorFromTColor(color));
    widget->setPalette(p);
}

} // namespace

QFont interfaceFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    if (bold)
        font.setBold(true);
    return font;
}

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
}

void TPanel::setColor(TColor color)
{
    m_color = color;
    paintBackground(this, color);
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    // A press that a control on the panel leaves unhandled (a right or middle press in the text)
    // passes up to the panel; it is the control's, which keeps the pointer until the release.
    if (!m_ownPress && childAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_ownPress = true;
    const QPoint pos = notePress(event, m_pressedInside);
    emit mouseDown(event->button(), pos.x(), pos.y());
}

void TPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseMove(pos.x(), pos.y());
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_ownPress) {
        event->ignore();
        return;
    }
    if (event->buttons() == Qt::NoButton)
        m_ownPress = false;
    const QPoint pos = event->position().toPoint();
    const bool click = releaseClicks(event, rect(), m_pressedInside);
    emit mouseUp(event->button(), pos.x(), pos.y());
    if (click)
        emit clicked();
}

TLabel::TLabel(QWidget *parent) : QLabel(parent) {}

void TLabel::setBackground(TColor color)
{
    setAutoFillBackground(true);
    paintBackground(this, color);
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = notePress(event, m_pressedInside);
    emit mouseDown(event->button(), pos.x(), pos.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseClicks(event, rect(), m_pressedInside))
        emit clicked();
}

void TLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
