/*
 * Plays a media file through a GStreamer playbin and hands its video pictures to the
 * user-interface thread as images, with a slider that follows and seeks the playback. setActive
 * builds the playbin and an appsink whose callbacks, on streaming threads, copy each picture into
 * a FrameSlot and queue deliverFrame; renderFile loads a file and prerolls it paused; play, pause
 * and stop change the state; bus messages come back through a queued drainBus. A generation
 * counter, raised on clear and on release, lets queued deliveries of an older file or pipeline be
 * dropped. TDSTrackBar polls duration and position on a timer while the graph plays, in units of
 * its timer interval.
 */
#include "platform/filtergraph.h"

#include "platform/errors.h"
#include "platform/gstreamer.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMouseEvent>
#include <QMutex>
#include <QTimer>
#include <atomic>
#include <functional>
#include <utility>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace {

// How long rendering waits for the graph to be ready to play.
constexpr GstClockTime RenderWait = 10 * GST_SECOND;

// Frames arrive in the layout of QImage::Format_RGB32.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *FrameCaps = "video/x-raw,format=BGRx";
#else
// QImage::Format_RGB32 is 0xffRRGGBB in native word order, so the byte order differs with
// endianness.
constexpr const char *FrameCaps = "video/x-raw,format=xRGB";
#endif

// What the streaming threads share with the graph for its pictures: the newest one, and a flag that
// keeps one queued delivery on its way to the user-interface thread. A producer stores under the
// mutex before it tests the flag; the consumer clears the flag before it takes under the mutex, so no
// picture stored is left behind without a delivery on its way.
struct FrameSlot {
    // Compared with TFilterGraph::m_generation when the delivery arrives.
    std::atomic<quint64> generation{0}; // the graph's generation that new pictures belong to
    std::function<void()> post;         // queues TFilterGraph::deliverFrame
    QMutex mutex;
    QImage frame;
    // Keeps at most one delivery queued; pictures stored meanwhile replace older ones, so only the
    // newest is shown.
    std::atomic<bool> posted{false};
};

QImage imageFromSample(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    // Caps the code cannot read give a null image, which takeSample skips.
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    const QImage view(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                      GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    // The view points into the mapped buffer, which is valid only until unmap; the copy owns its
    // pixels.
    QImage copy = view.copy();
    gst_video_frame_unmap(&frame);
    return copy;
}

// Streaming thread: keep the picture and queue its delivery; never touch a widget here.
GstFlowReturn takeSample(GstSample *sample, FrameSlot *slot)
{
    if (!sample)
        return GST_FLOW_OK;
    QImage image = imageFromSample(sample);
    // A pulled sample is owned by the caller, and its image is already copied out.
    gst_sample_unref(sample);
    if (image.isNull())
        return GST_FLOW_OK;
    {
        QMutexLocker lock(&slot->mutex);
        slot->frame = std::move(image);
    }
    // exchange returns the old flag: only the thread that turns it from false to true queues a
    // delivery.
    if (!slot->posted.exchange(true))
        slot->post();
    return GST_FLOW_OK;
}

GstFlowReturn onNewSample(GstAppSink *sink, gpointer data)
{
    return takeSample(gst_app_sink_pull_sample(sink), static_cast<FrameSlot *>(data));
}

GstFlowReturn onNewPreroll(GstAppSink *sink, gpointer data)
{
    // The preroll sample brings the first picture while the graph is only paused, before play.
    return takeSample(gst_app_sink_pull_preroll(sink), static_cast<FrameSlot *>(data));
}

} // namespace

bool TBasicVideo::videoWidth(int &width) const
{
    // m_size is filled by queryBasicVideo; an empty size means no video size is known.
    if (m_size.width() <= 0)
        return false;
    width = m_size.width();
    return true;
}

bool TBasicVideo::videoHeight(int &height) const
{
    if (m_size.height() <= 0)
        return false;
    height = m_size.height();
    return true;
}

struct TFilterGraph::Pipeline {
    // The notify callback given to core queues drainBus onto this object's thread.
    Pipeline(GstElement *playbin, std::function<void()> notify) : core(playbin, std::move(notify)) {}

    // Declared before the pipeline, so it outlives the streaming threads the pipeline ends.
    FrameSlot frames;
    gstreamer::Pipeline core;
    // True only after renderFile succeeds; clear resets it.
    bool rendered = false;
};

TFilterGraph::TFilterGraph(QObject *parent) : QObject(parent) {}

TFilterGraph::~TFilterGraph()
{
    // The streaming threads end here, before anything they post to could go.
    releasePipeline();
}

