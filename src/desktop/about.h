#pragma once
// The About box: the program's name and version, and links to the product page and to a mail to the
// support address.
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
    QLabel *Label3;
    QLabel *lblWebSite;
    QLabel *Label5;
    QLabel *lblEmail;
    QFrame *Bevel1;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button1;

    void Button1Click();
    void lblWebSiteClick();
    void lblEmailClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::TFormAbout *ui;
    QLabel *m_pressed = nullptr; // the link label under a left press, until the release
};

// The tray's About command: builds the box owned by `owner`, shows it modally and frees it when the
// modal loop ends, also after an error.
void showAboutBox(QWidget *owner);
