/*
 * Implements the application object and its two modal boxes, one for errors and one for general
 * messages. Each box first checks a function-local hook that tests can set, and a set hook answers
 * in place of the box. Errors reach the error box from showException, from runHandler and from
 * notify, which catches any std::exception escaping an event handler, so a failed handler shows a
 * box instead of ending the program.
 */
#include "platform/application.h"

#include "platform/appstyle.h"
#include "platform/dialogs.h"
#include "platform/window.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

QString Application::Title = QStringLiteral("Pinlet Notes");

namespace {
std::function<void(const QString &)> &errorHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Closing the last window does not end the event loop; the program runs on with no window
    // shown until something ends the loop.
    setQuitOnLastWindowClosed(false);
    // The name desktops show for the program, the title of its notification-area item among them.
    setApplicationName(Title);
    platform::keepWindowsOffTheTaskbar();
    platform::installApplicationStyle();
}

QString Application::errorBoxText(const QString &message)
{
    // Compares the code unit with '.': "文件丢失" gains a full stop, while "Done!" ('!' sorts before
    // '.') and "Done." stay as they are; an empty message stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void Application::showException(const std::exception &e, const QString &prefix)
{
    // Only the program's own Exception can ask to be shown unchanged; any other std::exception
    // gets the full-stop rule.
    const auto *own = dynamic_cast<const Exception *>(&e);
    showError(prefix + exceptionMessage(e), own && own->shownUnchanged());
}

void Application::showError(const QString &message, bool unchanged)
{
    const QString text = unchanged ? message : errorBoxText(message);
    if (errorHook()) {
        errorHook()(text);
        return;
    }
    // The session's log gets the text too: a box nobody sees (a start-up with no one at the screen)
    // still leaves a trace, as the box opens.
    std::fprintf(stderr, "pinlex: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Critical, Title, text, QMessageBox::Ok);
    dialogs::fitCaption(&box);
    dialogs::runModal(&box);
}

void Application::setErrorBoxHook(std::function<void(const QString &)> hook) { errorHook() = std::move(hook); }

namespace {
Application::MessageBoxHook &messageHook()
{
    static Application::MessageBoxHook hook;
    return hook;
}
} // namespace

QMessageBox::StandardButton Application::messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons)
{
    // The hook is given no buttons; its answer is returned as the button pressed.
    if (messageHook())
        return messageHook()(text, caption, icon);
    QMessageBox box(icon, caption, text, buttons);
    dialogs::fitCaption(&box);
    return QMessageBox::StandardButton(dialogs::runModal(&box));
}

void Application::setMessageBoxHook(MessageBoxHook hook) { messageHook() = std::move(hook); }

bool Application::loadQtTranslations()
{
    auto *translator = new QTranslator(qApp);
    // The translator belongs to qApp, so a loaded one lives as long as the application; a failed
    // one is deleted here.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(e);
        // Returns true as though the receiver had handled the event, and the event loop goes on.
        return true;
    }
}
