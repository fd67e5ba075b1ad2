#pragma once
// The application object: the program's title and its error box. An exception that leaves an event
// handler is shown in a modal error box captioned with the title, and the program goes on.
#include "platform/errors.h"

#include <QApplication>
#include <QMessageBox>
#include <functional>

class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    static QString Title;

    // Shows the error box for an exception (or, in tests, hands its text to the hook); `prefix`
    // goes before the message (the file a load error is about, for one).
    static void showException(const std::exception &e, const QString &prefix = QString());
    // `unchanged`: the message is shown exactly as written, without the full-stop rule.
    static void showError(const QString &message, bool unchanged = false);
    // The text of the box: a full stop is appended when the message's last character sorts after ".".
    static QString errorBoxText(const QString &message);
    // Tests replace the modal box; an empty function restores it.
    static void setErrorBoxHook(std::function<void(const QString &)> hook);

    // The program's own modal message box, captioned as given; returns the button pressed.
    // Tests replace it with a hook that answers at once.
    static QMessageBox::StandardButton messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    using MessageBoxHook =
        std::function<QMessageBox::StandardButton(const QString &text, const QString &caption, QMessageBox::Icon icon)>;
    static void setMessageBoxHook(MessageBoxHook hook);

    // Qt's own Chinese translations, so that standard buttons and the colour, font and file dialogs
    // speak the program's language whatever the locale. False when they are not installed.
    static bool loadQtTranslations();

    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs an event handler: an exception that leaves it is shown in the error box.
template <typename F> void runHandler(F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}
