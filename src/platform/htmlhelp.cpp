/*
 * Loads chmlib with dlopen, binds its four entry points into a global table, and hands out an
 * entry function that either issues session cookies or shows a topic in one shared help window.
 * The window is a QTextBrowser that keeps one archive open at a time and answers each chm-scheme
 * resource request by reading that object out of the archive. Links outside the scheme go to the
 * desktop shell. bindEntryPoint must succeed before entry is called, because entry and the window
 * call through the table it fills.
 */
#include "platform/htmlhelp.h"

#include "platform/regularfile.h"
#include "platform/shell.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <chm_lib.h>
#include <dlfcn.h>

namespace htmlhelp {

namespace {

const char *const DefaultLibrary = "libchm.so.1";
const char *const TopicScheme = "chm";
// A damaged archive may claim any size for an object; no help page comes near this.
constexpr LONGUINT64 MaxObjectSize = 64 * 1024 * 1024;

// An empty override, the starting value, lets libraryName fall through to the environment and then
// to the built-in name.
QString &libraryOverride()
{
    static QString name;
    return name;
}

// The library's entry points, bound once the library is loaded.
struct ChmLib {
    decltype(&chm_open) open = nullptr;
    decltype(&chm_close) close = nullptr;
    decltype(&chm_resolve_object) resolve = nullptr;
    decltype(&chm_retrieve_object) retrieve = nullptr;
};
// bindEntryPoint assigns this only when all four symbols are found; until then every pointer is
// null.
ChmLib chm;

// The help window: a browser whose pages, style sheets and pictures come out of one .chm archive,
// addressed as "chm:/<path inside the archive>" so that relative links resolve inside it.
class HelpWindow : public QTextBrowser {
public:
    HelpWindow()
    {
        // QTextBrowser does not follow links itself; anchorClicked goes to follow, which chooses
        // between the archive and the shell.
        setOpenLinks(false);
        resize(640, 480);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) { follow(link); });
        // The title is updated on each new source, so it shows the page's own title once the page
        // is loaded.
        connect(this, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });
    }
    ~HelpWindow() override { closeArchive(); }

    void showTopic(const Location &location)
    {
        // The archive is reopened when the file changes, and also when an earlier open failed, so
        // a file that appears later can still be shown.
        if (location.file != m_file || !m_archive) {
            closeArchive();
            m_file = location.file;
            // The library opens the file itself and would wait on a FIFO for good: only a regular
            // file is handed to it.
            if (regularfile::exists(m_file))
                m_archive = chm.open(QFile::encodeName(m_file).constData());
        }
        if (!m_archive) {
            setHtml(QStringLiteral("<p>无法打开帮助文件 %1</p>").arg(m_file.toHtmlEscaped()));
            updateTitle();
            return;
        }
        QUrl url;
        url.setScheme(QLatin1String(TopicScheme));
        // For "/a/b.html#sec" the path is "/a/b.html" and the fragment is "sec"; with no '#',
        // left(-1) keeps the whole topic.
        const int hash = location.topic.indexOf(QLatin1Char('#'));
        url.setPath(location.topic.left(hash));
        if (hash >= 0)
            url.setFragment(location.topic.mid(hash + 1));
        // The same topic again (possibly of a file opened anew) is read again.
        if (url == source())
            reload();
        else
            setSource(url);
        updateTitle();
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        // A relative name such as "pic.gif" on the page "chm:/dir/page.html" resolves against the
        // document's base URL to "chm:/dir/pic.gif".
        const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
        if (url.scheme() != QLatin1String(TopicScheme) || !m_archive)
            return QVariant();
        const QByteArray bytes = read(url.path());
        // A missing HTML page is answered with an in-page message, while a missing style sheet or
        // picture gives an empty QVariant.
        if (bytes.isNull() && type == QTextDocument::HtmlResource)
            return QStringLiteral("<p>找不到主题 %1</p>").arg(url.path().toHtmlEscaped());
        if (bytes.isNull())
            return QVariant();
        return bytes;
    }

