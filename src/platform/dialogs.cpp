#include "platform/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace dialogs {

namespace {
std::function<bool(QDialog *)> &executeHook()
{
    static std::function<bool(QDialog *)> hook;
    return hook;
}
std::function<QString(const QStringList &)> &openFileHook()
{
    static std::function<QString(const QStringList &)> hook;
    return hook;
}
} // namespace

bool execute(QDialog *dialog)
{
    if (executeHook())
        return executeHook()(dialog);
    return dialog->exec() == QDialog::Accepted;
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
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

void withoutDefaultButton(QDialog *dialog)
{
    auto *filter = new NoDefaultButtonFilter(dialog);
    dialog->installEventFilter(filter);
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(filter);
    }
}

void setExecuteHook(std::function<bool(QDialog *)> hook) { executeHook() = std::move(hook); }

void setOpenFileHook(std::function<QString(const QStringList &)> hook) { openFileHook() = std::move(hook); }

} // namespace dialogs
