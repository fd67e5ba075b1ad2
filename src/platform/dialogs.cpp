/*
 * Runs dialogs modally to one chosen window and lets tests answer them through hooks. An
 * application-wide event filter, installed as soon as the application object exists, records the
 * top-level window of the last press or key. modalOwner prefers the dialog's own visible parent
 * window and falls back to that recorded window. runModal ties the dialog's native window to its
 * owner before exec; the remaining helpers shape a dialog's frame, its Enter and Escape keys and a
 * message box's width.
 */
#include "platform/dialogs.h"

#include "platform/controls.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace dialogs {

namespace {
std::function<bool(QDialog *)> &executeHook()
{
    // A function-local static exists on first use, whatever the order of static initialisation;
    // empty means no hook.
    static std::function<bool(QDialog *)> hook;
    return hook;
}
std::function<QString(const QStringList &)> &openFileHook()
{
    static std::function<QString(const QStringList &)> hook;
    return hook;
}
} // namespace

namespace {
// Remembers the window that took the user's last press or key; a menu counts as the window it belongs to.
class LastInputWindow : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> window;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress) &&
            watched->isWidgetType()) {
            QWidget *target = static_cast<QWidget *>(watched)->window();
            // Menus are popups; climbing their parents reaches the window the menu belongs to.
            while (target && target->windowType() == Qt::Popup && target->parentWidget())
                target = target->parentWidget()->window();
            // A popup without a parent is not recorded, and the window recorded before stays.
            if (target && target->windowType() != Qt::Popup)
                window = target;
        }
        // The event always goes on to its target; this only observes.
        return false;
    }
};

LastInputWindow *lastInput()
{
    // QPointer becomes null if the tracker is destroyed with its application, so a later
    // application gets a new one.
    static QPointer<LastInputWindow> tracker;
    if (!tracker && qApp) {
        tracker = new LastInputWindow(qApp);
        qApp->installEventFilter(tracker);
    }
    return tracker;
}

struct StartTracking {
    StartTracking()
    {
        // The pre-routine runs when the application object is constructed, so the filter is in
        // place before any window takes input.
        qAddPreRoutine([] { lastInput(); });
    }
} startTracking;
} // namespace

QWidget *modalOwner(const QDialog *dialog)
{
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        return owner;
    QWidget *last = lastInput() ? lastInput()->window.data() : nullptr;
    // The dialog itself may be the last window that took input; it cannot be its own owner.
    if (last && last != dialog && last->isVisible())
        return last;
    // Possibly a hidden owner, or null when the dialog has none.
    return owner;
}

int runModal(QDialog *dialog)
{
    // A dialog already showing keeps the modality and parent it has.
    if (!dialog->isVisible()) {
        dialog->setWindowModality(Qt::WindowModal);
        QWidget *owner = modalOwner(dialog);
        // winId creates the native window, so windowHandle is non-null for setTransientParent; the
        // same call on the owner does this for it.
        dialog->winId();
        if (owner && owner->winId())
            dialog->windowHandle()->setTransientParent(owner->windowHandle());
    }
    return dialog->exec();
}

bool execute(QDialog *dialog)
{
    // A hook replaces the dialog entirely: it is never shown.
    if (executeHook())
        return executeHook()(dialog);
    return runModal(dialog) == QDialog::Accepted;
}

QString getOpenFileName(QWidget *parent, const QStringList &nameFilters)
{
    if (openFileHook())
        return openFileHook()(nameFilters);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.first());
    // Cancelling, or accepting with nothing chosen, gives an empty path.
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

namespace {
class NoDefaultButtonFilter : public QObject {
public:
    explicit NoDefaultButtonFilter(QDialog *dialog) : QObject(dialog), m_dialog(dialog) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The focused button is clicked and the key consumed, so no default-button handling sees
        // it.
        if (auto *button = qobject_cast<QPushButton *>(watched); button && isEnterKey(key->key())) {
            button->click();
            return true;
        }
        // What reaches the dialog itself has no meaning for it.
        return watched == m_dialog && (key->matches(QKeySequence::Cancel) || isEnterKey(key->key()));
    }

private:
    QDialog *m_dialog;
};
} // namespace

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void setUpFrame(QDialog *dialog, QSize size, Sizing sizing)
{
    // Only a title and a close box; no minimise or maximise buttons.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (sizing == Sizing::Fixed) {
        dialog->setWindowFlags(flags | Qt::MSWindowsFixedSizeDialogHint);
        dialog->setFixedSize(size);
    } else {
        dialog->setWindowFlags(flags);
        dialog->resize(size);
    }
    dialog->setFont(interfaceFont(12));
}

void withoutDefaultButton(QDialog *dialog)
{
    // The filter is a child of the dialog and goes with it; one filter serves the dialog and each
    // button.
    auto *filter = new NoDefaultButtonFilter(dialog);
    dialog->installEventFilter(filter);
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // With auto-default off, a button does not become the default when it gets the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(filter);
    }
}

void fitCaption(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // Example: a 12 px box font gives an 18 px bold caption.
    titleFont.setPixelSize(QFontInfo(box->font()).pixelSize() * 3 / 2);
    const QFontMetrics metrics(titleFont);
    // Room for three title-bar buttons, each the caption's height plus 8; with a height of 20 that
    // is 84 px.
    const int buttons = 3 * (metrics.height() + 8);
    const int width = metrics.horizontalAdvance(box->windowTitle()) + buttons + 16;
    // The box takes its width from its layout's minimum: a row of that width under the buttons.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Moving an empty function in restores the real dialog.
void setExecuteHook(std::function<bool(QDialog *)> hook) { executeHook() = std::move(hook); }

void setOpenFileHook(std::function<QString(const QStringList &)> hook) { openFileHook() = std::move(hook); }

} // namespace dialogs