void TFilterGraph::setActive(bool active)
{
    // Setting the same activity again does nothing.
    if (active == this->active())
        return;
    if (!active) {
        releasePipeline();
        emit pictureCleared();
        setState(NotActive);
        return;
    }

    gstreamer::start<EDirectShowException>();
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *videoSink = gst_element_factory_make("appsink", nullptr);
    GstElement *audioSink = nullptr;
    try {
        if (!playbin || !videoSink)
            throw EDirectShowException(QStringLiteral("The media framework cannot build a filter graph."));
        audioSink = gstreamer::makeAudioSink<EDirectShowException>();
    } catch (...) {
        // New elements are floating; sinking then unreferencing frees them.
        if (playbin)
            gst_object_unref(gst_object_ref_sink(playbin));
        if (videoSink)
            gst_object_unref(gst_object_ref_sink(videoSink));
        throw;
    }

    auto pipeline = std::make_unique<Pipeline>(playbin, [this] {
        QMetaObject::invokeMethod(
            this, [this] { drainBus(); }, Qt::QueuedConnection);
    });
    // Each new pipeline has its own generation, so deliveries queued for an earlier one are
    // dropped.
    ++m_generation;
    FrameSlot &frames = pipeline->frames;
    frames.generation = m_generation;
    // frames is captured by reference; the slot lives in the Pipeline and outlives its streaming
    // threads. The generation is read when the delivery is queued, so a picture stored after clear
    // carries the new one.
    frames.post = [this, &frames] {
        const quint64 generation = frames.generation.load();
        QMetaObject::invokeMethod(
            this, [this, generation] { deliverFrame(generation); }, Qt::QueuedConnection);
    };

    GstCaps *caps = gst_caps_from_string(FrameCaps);
    // sync paces pictures by the clock; with at most two buffers and drop on, older pictures are
    // discarded when the interface falls behind.
    g_object_set(videoSink, "caps", caps, "sync", TRUE, "enable-last-sample", FALSE, "max-buffers", 2u, "drop", TRUE,
                 nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onNewSample;
    callbacks.new_preroll = onNewPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(videoSink), &callbacks, &frames, nullptr);
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    // The pipeline uses the audio sink from makeAudioSink and clears the PlaybinSoftVolume bit
    // from playbin's flags.
    g_object_set(playbin, "video-sink", videoSink, "audio-sink", audioSink, "flags",
                 flags & ~gstreamer::PlaybinSoftVolume, nullptr);
    m_pipeline = std::move(pipeline);
    setState(Stopped);
}

void TFilterGraph::releasePipeline()
{
    if (!m_pipeline)
        return;
    // Pipeline members are destroyed in reverse order: core and its streaming threads first, then
    // the frame slot.
    m_pipeline.reset();
    // Any delivery still queued now carries an old generation and is ignored.
    ++m_generation;
}

void TFilterGraph::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Without a pipeline the state is NotActive, whatever m_state holds.
TFilterGraph::State TFilterGraph::state() const { return m_pipeline ? m_state : NotActive; }

void TFilterGraph::clear()
{
    if (!m_pipeline)
        return;
    // The NULL state stops streaming before the slot is reset.
    gst_element_set_state(m_pipeline->core.element(), GST_STATE_NULL);
    m_pipeline->rendered = false;
    // Pictures of the cleared file that are still on their way are dropped.
    FrameSlot &frames = m_pipeline->frames;
    frames.generation = ++m_generation;
    frames.frame = QImage();
    // The flag is cleared so the next file's first picture queues a delivery.
    frames.posted = false;
    emit pictureCleared();
    setState(Stopped);
}

