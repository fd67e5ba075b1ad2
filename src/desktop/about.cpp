#include "desktop/about.h"

#include "desktop/productinfo.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "ui_about.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

QFont songti(int pixelSize)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    return font;
}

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
    Label3 = ui->Label3;
    lblWebSite = ui->lblWebSite;
    Label5 = ui->Label5;
    lblEmail = ui->lblEmail;
    Bevel1 = ui->Bevel1;
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Button1 = ui->Button1;

    // A dialog frame with a close box only, at its fixed size, in the middle of the desktop.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(281, 209);
    const QSize screen = platform::screenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    setFont(songti(12));

    QFont title = songti(25);
    title.setBold(true);
    Label1->setFont(title);
    setTextColor(Label1, QColor(0x00, 0x00, 0x80));
    lblWebSite->setText(QString::fromLatin1(ProductPageAddress));
    lblEmail->setText(QString::fromLatin1(SupportMailAddress));
    for (QLabel *link : {lblWebSite, lblEmail}) {
        QFont font = songti(12);
        font.setUnderline(true);
        link->setFont(font);
        setTextColor(link, QColor(0x00, 0x00, 0xFF));
        link->installEventFilter(this);
    }

    // Neither the default nor the cancel button: Esc does nothing, Enter and Space click it while it has
    // the focus, which it has from the start as the only control that takes it.
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler([this] { Button1Click(); }); });
    Button1->setFocus(Qt::OtherFocusReason);
}

TFormAbout::~TFormAbout() { delete ui; }

void TFormAbout::Button1Click() { close(); }

void TFormAbout::lblWebSiteClick() { shell::openLink(QString::fromLatin1(ProductPageAddress)); }

void TFormAbout::lblEmailClick()
{
    shell::openLink(QStringLiteral("mailto:") + QString::fromLatin1(SupportMailAddress));
}

void TFormAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label != lblWebSite && label != lblEmail)
        return QDialog::eventFilter(watched, event);
    // A click is a left press and release on the same label, released inside it.
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_pressed = label;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const bool click = m_pressed == label && label->rect().contains(mouse->position().toPoint());
            m_pressed = nullptr;
            if (click)
                runHandler([this, label] { label == lblWebSite ? lblWebSiteClick() : lblEmailClick(); });
        }
    }
    return QDialog::eventFilter(watched, event);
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
