/*
 * Generates media files by running GStreamer pipeline descriptions to their end, and builds FIFOs,
 * symbolic links and a text file with a sound's extension for tests of what may be played. make
 * puts the target path into a pipeline text and hands it to runPipeline, which initialises
 * GStreamer on first use and waits for end of stream or an error. liveObjects asks the leak tracer
 * that traceLiveObjects turns on through the environment, so that call has to come before the
 * first initialisation. FifoGuard runs a thread that opens the other end of a FIFO until its
 * destructor sets the shared done flag and joins the thread.
 */
#include "support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gst/gst.h>

namespace mediafixtures {

namespace {

// Generous: the encoders work much faster than real time.
constexpr GstClockTime PipelineWait = 60 * GST_SECOND;

// Quotes make gst_parse_launch take a path with spaces as a single location value.
QString quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// A file already there and not empty is kept, so a second call returns the same path without
// running the pipeline; an empty file is made again. Each @FILE@ in the pipeline text becomes the
// quoted path, and a failure ends the test program through qFatal.
QString make(const QString &folder, const QString &name, const QString &pipelineFor)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo(path).size() > 0)
        return path;
    QString error;
    if (!runPipeline(QString(pipelineFor).replace(QStringLiteral("@FILE@"), quoted(path)), &error))
        qFatal("cannot generate %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

// A 440 Hz tone of the given number of 10-ms buffers.
QString tone(int buffers)
{
    // Each buffer holds 441 samples at 44100 Hz, which is 10 ms: tone(30) is 30 × 441 = 13230
    // samples, or 300 ms; tone(205) is 2050 ms and tone(100) is 1 s.
    return QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=441 freq=440 ! "
                          "audio/x-raw,format=S16LE,rate=44100,channels=1")
        .arg(buffers);
}

} // namespace

void traceLiveObjects()
{
    // GStreamer reads GST_TRACERS when it initialises, so setting it afterwards has no effect. The
    // filter tracks only elements and buses, and no stack traces are kept.
    if (!gst_is_initialized())
        qputenv("GST_TRACERS", "leaks(filters=\"GstElement,GstBus\",stack-traces-flags=none)");
}

// The first active tracer whose type is GstLeaksTracer gets a reference of its own before the list
// is freed. Without a tracer the result is -1; with a type name GObject does not know, it is 0.
int liveObjects(const char *typeName)
{
    const GType type = g_type_from_name(typeName);
    GstTracer *leaks = nullptr;
    GList *tracers = gst_tracing_get_active_tracers();
    for (GList *t = tracers; t; t = t->next)
        if (!leaks && g_str_equal(G_OBJECT_TYPE_NAME(t->data), "GstLeaksTracer"))
            leaks = GST_TRACER(gst_object_ref(t->data));
    g_list_free_full(tracers, gst_object_unref);
    if (!leaks || !type)
        return leaks ? 0 : -1;
    GstStructure *info = nullptr;
    // The signal hands back a structure that is freed here after counting.
    g_signal_emit_by_name(leaks, "get-live-objects", &info);
    gst_object_unref(leaks);
    int count = 0;
    const GValue *list = info ? gst_structure_get_value(info, "live-objects-list") : nullptr;
    // Counts entries whose object is or derives from the named type, so "GstElement" counts
    // pipelines too; entries without an object are skipped.
    for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
        const GstStructure *entry = gst_value_get_structure(gst_value_list_get_value(list, i));
        const GValue *object = gst_structure_get_value(entry, "object");
        if (object && G_VALUE_HOLDS_OBJECT(object) && g_value_get_object(object) &&
            g_type_is_a(G_OBJECT_TYPE(g_value_get_object(object)), type))
            ++count;
    }
    if (info)
        gst_structure_free(info);
    return count;
}

int openDescriptors()
{
    // QDir::System keeps the links to sockets, pipes and devices that the other filters would
    // leave out.
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

bool gstreamerInitialised() { return gst_is_initialized(); }

bool runPipeline(const QString &description, QString *error)
{
    // Stores the reason when a pointer is given and returns false, so every failure path can
    // return through it.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    GError *gerror = nullptr;
    // gst_init_check also returns true when GStreamer is already initialised, so each run can call
    // it.
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
        const QString why = QString::fromUtf8(gerror ? gerror->message : "gst_init failed");
        g_clear_error(&gerror);
        return fail(why);
    }
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &gerror);
    // gst_parse_launch can return a pipeline together with an error, for example for a missing
    // element; that counts as a failure, and the pipeline is released.
    if (!pipeline || gerror) {
        const QString why = QString::fromUtf8(gerror ? gerror->message : "cannot parse the pipeline");
        g_clear_error(&gerror);
        if (pipeline)
            gst_object_unref(pipeline);
        return fail(why);
    }
    bool ok = false;
    // The starting reason covers a wait that ends with no message at all.
    QString why = QStringLiteral("timed out");
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        why = QStringLiteral("the pipeline does not start");
    } else {
        GstBus *bus = gst_element_get_bus(pipeline);
        // Waits at most PipelineWait (60 s) for end of stream or an error; the filter drops every
        // other message.
        GstMessage *message =
            gst_bus_timed_pop_filtered(bus, PipelineWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            ok = true;
        } else if (message) {
            GError *messageError = nullptr;
            gst_message_parse_error(message, &messageError, nullptr);
            why = QString::fromUtf8(messageError ? messageError->message : "error");
            g_clear_error(&messageError);
        }
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    // The pipeline goes to the NULL state on every path, including a failed start, before its last
    // reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok || fail(why);
}

