#pragma once
// What the filter graph and the multimedia players share on GStreamer: starting it on first use, the
// audio devices, the texts of its errors, bounded state changes, and the pipeline whose end-of-stream
// and error messages reach the thread that owns it. Only these two platform units include this header.
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <functional>

#include <gst/gst.h>

namespace gstreamer {

// Initialises GStreamer the first time it is called (never at program start, so a start costs
// nothing for media); the text of the failure when GStreamer cannot start, else empty.
QString startFailure();
// As startFailure, throwing the caller's error type with that text.
template <class Error> void start()
{
    if (const QString failure = startFailure(); !failure.isEmpty())
        throw Error(failure);
}

// Output and input elements: $PINLET_AUDIO_SINK / $PINLET_AUDIO_SRC, else the desktop's devices.
QString audioSinkName();
QString audioSourceName();
// A new audio output element that plays a medium at its own pace; null with the failure's text when
// the output is not available.
GstElement *newAudioSink(QString &failure);
// As newAudioSink, throwing the caller's error type.
template <class Error> GstElement *makeAudioSink()
{
    QString failure;
    GstElement *sink = newAudioSink(failure);
    if (!sink)
        throw Error(failure);
    return sink;
}

// playbin's "flags": "audio", and "soft-volume". The program never changes the volume, and with
// soft-volume on, playbin keeps one volume element of every playback alive after the pipeline has
// gone (GStreamer 1.22), so the flag is always left off: the sound plays at full volume either way.
constexpr guint PlaybinAudio = 0x2;
constexpr guint PlaybinSoftVolume = 0x10;

// The text of an error, or the fallback when it carries none.
QString errorText(const GError *error, const QString &fallback);
QString errorText(GstMessage *errorMessage, const QString &fallback);

// Sets the element's state and waits up to the given time for an asynchronous change to finish;
// GST_STATE_CHANGE_ASYNC then means the time ran out.
GstStateChangeReturn changeState(GstElement *element, GstState state, GstClockTime wait);

// A pipeline and its bus. GStreamer's threads keep its end-of-stream and error messages here and
// call the notify function, which queues a read on the owner's thread; every other message is
// dropped, so the bus never fills up. A message is stored before notify is called, so no read finds
// its message missing.
class Pipeline {
public:
    // Takes over the element (a floating reference is sunk).
    Pipeline(GstElement *element, std::function<void()> notify);
    // Going to the NULL state joins the streaming threads: nothing of theirs runs after this.
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    GstElement *element() const { return m_element; }

    // The oldest kept message of the given types, or null; the caller unrefs it.
    GstMessage *take(GstMessageType types);
    // As take, waiting up to the given time for one to arrive.
    GstMessage *waitTake(GstMessageType types, GstClockTime timeout);
    // Every kept message, oldest first; the caller unrefs them.
    QList<GstMessage *> takeAll();
    void dropMessages();
    // The text of the first error kept, or the fallback.
    QString takeError(const QString &fallback);

private:
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer data);
    GstMessage *takeLocked(GstMessageType types);

    GstElement *m_element;
    GstBus *m_bus;
    std::function<void()> m_notify;
    QMutex m_mutex;
    QWaitCondition m_arrived;
    QList<GstMessage *> m_messages; // oldest first
};

} // namespace gstreamer
