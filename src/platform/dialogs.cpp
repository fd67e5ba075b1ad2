#include "platform/dialogs.h"

#include <QDialog>
#include <QFileDialog>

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

void setExecuteHook(std::function<bool(QDialog *)> hook) { executeHook() = std::move(hook); }

void setOpenFileHook(std::function<QString(const QStringList &)> hook) { openFileHook() = std::move(hook); }

} // namespace dialogs