QString shortWav(const QString &folder)
{
    return make(folder, QStringLiteral("short.wav"), tone(30) + QStringLiteral(" ! wavenc ! filesink location=@FILE@"));
}

QString twoSecondWav(const QString &folder)
{
    return make(folder, QStringLiteral("two-seconds.wav"),
                tone(205) + QStringLiteral(" ! wavenc ! filesink location=@FILE@"));
}

QString oggVideo(const QString &folder, int width, int height, bool withSound)
{
    // The size and the sound suffix go into the name, so each variant is its own cached file: 320,
    // 240 with sound gives video-320x240-sound.ogv.
    const QString name = QStringLiteral("video-%1x%2%3.ogv").arg(width).arg(height).arg(withSound ? "-sound" : "");
    // 25 frames at 25 frames per second make 1 s of picture.
    QString pipeline = QStringLiteral("videotestsrc num-buffers=25 ! video/x-raw,width=%1,height=%2,framerate=25/1 ! "
                                      "theoraenc ! oggmux name=mux ! filesink location=@FILE@")
                           .arg(width)
                           .arg(height);
    if (withSound)
        pipeline += QLatin1Char(' ') + tone(100) + QStringLiteral(" ! audioconvert ! vorbisenc ! mux.");
    return make(folder, name, pipeline);
}

QString notMedia(const QString &folder)
{
    // Unlike make, this rewrites the file on every call.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("not-media.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // Text with a sound file's name: the extension does not make it playable.
    file.write("These are the minutes of the meeting, not a sound.\r\n");
    return path;
}

// Only builds the path: nothing is created, and the folder need not exist.
QString missingFile(const QString &folder) { return QDir(folder).filePath(QStringLiteral("no-such-sound.wav")); }

QString fifo(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // mkfifo fails when the path already exists, so any earlier entry is removed first; the FIFO
    // is readable and writable by the owner only.
    QFile::remove(path);
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", qPrintable(path));
    return path;
}

QString symlink(const QString &folder, const QString &name, const QString &target)
{
    const QString path = QDir(folder).filePath(name);
    // QFile::link does not replace an existing path, so any earlier entry is removed first.
    QFile::remove(path);
    if (!QFile::link(target, path))
        qFatal("cannot link %s to %s", qPrintable(path), qPrintable(target));
    return path;
}

void addRegularFileRows(const QString &folder, const QString &sound)
{
    // Must run inside a test's data function, since the columns and rows go into that test's data
    // table; the FIFOs and links are made anew on each call.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("plays");
    QTest::newRow("FIFO named .wav") << fifo(folder, QStringLiteral("fifo.wav")) << false;
    QTest::newRow("FIFO named .mp3") << fifo(folder, QStringLiteral("fifo.mp3")) << false;
    QTest::newRow("folder") << folder << false;
    QTest::newRow("link to /dev/zero") << symlink(folder, QStringLiteral("zero.mp3"), QStringLiteral("/dev/zero"))
                                       << false;
    QTest::newRow("link to a sound") << symlink(folder, QStringLiteral("link.wav"), sound) << true;
    QTest::newRow("sound") << sound << true;
}

// Shared by the guard and its thread: done is set by the destructor under the mutex, and fired is
// atomic because the test thread reads it while the thread sets it.
struct FifoGuard::State {
    std::mutex mutex;
    std::condition_variable dismissed;
    bool done = false;
    std::atomic<bool> fired{false};
    std::thread thread;
};

FifoGuard::FifoGuard(const QString &fifo, int milliseconds) : m_state(new State)
{
    const QByteArray path = QFile::encodeName(fifo);
    struct stat status;
    // lstat does not follow links, so a link to a FIFO is not guarded either; with no thread
    // started, the destructor finds nothing to join.
    if (::lstat(path.constData(), &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    // The thread keeps its own copies of the State pointer, the path and the delay.
    m_state->thread = std::thread([state = m_state, path, milliseconds] {
        std::unique_lock<std::mutex> lock(state->mutex);
        auto wait = std::chrono::milliseconds(milliseconds);
        // A reader freed once may open the FIFO again; each open is freed until the guard goes.
        while (!state->dismissed.wait_for(lock, wait, [state] { return state->done; })) {
            // Opening without blocking succeeds only while a reader has the FIFO open.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            // Opening and at once closing lets a reader blocked in its open go on, and it then
            // reads end of file.
            if (fd >= 0) {
                state->fired = true;
                ::close(fd);
            }
            // A reader frees a writer waiting in its open. What the writer writes is read until it
            // closes its end (bounded), so that it never writes into a FIFO without a reader.
            const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
            // At most 200 reads; EAGAIN means a writer is there with nothing written yet, so each
            // such round waits 10 ms, about 2 s in all.
            for (int round = 0; reader >= 0 && round < 200; ++round) {
                char buffer[4096];
                const ssize_t n = ::read(reader, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN))
                    break; // no writer (any more)
                state->fired = true;
                if (n < 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (reader >= 0)
                ::close(reader);
            // After the first delay the FIFO is checked again every 100 ms.
            wait = std::chrono::milliseconds(100);
        }
    });
}

FifoGuard::~FifoGuard()
{
    {
        // Setting done under the mutex means the thread cannot miss it between checking its
        // predicate and starting to wait.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->done = true;
    }
    m_state->dismissed.notify_all();
    // The thread is joined before State is deleted, since it still uses State until it ends.
    if (m_state->thread.joinable())
        m_state->thread.join();
    delete m_state;
}

// True once any round found the other end open or read from a writer.
bool FifoGuard::fired() const { return m_state->fired; }

} // namespace mediafixtures
