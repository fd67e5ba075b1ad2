#include "media/play.h"

#include "desktop/main.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/filtergraph.h"
#include "platform/videowidget.h"
#include "platform/window.h"

#include "ui_play.h"

#include <QCloseEvent>
#include <QLayout>

TFormPlay *FormPlay = nullptr;

namespace playwindow {

int trackBarWidth(int panelWidth) { return panelWidth - 86; }

bool pictureFits(int pictureWidth) { return 10 < pictureWidth && pictureWidth < 1000; }

QSize fittedWindowSize(const QSize &window, const QSize &videoArea, int panelHeight, const QSize &picture)
{
    return QSize(picture.width() + (window.width() - videoArea.width()),
                 picture.height() + (window.height() - videoArea.height() - panelHeight) + panelHeight);
}

QPoint centredPosition(const QSize &window, const QSize &desktop)
{
    return QPoint((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
}

} // namespace playwindow

TFormPlay::TFormPlay(QWidget *parent) : QWidget(parent), ui(new Ui::TFormPlay)
{
    ui->setupUi(this);
    FilterGraph = new TFilterGraph(this);
    FilterGraph->setObjectName(QStringLiteral("FilterGraph"));
    PanelVideo = ui->PanelVideo;
    DSVideoWindowEx2 = ui->DSVideoWindowEx2;
    PanelControl = ui->PanelControl;
    ButtonPlay = ui->ButtonPlay;
    ButtonPause = ui->ButtonPause;
    DSTrackBar = ui->DSTrackBar;

    DSVideoWindowEx2->setFilterGraph(FilterGraph);
    DSVideoWindowEx2->setAutoHideCursor(5);
    DSTrackBar->setFilterGraph(FilterGraph);
    DSTrackBar->setTimerInterval(100);
    DSTrackBar->setValue(0);

    connect(DSTrackBar, &TDSTrackBar::timer, this,
            [this](qint64 currentPos, qint64 stopPos) { runHandler([&] { DSTrackBarTimer(currentPos, stopPos); }); });
    connect(ButtonPlay, &QPushButton::clicked, this, [this] { runHandler([this] { ButtonPlayClick(); }); });
    connect(ButtonPause, &QPushButton::clicked, this, [this] { runHandler([this] { ButtonPauseClick(); }); });
    connect(DSVideoWindowEx2, &TDSVideoWindowEx2::clicked, this,
            [this] { runHandler([this] { DSVideoWindowEx2Click(); }); });
    connect(DSVideoWindowEx2, &TDSVideoWindowEx2::doubleClicked, this,
            [this] { runHandler([this] { DSVideoWindowEx2DblClick(); }); });

    alignControls();
    // Centred on the desktop, with the size it has then, the first time it is shown; later showings
    // leave it where it was.
    platform::setPlacement(this, platform::Placement::CentreOnScreen);
}

TFormPlay::~TFormPlay()
{
    // The graph goes before the controls linked to it.
    delete FilterGraph;
    FilterGraph = nullptr;
    delete ui;
}

void TFormPlay::stopGraph() { FilterGraph->stop(); }

void TFormPlay::StartPlayback(const QString &fileName, bool loop, bool show)
{
    stopGraph();
    try {
        if (!FilterGraph->active())
            FilterGraph->setActive(true);
        FilterGraph->clear();
        FilterGraph->renderFile(fileName);
        Resized = false;
        LoopPlay = loop;
        ButtonPlayClick();
        if (show)
            this->show();
    } catch (const std::exception &) {
        // A medium that cannot be played is not reported; the window and the tray item stay as they are.
        FilterGraph->setActive(false);
    }
}

void TFormPlay::DSTrackBarTimer(qint64, qint64)
{
    // The end of the medium: the position has reached the duration's last 100-ms step.
    if (DSTrackBar->value() == DSTrackBar->maximum()) {
        if (LoopPlay) {
            DSTrackBar->seekToStart();
            FilterGraph->stop();
            FilterGraph->play();
        } else {
            endPlayback();
        }
    }
    // Playing again changes nothing on a running graph; false means the window closed above.
    if (!FilterGraph->play())
        return;
    if (Resized)
        return;

    TBasicVideo video;
    if (!FilterGraph->queryBasicVideo(video))
        return; // asked again at the next tick
    int w = 0, h = 0;
    if (video.videoWidth(w) && video.videoHeight(h) && playwindow::pictureFits(w)) {
        alignControls();
        resize(playwindow::fittedWindowSize(size(), DSVideoWindowEx2->size(), PanelControl->height(), QSize(w, h)));
        show();
    }
    Resized = true;
}

void TFormPlay::ButtonPlayClick()
{
    FilterGraph->play();
    setItemVisible(FormMain->menuStopPlaying, true);
}

void TFormPlay::ButtonPauseClick() { FilterGraph->pause(); }

void TFormPlay::FormClose()
{
    FilterGraph->stop();
    FilterGraph->setActive(false);
    setItemVisible(FormMain->menuStopPlaying, false);
}

void TFormPlay::endPlayback()
{
    // close() on a window that was shown once and hidden again goes to its native window, which is
    // gone by then, and no close event arrives; so a hidden window runs its close path here.
    if (isVisible())
        close();
    else
        FormClose();
}

void TFormPlay::DSVideoWindowEx2Click()
{
    if (FilterGraph->state() == TFilterGraph::Playing)
        FilterGraph->pause();
    else
        FilterGraph->play();
}

void TFormPlay::DSVideoWindowEx2DblClick()
{
    if (DSVideoWindowEx2->fullScreen())
        DSVideoWindowEx2->normalPlayback();
    else
        DSVideoWindowEx2->startFullScreen();
    FilterGraph->play();
}

void TFormPlay::FormResize()
{
    DSTrackBar->resize(playwindow::trackBarWidth(PanelControl->width()), DSTrackBar->height());
}

void TFormPlay::alignControls()
{
    // Qt lays out a hidden window only when it is shown; the sizes read before that must be right.
    layout()->setGeometry(contentsRect());
    PanelVideo->layout()->setGeometry(PanelVideo->contentsRect());
}

void TFormPlay::closeEvent(QCloseEvent *event)
{
    runHandler([this] { FormClose(); });
    event->accept();
}

void TFormPlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runHandler([this] { FormResize(); });
}
