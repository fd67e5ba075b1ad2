#include "desktop/about.h"

#include "desktop/productinfo.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "ui_about.h"

#include <QPointer>

namespace {

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

TFormAbout::TFormAbout(QWidget *owner) : QDialog(owner), ui(new Ui::TFormAbout)
{
    ui->setupUi(this);
    lblWebSiteTitle = ui->lblWebSiteTitle;
    lblWebSite = ui->lblWebSite;
    lblEmailTitle = ui->lblEmailTitle;
    lblEmail = ui->lblEmail;
    divider = ui->divider;
    lblProductName = ui->lblProductName;
    lblVersion = ui->lblVersion;
    btnOK = ui->btnOK;

    dialogs::setUpFrame(this, QSize(281, 209));
    // Its frame is centred when it is shown, once the window manager's frame is known; until then
    // the box stands centred without one.
    move(platform::centredOver(size(), QRect(QPoint(0, 0), platform::screenSize())));
    platform::setPlacement(this, platform::Placement::CentreOnScreen);

    lblProductName->setFont(interfaceFont(25, true));
    setTextColor(lblProductName, QColor(0x00, 0x00, 0x80));
    lblWebSite->setText(QString::fromLatin1(ProductPageAddress));
    lblEmail->setText(QString::fromLatin1(SupportMailAddress));
    for (QLabel *link : {lblWebSite, lblEmail}) {
        QFont font = interfaceFont(12);
        font.setUnderline(true);
        link->setFont(font);
        setTextColor(link, QColor(0x00, 0x00, 0xFF));
    }
    // A click is a left press and release on the same label.
    connect(lblWebSite, &TLabel::clicked, this, [this] { runHandler([this] { lblWebSiteClick(); }); });
    connect(lblEmail, &TLabel::clicked, this, [this] { runHandler([this] { lblEmailClick(); }); });

    // Neither the default nor the cancel button: Esc does nothing, Enter and Space click it while it has
    // the focus, which it has from the start as the only control that takes it.
    dialogs::withoutDefaultButton(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { runHandler([this] { btnOKClick(); }); });
    btnOK->setFocus(Qt::OtherFocusReason);
}

TFormAbout::~TFormAbout() { delete ui; }

void TFormAbout::btnOKClick() { close(); }

void TFormAbout::lblWebSiteClick() { shell::openLink(QString::fromLatin1(ProductPageAddress)); }

void TFormAbout::lblEmailClick()
{
    shell::openLink(QStringLiteral("mailto:") + QString::fromLatin1(SupportMailAddress));
}

void showAboutBox(QWidget *owner)
{
    // Held weakly: the owner going away during the modal loop takes the box with it.
    QPointer<TFormAbout> FormAbout = new TFormAbout(owner);
    try {
        dialogs::execute(FormAbout);
    } catch (...) {
        delete FormAbout.data();
        throw;
    }
    delete FormAbout.data();
}
