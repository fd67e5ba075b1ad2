#pragma once
// The About box: the program's name and version, and links to the product page and to a mail to the
// support address.
#include "platform/controls.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TFormAbout;
}

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *owner = nullptr);
    ~TFormAbout() override;

    // Controls.
    QLabel *lblWebSiteTitle;
    TLabel *lblWebSite;
    QLabel *lblEmailTitle;
    TLabel *lblEmail;
    QFrame *divider;
    QLabel *lblProductName;
    QLabel *lblVersion;
    QPushButton *btnOK;

    void btnOKClick();
    void lblWebSiteClick();
    void lblEmailClick();

private:
    Ui::TFormAbout *ui;
};

// The tray's About command: builds the box owned by `owner`, shows it modally and frees it when the
// modal loop ends, also after an error.
void showAboutBox(QWidget *owner);
