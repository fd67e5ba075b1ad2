#pragma once
// The voice-memo recorder window, created hidden at start-up.
#include <QDialog>

namespace Ui {
class TFormRec;
}

class TFormRec : public QDialog {
    Q_OBJECT
public:
    explicit TFormRec(QWidget *parent = nullptr);
    ~TFormRec() override;

    int NoteNumber = 0;
    bool AutoPlay = false;

private:
    Ui::TFormRec *ui;
};

extern TFormRec *FormRec;