private:
    void follow(const QUrl &link)
    {
        if (link.isRelative() || link.scheme() == QLatin1String(TopicScheme))
            setSource(link);
        else
            shell::openLink(link.toString());
    }

    void updateTitle()
    {
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? QFileInfo(m_file).fileName() : title);
    }

    // An object of the archive; null when it is missing or cannot be read.
    QByteArray read(const QString &path) const
    {
        chmUnitInfo unit{};
        // An object that cannot be resolved, or that claims more than MaxObjectSize, counts as
        // missing.
        if (chm.resolve(m_archive, path.toUtf8().constData(), &unit) != CHM_RESOLVE_SUCCESS ||
            unit.length > MaxObjectSize)
            return QByteArray();
        // An empty object gives an empty but non-null array, so loadResource can tell it apart
        // from a missing one.
        if (unit.length == 0)
            return QByteArray("");
        QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
        const LONGINT64 got =
            chm.retrieve(m_archive, &unit, reinterpret_cast<unsigned char *>(bytes.data()), 0, LONGINT64(unit.length));
        // A short read counts as missing, so no truncated page is returned.
        if (got != LONGINT64(unit.length))
            return QByteArray();
        return bytes;
    }

    void closeArchive()
    {
        if (m_archive)
            chm.close(m_archive);
        // The pointer is reset even when nothing was open, so it is null after every close.
        m_archive = nullptr;
    }

    chmFile *m_archive = nullptr;
    QString m_file;
};

QPointer<HelpWindow> &window()
{
    static QPointer<HelpWindow> w;
    return w;
}

// Counts the cookies handed out; the first cookie is 1.
quint32 sessions = 0;

QWidget *entry(QWidget *caller, const char *file, quint32 command, quintptr data)
{
    switch (command) {
    case HH_INITIALIZE:
        // With null data nothing is written and the counter does not advance.
        if (data)
            *reinterpret_cast<quint32 *>(data) = ++sessions;
        return nullptr;
    case HH_DISPLAY_TOPIC: {
        if (!window()) {
            // One window serves every caller. It is made on the first topic request, and again
            // once the previous window has been deleted, which the QPointer detects.
            window() = new HelpWindow();
            // The window goes with the window that first asked for it.
            if (caller) {
                HelpWindow *w = window();
                // The window is deleted when the caller that made it is destroyed; later callers
                // do not extend its life.
                QObject::connect(caller, &QObject::destroyed, w, [w] { delete w; });
            }
        }
        HelpWindow *w = window();
        // A null file text is parsed as an empty string.
        w->showTopic(parseLocation(QString::fromUtf8(file ? file : "")));
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    default:
        return nullptr;
    }
}

} // namespace

QString libraryName()
{
    // A name set by setLibraryName wins over PINLET_CHMLIB, which wins over DefaultLibrary.
    if (!libraryOverride().isEmpty())
        return libraryOverride();
    const QString fromEnvironment = qEnvironmentVariable("PINLET_CHMLIB");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(DefaultLibrary) : fromEnvironment;
}

void setLibraryName(const QString &name) { libraryOverride() = name; }

// RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
// here rather than later; the handle is never closed.
void *loadLibrary() { return dlopen(QFile::encodeName(libraryName()).constData(), RTLD_NOW | RTLD_LOCAL); }

EntryPoint bindEntryPoint(void *module)
{
    if (!module)
        return nullptr;
    // Symbols go into a local table first, so a library that lacks any one of them leaves the
    // table bound earlier unchanged.
    ChmLib bound;
    bound.open = reinterpret_cast<decltype(&chm_open)>(dlsym(module, "chm_open"));
    bound.close = reinterpret_cast<decltype(&chm_close)>(dlsym(module, "chm_close"));
    bound.resolve = reinterpret_cast<decltype(&chm_resolve_object)>(dlsym(module, "chm_resolve_object"));
    bound.retrieve = reinterpret_cast<decltype(&chm_retrieve_object)>(dlsym(module, "chm_retrieve_object"));
    if (!bound.open || !bound.close || !bound.resolve || !bound.retrieve)
        return nullptr;
    chm = bound;
    return &entry;
}

QTextBrowser *helpWindow() { return window().data(); }

Location parseLocation(const QString &text)
{
    const QString defaultTopic = QStringLiteral("/index.html");
    // Only the first "::" splits the text: "a.chm::/x::y" gives the file "a.chm" and the topic
    // "/x::y".
    const int separator = text.indexOf(QLatin1String("::"));
    if (separator < 0)
        return {text, defaultTopic};
    QString topic = text.mid(separator + 2);
    // "help.chm::" gives the topic "/index.html", and "help.chm::page.html" gives "/page.html".
    if (topic.isEmpty())
        topic = defaultTopic;
    else if (!topic.startsWith(QLatin1Char('/')))
        topic.prepend(QLatin1Char('/'));
    return {text.left(separator), topic};
}

} // namespace htmlhelp
