/*
 * Shows a filter graph's latest frame letterboxed on black, either in this widget or in a
 * borderless full-screen window that paints and handles the mouse through the same owner. The
 * graph's frame and clear signals feed setPicture, which repaints whichever surfaces exist. While
 * m_fullScreenWindow is set, the play window paints only black. Mouse events from both surfaces go
 * through shared methods: a left press and release inside one surface emit clicked, and a left
 * double-click emits doubleClicked. Each mouse activity shows the cursor on that surface and
 * restarts a single-shot timer that blanks it.
 */
#include "platform/videowidget.h"

#include "platform/filtergraph.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

// The borderless window of full-screen playback; it paints the owner's picture and hands its mouse
// events to the owner, so clicks and double-clicks work the same there.
class VideoFullScreenWindow : public QWidget {
public:
    explicit VideoFullScreenWindow(TDSVideoWindowEx2 *owner)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_owner(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setWindowTitle(owner->window()->windowTitle());
    }

protected:
    void paintEvent(QPaintEvent *) override { m_owner->paintPicture(this); }
    void mousePressEvent(QMouseEvent *event) override { m_owner->pressOn(this, event); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_owner->releaseOn(this, event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { m_owner->doubleClickOn(this, event); }
    void mouseMoveEvent(QMouseEvent *) override { m_owner->mouseActivityOn(this); }
    void leaveEvent(QEvent *) override { m_owner->mouseLeft(this); }
    // Closed by the window manager: the picture goes back into the play window.
    void closeEvent(QCloseEvent *event) override
    {
        // The close is refused, and normalPlayback runs from the event loop with the owner as
        // context, so it is dropped if the owner is gone. A plain close would only hide the window
        // while the owner still counted as full screen.
        event->ignore();
        QTimer::singleShot(0, m_owner, [owner = m_owner] { owner->normalPlayback(); });
    }

private:
    TDSVideoWindowEx2 *m_owner;
};

TDSVideoWindowEx2::TDSVideoWindowEx2(QWidget *parent) : QWidget(parent), m_cursorTimer(new QTimer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_cursorTimer->setSingleShot(true);
    // Until setAutoHideCursor changes it, the cursor hides 5 ms after the last mouse activity.
    m_cursorTimer->setInterval(5);
    connect(m_cursorTimer, &QTimer::timeout, this, [this] {
        // m_cursorSurface is a QPointer, so a full-screen window deleted in the meantime reads as
        // null here.
        if (m_cursorSurface)
            m_cursorSurface->setCursor(Qt::BlankCursor);
    });
}

// The full-screen window has no parent, so it is not deleted along with this widget.
TDSVideoWindowEx2::~TDSVideoWindowEx2() { delete m_fullScreenWindow; }

void TDSVideoWindowEx2::setFilterGraph(TFilterGraph *graph)
{
    // Only this widget's connections to the old graph are dropped. clearPicture then makes sure
    // none of its frames stays on screen.
    if (m_graph)
        disconnect(m_graph, nullptr, this, nullptr);
    m_graph = graph;
    clearPicture();
    if (!graph)
        return;
    connect(graph, &TFilterGraph::frameReady, this, &TDSVideoWindowEx2::setPicture);
    connect(graph, &TFilterGraph::pictureCleared, this, &TDSVideoWindowEx2::clearPicture);
    // A released graph has no picture to show full screen.
    connect(graph, &TFilterGraph::stateChanged, this, [this](TFilterGraph::State state) {
        if (state == TFilterGraph::NotActive)
            normalPlayback();
    });
}

int TDSVideoWindowEx2::autoHideCursor() const { return m_cursorTimer->interval(); }

// A negative value becomes 0, and the cursor then hides at the next pass of the event loop after
// each movement.
void TDSVideoWindowEx2::setAutoHideCursor(int milliseconds) { m_cursorTimer->setInterval(qMax(milliseconds, 0)); }

QRect TDSVideoWindowEx2::letterbox(const QSize &picture, const QRect &area)
{
    // Example: a 1920x1080 picture in area (0,0,800,600) scales to 800x450 and is placed at
    // (0,75).
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void TDSVideoWindowEx2::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
    if (m_fullScreenWindow)
        m_fullScreenWindow->update();
}

void TDSVideoWindowEx2::clearPicture() { setPicture(QImage()); }

void TDSVideoWindowEx2::paintPicture(QWidget *surface)
{
    QPainter painter(surface);
    painter.fillRect(surface->rect(), Qt::black);
    const QRect target = letterbox(m_picture.size(), surface->rect());
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void TDSVideoWindowEx2::paintEvent(QPaintEvent *)
{
    // While full screen the picture is shown there; the play window keeps a black area.
    if (m_fullScreenWindow) {
        QPainter(this).fillRect(rect(), Qt::black);
        return;
    }
    paintPicture(this);
}

void TDSVideoWindowEx2::startFullScreen()
{
    if (m_fullScreenWindow)
        return;
    // The screen comes from the play window, so full screen opens where the play window is.
    // Without a screen, the window keeps its default geometry.
    QScreen *screen = this->screen();
    m_fullScreenWindow = new VideoFullScreenWindow(this);
    if (screen) {
        m_fullScreenWindow->setScreen(screen);
        m_fullScreenWindow->setGeometry(screen->geometry());
    }
    m_fullScreenWindow->show();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    update();
}

void TDSVideoWindowEx2::normalPlayback()
{
    if (!m_fullScreenWindow)
        return;
    // The pointer is cleared before hiding and deletion is deferred, because this can run from
    // inside the full-screen window's own event handler, for example through a doubleClicked slot.
    QWidget *window = m_fullScreenWindow;
    m_fullScreenWindow = nullptr;
    window->hide();
    window->deleteLater();
    update();
}

void TDSVideoWindowEx2::pressOn(QWidget *surface, QMouseEvent *event)
{
    mouseActivityOn(surface);
    // Any press other than a left one clears the flag, so a later left release is not a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void TDSVideoWindowEx2::releaseOn(QWidget *surface, QMouseEvent *event)
{
    mouseActivityOn(surface);
    // A release outside the surface, after dragging off it, is no click.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && surface->rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

void TDSVideoWindowEx2::doubleClickOn(QWidget *surface, QMouseEvent *event)
{
    mouseActivityOn(surface);
    // The first press of a double-click has already clicked; its second release does not.
    m_pressed = false;
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TDSVideoWindowEx2::mouseActivityOn(QWidget *surface)
{
    // When the mouse moves between the two surfaces, the previous one gets its cursor back instead
    // of keeping it blank.
    if (m_cursorSurface && m_cursorSurface != surface)
        m_cursorSurface->unsetCursor();
    m_cursorSurface = surface;
    surface->unsetCursor();
    m_cursorTimer->start();
}

void TDSVideoWindowEx2::mouseLeft(QWidget *surface)
{
    // A late leave from a surface that is no longer the current one is ignored.
    if (m_cursorSurface != surface)
        return;
    m_cursorTimer->stop();
    surface->unsetCursor();
    m_cursorSurface = nullptr;
}

void TDSVideoWindowEx2::mousePressEvent(QMouseEvent *event) { pressOn(this, event); }

void TDSVideoWindowEx2::mouseReleaseEvent(QMouseEvent *event) { releaseOn(this, event); }

void TDSVideoWindowEx2::mouseDoubleClickEvent(QMouseEvent *event) { doubleClickOn(this, event); }

void TDSVideoWindowEx2::mouseMoveEvent(QMouseEvent *) { mouseActivityOn(this); }

void TDSVideoWindowEx2::leaveEvent(QEvent *) { mouseLeft(this); }
