#pragma once
// The video window linked to a filter graph: shows the graph's picture letterboxed on black, switches
// to full screen and back, hides the mouse cursor after a while without mouse activity, and reports
// clicks and double-clicks on the picture.
#include <QImage>
#include <QPointer>
#include <QWidget>

class QTimer;
class TFilterGraph;

class TDSVideoWindowEx2 : public QWidget {
    Q_OBJECT
public:
    explicit TDSVideoWindowEx2(QWidget *parent = nullptr);
    ~TDSVideoWindowEx2() override;

    void setFilterGraph(TFilterGraph *graph);
    TFilterGraph *filterGraph() const { return m_graph; }

    // Milliseconds without mouse activity before the cursor over the picture is hidden.
    int autoHideCursor() const;
    void setAutoHideCursor(int milliseconds);

    // Full screen: a borderless window covering the screen that shows the video window, not kept on
    // top; the picture and the mouse events move there. normalPlayback() brings them back.
    bool fullScreen() const { return m_fullScreenWindow != nullptr; }
    void startFullScreen();
    void normalPlayback();
    QWidget *fullScreenWindow() const { return m_fullScreenWindow; }

    // The picture shown (null when there is none).
    QImage picture() const { return m_picture; }

    // Where a picture goes in an area: as large as fits with its proportions kept, centred.
    static QRect letterbox(const QSize &picture, const QRect &area);

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class VideoFullScreenWindow;

    void setPicture(const QImage &picture);
    void clearPicture();
    void paintPicture(QWidget *surface);
    // Mouse handling shared by the video window and its full-screen window.
    void pressOn(QWidget *surface, QMouseEvent *event);
    void releaseOn(QWidget *surface, QMouseEvent *event);
    void doubleClickOn(QWidget *surface, QMouseEvent *event);
    void mouseActivityOn(QWidget *surface);
    void mouseLeft(QWidget *surface);

    QPointer<TFilterGraph> m_graph;
    QImage m_picture;
    QWidget *m_fullScreenWindow = nullptr;
    QTimer *m_cursorTimer;
    QPointer<QWidget> m_cursorSurface;
    bool m_pressed = false;
};
