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

private:
    Ui::TFormPlay *ui;
};

extern TFormPlay *FormPlay;