void TFilterGraph::renderFile(const QString &fileName)
{
    if (!m_pipeline)
        throw EDirectShowException(QStringLiteral("The filter graph is not active."));
    // The old file is stopped and its pictures dropped before the new URI is set.
    clear();
    GstElement *playbin = m_pipeline->core.element();
    // Messages still waiting belong to the previous file.
    m_pipeline->core.dropMessages();

    const QString shownName = QDir::toNativeSeparators(fileName);
    const auto fail = [&](const QString &why) {
        gst_element_set_state(playbin, GST_STATE_NULL);
        return EDirectShowException(QStringLiteral("Cannot render the file \"%1\": %2").arg(shownName, why));
    };

    // Anything but a regular file is refused as a missing one is, before GStreamer opens it: its
    // file source would wait on a FIFO for good.
    if (!fileName.isEmpty() && !regularfile::exists(fileName))
        throw fail(QStringLiteral("no such file."));
    GError *error = nullptr;
    // An empty name skips the conversion and fails with the fallback text.
    gchar *uri = fileName.isEmpty() ? nullptr : gst_filename_to_uri(QFile::encodeName(fileName).constData(), &error);
    if (!uri) {
        const QString why = gstreamer::errorText(error, QStringLiteral("no file name."));
        g_clear_error(&error);
        throw fail(why);
    }
    g_object_set(playbin, "uri", uri, nullptr);
    g_free(uri);

    const GstStateChangeReturn result = gstreamer::changeState(playbin, GST_STATE_PAUSED, RenderWait);
    // An asynchronous result after the RenderWait wait of 10 seconds means the preroll did not
    // finish.
    if (result == GST_STATE_CHANGE_ASYNC)
        throw fail(QStringLiteral("the file took too long to open."));
    if (result == GST_STATE_CHANGE_FAILURE)
        throw fail(m_pipeline->core.takeError(QStringLiteral("the file cannot be played.")));

    gint videoStreams = 0, audioStreams = 0;
    g_object_get(playbin, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
    // A file that prerolls but holds no stream, such as one of plain text, is refused here.
    if (videoStreams + audioStreams == 0)
        throw fail(QStringLiteral("the file holds neither sound nor picture."));
    m_pipeline->rendered = true;
}

bool TFilterGraph::play()
{
    if (!m_pipeline)
        return false;
    if (!m_pipeline->rendered)
        throw EDirectShowException(QStringLiteral("The filter graph holds no file to play."));
    GstElement *playbin = m_pipeline->core.element();
    // A play request while already playing toward PLAYING is not sent again.
    if (m_state == Playing && GST_STATE_TARGET(playbin) == GST_STATE_PLAYING)
        return true;
    if (gst_element_set_state(playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw EDirectShowException(QStringLiteral("The filter graph cannot play: %1")
                                       .arg(m_pipeline->core.takeError(QStringLiteral("the command was refused."))));
    setState(Playing);
    return true;
}

bool TFilterGraph::pause()
{
    if (!m_pipeline)
        return false;
    // Without a file only the reported state changes; no GStreamer call is made.
    if (m_pipeline->rendered &&
        gst_element_set_state(m_pipeline->core.element(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    setState(Paused);
    return true;
}

bool TFilterGraph::stop()
{
    if (!m_pipeline)
        return false;
    // A stopped graph keeps its file prepared and its position, as a paused one does.
    if (m_pipeline->rendered &&
        gst_element_set_state(m_pipeline->core.element(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    setState(Stopped);
    return true;
}

bool TFilterGraph::queryBasicVideo(TBasicVideo &video) const
{
    if (!m_pipeline || !m_pipeline->rendered)
        return false;
    GstElement *playbin = m_pipeline->core.element();
    GstState current = GST_STATE_NULL;
    // A zero timeout reads the current state without waiting for a change in progress.
    gst_element_get_state(playbin, &current, nullptr, 0);
    if (current < GST_STATE_PAUSED)
        return false;

    // Reset first, so audio-only media leaves videoWidth and videoHeight returning false while
    // this still returns true.
    video.m_size = QSize();
    gint videoStreams = 0, currentVideo = 0;
    g_object_get(playbin, "n-video", &videoStreams, "current-video", &currentVideo, nullptr);
    if (videoStreams <= 0)
        return true;
    GstPad *pad = nullptr;
    // current-video can be -1 when none is chosen; stream 0 is asked for then.
    g_signal_emit_by_name(playbin, "get-video-pad", qMax(currentVideo, 0), &pad);
    if (!pad)
        return true;
    // Caps exist only once the pad has negotiated; without them the size stays empty.
    if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
        const GstStructure *structure = gst_caps_get_structure(caps, 0);
        gint width = 0, height = 0;
        if (structure && gst_structure_get_int(structure, "width", &width) &&
            gst_structure_get_int(structure, "height", &height))
            video.m_size = QSize(width, height);
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    return true;
}

bool TFilterGraph::duration(qint64 &milliseconds) const
{
    gint64 value = -1;
    if (!m_pipeline || !m_pipeline->rendered ||
        !gst_element_query_duration(m_pipeline->core.element(), GST_FORMAT_TIME, &value) || value < 0)
        return false;
    // Nanoseconds to milliseconds, truncated: 1234567890 ns gives 1234 ms.
    milliseconds = value / GST_MSECOND;
    return true;
}

bool TFilterGraph::position(qint64 &milliseconds) const
{
    gint64 value = -1;
    if (!m_pipeline || !m_pipeline->rendered ||
        !gst_element_query_position(m_pipeline->core.element(), GST_FORMAT_TIME, &value) || value < 0)
        return false;
    milliseconds = value / GST_MSECOND;
    return true;
}

bool TFilterGraph::seekTo(qint64 milliseconds)
{
    if (!m_pipeline || !m_pipeline->rendered)
        return false;
    // Flushing drops queued data and accurate seeks to the exact time; a negative position becomes
    // 0.
    return gst_element_seek_simple(m_pipeline->core.element(), GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   qMax<qint64>(milliseconds, 0) * GST_MSECOND);
}

void TFilterGraph::deliverFrame(quint64 generation)
{
    // Deliveries queued for a cleared file or released pipeline are ignored.
    if (!m_pipeline || generation != m_generation)
        return;
    FrameSlot &frames = m_pipeline->frames;
    // Cleared before the picture is taken, as FrameSlot requires, so a picture stored after this
    // queues a new delivery.
    frames.posted.store(false);
    QImage frame;
    {
        QMutexLocker lock(&frames.mutex);
        frame = std::move(frames.frame);
        // The moved-from image is reset explicitly so the slot is always empty after a take.
        frames.frame = QImage();
    }
    if (!frame.isNull())
        emit frameReady(frame);
}

void TFilterGraph::drainBus()
{
    if (!m_pipeline)
        return;
    Pipeline *pipeline = m_pipeline.get();
    struct Notice {
        bool end;
        QString error;
    };
    QList<Notice> notices;
    // All messages are taken before any signal is emitted; any message that is not end of stream
    // is reported as an error with errorText's text.
    for (GstMessage *message : pipeline->core.takeAll()) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            notices.append({true, QString()});
        else
            notices.append({false, gstreamer::errorText(message, QStringLiteral("playback error"))});
        gst_message_unref(message);
    }
    for (const Notice &notice : std::as_const(notices)) {
        // A receiver may release the graph; what is left then belongs to no graph.
        if (m_pipeline.get() != pipeline)
            return;
        if (notice.end) {
            emit endOfMedium();
        } else {
            qWarning("filter graph: %s", qPrintable(notice.error));
            emit errorOccurred(notice.error);
        }
    }
}

// ---- The position bar ----

TDSTrackBar::TDSTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent), m_timer(new QTimer(this))
{
    // The interval is also the slider's unit: one step is 100 ms.
    m_timer->setInterval(100);
    setTickPosition(QSlider::NoTicks);
    setSingleStep(1);
    connect(m_timer, &QTimer::timeout, this, &TDSTrackBar::tick);
    // A move by the user seeks: at once from the keyboard or wheel, on release from the mouse.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderNoAction)
            return;
        // While the mouse holds the bar, the seek waits for the release.
        if (m_held || isSliderDown())
            m_seekOnRelease = true;
        else
            seekToValue(sliderPosition());
    });
}

void TDSTrackBar::setFilterGraph(TFilterGraph *graph)
{
    // Signals of the previous graph no longer reach this bar.
    if (m_graph)
        disconnect(m_graph, nullptr, this, nullptr);
    m_graph = graph;
    if (graph)
        connect(graph, &TFilterGraph::stateChanged, this, &TDSTrackBar::graphStateChanged);
    // Starts or stops the timer at once to match the graph's current state.
    graphStateChanged(graph ? graph->state() : TFilterGraph::NotActive);
}

int TDSTrackBar::timerInterval() const { return m_timer->interval(); }

// At least 1 ms, since tick and seekToValue divide or multiply by it.
void TDSTrackBar::setTimerInterval(int milliseconds) { m_timer->setInterval(qMax(milliseconds, 1)); }

bool TDSTrackBar::ticking() const { return m_timer->isActive(); }

void TDSTrackBar::graphStateChanged(TFilterGraph::State state)
{
    if (state != TFilterGraph::Playing)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
}

void TDSTrackBar::tick()
{
    // No update while the user holds the bar, so the thumb does not jump under the mouse.
    if (!m_graph || m_held || isSliderDown())
        return;
    qint64 stopPos = 0, currentPos = 0;
    if (!m_graph->duration(stopPos) || !m_graph->position(currentPos))
        return;
    const int interval = timerInterval();
    setMinimum(0);
    // Example: with 100 ms, a duration of 65432 ms gives a maximum of 654 and a position of 12345
    // ms a value of 123.
    setMaximum(int(stopPos / interval));
    setValue(int(currentPos / interval));
    emit timer(currentPos, stopPos);
}

void TDSTrackBar::seekToStart()
{
    if (m_graph)
        m_graph->seekTo(0);
}

void TDSTrackBar::seekToValue(int value)
{
    if (m_graph)
        m_graph->seekTo(qint64(value) * timerInterval());
}

void TDSTrackBar::mousePressEvent(QMouseEvent *event)
{
    // Only the left button holds the bar.
    if (event->button() == Qt::LeftButton)
        m_held = true;
    QSlider::mousePressEvent(event);
}

void TDSTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class ends the drag first, so value() is final when the deferred seek reads it.
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_held = false;
    if (m_seekOnRelease) {
        m_seekOnRelease = false;
        seekToValue(value());
    }
}
