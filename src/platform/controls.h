#pragma once
// Controls that carry what the program's windows expect of their framework controls: panels with a
// colour value and mouse events in their own coordinates, labels and images with click, double-click
// and press events.
#include <QFont>
#include <QFrame>
#include <QLabel>

using TColor = int; // $00BBGGRR, or a negative system colour

QColor colorFromTColor(TColor color);

// The font of the program's windows and dialogs (宋体) at a pixel size.
QFont interfaceFont(int pixelSize, bool bold = false);

// A panel (caption bar, body) whose colour is a colour value that round-trips exactly.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);
    TColor color() const { return m_color; }
    void setColor(TColor color);

signals:
    void mouseDown(Qt::MouseButton button, int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(Qt::MouseButton button, int x, int y);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TColor m_color = 0;
    bool m_pressedInside = false;
    bool m_ownPress = false; // a button went down on the panel itself and not all are up yet
};

// A label or picture that reports click, double-click and press.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);
    void setBackground(TColor color);

signals:
    void mouseDown(Qt::MouseButton button, int x, int y);
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressedInside = false;
};
