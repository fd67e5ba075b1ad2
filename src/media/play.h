#pragma once
// The play window, created hidden at start-up; it plays alarm sounds and videos.
#include <QWidget>

namespace Ui {
class TFormPlay;
}

class TFormPlay : public QWidget {
    Q_OBJECT
public:
    explicit TFormPlay(QWidget *parent = nullptr);
    ~TFormPlay() override;

    bool Resized = false;
    bool LoopPlay = false;

    // The one way to start a playback: stops what plays, then renders and plays the file.
    void StartPlayback(const QString &fileName, bool loop, bool show);
    // Stops the filter graph (the first step of StartPlayback).
    void stopGraph();

private:
    Ui::TFormPlay *ui;
};

extern TFormPlay *FormPlay;
