#pragma once
// The play window, created hidden at start-up; it plays alarm sounds and videos and the alarm
// dialog's test of a sound file. A picture fits the window once and shows it; at the end of the
// medium the window starts it again (LoopPlay) or closes itself, which releases the filter graph.
#include <QWidget>

class QPushButton;
class TDSTrackBar;
class TDSVideoWindowEx2;
class TFilterGraph;
class TPanel;

namespace Ui {
class TFormPlay;
}

class TFormPlay : public QWidget {
    Q_OBJECT
public:
    explicit TFormPlay(QWidget *parent = nullptr);
    ~TFormPlay() override;

    // Components.
    TFilterGraph *FilterGraph;
    TPanel *PanelVideo;
    TDSVideoWindowEx2 *DSVideoWindowEx2;
    TPanel *PanelControl;
    QPushButton *ButtonPlay;
    QPushButton *ButtonPause;
    TDSTrackBar *DSTrackBar;

    // The current playback has been examined for a picture.
    bool Resized = false;
    // At the end of the medium, start it again instead of closing the window.
    bool LoopPlay = false;

    // The one way to start a playback: stops what plays, then renders and plays the file. A failure
    // after the stop releases the graph and is not reported.
    void StartPlayback(const QString &fileName, bool loop, bool show);
    // Stops the filter graph (the first step of StartPlayback).
    void stopGraph();

    // Event handlers.
    void DSTrackBarTimer(qint64 CurrentPos, qint64 StopPos);
    void ButtonPlayClick();
    void ButtonPauseClick();
    void FormClose();
    void DSVideoWindowEx2Click();
    void DSVideoWindowEx2DblClick();
    void FormResize();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The end of a playback that does not loop: closes the window, or runs its close path when the
    // window is hidden (the graph is released and the tray item hidden either way).
    void endPlayback();
    // Places the panels and the video area for the window's current size.
    void alignControls();

    Ui::TFormPlay *ui;
};

extern TFormPlay *FormPlay;

// Arithmetic of the play window, kept apart so it can be checked without windows.
namespace playwindow {

// The width of the position bar in a control panel of the given width.
int trackBarWidth(int panelWidth);
// A picture of this width fits the window (11 to 999 pixels).
bool pictureFits(int pictureWidth);
// The window size at which the video area shows the picture at its native size and the control panel
// stays below it; the window, video area and panel sizes are the current ones.
QSize fittedWindowSize(const QSize &window, const QSize &videoArea, int panelHeight, const QSize &picture);
// The window's place when it is first shown: centred on the desktop.
QPoint centredPosition(const QSize &window, const QSize &desktop);

} // namespace playwindow
