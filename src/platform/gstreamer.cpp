/*
 * Starts GStreamer on demand, picks audio elements from the environment, turns errors into text,
 * and wraps a pipeline whose bus handler runs on GStreamer's threads. The handler keeps only
 * end-of-stream and error messages in a mutex-guarded list, wakes any waiter and calls the notify
 * function. The owner then takes messages on its own thread with take, waitTake or takeAll. The
 * destructor sets the NULL state before it removes the handler and frees what is left in the list.
 */
#include "platform/gstreamer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <utility>

namespace gstreamer {

QString startFailure()
{
    // Once GStreamer runs, later calls return at once with no failure text; gst_init_check is only
    // reached until the first success.
    if (gst_is_initialized())
        return QString();
    GError *error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error))
        return QString();
    // An error without a message leaves the parentheses of the text empty, since the fallback is
    // an empty string.
    const QString why = errorText(error, QString());
    g_clear_error(&error);
    return QStringLiteral("多媒体系统无法启动 (%1)").arg(why);
}

QString audioSinkName()
{
    // An unset and an empty variable both fall back to the automatic device; any other text is
    // used unchecked as an element factory name.
    const QString name = qEnvironmentVariable("PINLET_AUDIO_SINK");
    return name.isEmpty() ? QStringLiteral("autoaudiosink") : name;
}

QString audioSourceName()
{
    const QString name = qEnvironmentVariable("PINLET_AUDIO_SRC");
    return name.isEmpty() ? QStringLiteral("autoaudiosrc") : name;
}

GstElement *newAudioSink(QString &failure)
{
    const QByteArray name = audioSinkName().toUtf8();
    GstElement *sink = gst_element_factory_make(name.constData(), nullptr);
    if (!sink) {
        // The failure names the factory that could not be made, so an unknown PINLET_AUDIO_SINK
        // value shows up in the message.
        failure = QStringLiteral("找不到音频输出设备 \"%1\"").arg(QString::fromUtf8(name));
        return nullptr;
    }
    // A fake output would otherwise run as fast as it can; the medium must take its own time.
    if (name == "fakesink")
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

QString errorText(const GError *error, const QString &fallback)
{
    // A null error and an error with a null message both yield the fallback.
    return error && error->message ? QString::fromUtf8(error->message) : fallback;
}

QString errorText(GstMessage *errorMessage, const QString &fallback)
{
    GError *error = nullptr;
    gst_message_parse_error(errorMessage, &error, nullptr);
    const QString text = errorText(error, fallback);
    g_clear_error(&error);
    return text;
}

GstStateChangeReturn changeState(GstElement *element, GstState state, GstClockTime wait)
{
    GstStateChangeReturn result = gst_element_set_state(element, state);
    // Only an asynchronous change is waited for; any other answer returns at once. If the wait
    // runs out, get_state answers ASYNC again, which callers read as a timeout.
    if (result == GST_STATE_CHANGE_ASYNC)
        result = gst_element_get_state(element, nullptr, nullptr, wait);
    return result;
}

Pipeline::Pipeline(GstElement *element, std::function<void()> notify)
    : m_element(GST_ELEMENT(gst_object_ref_sink(element))), m_bus(gst_element_get_bus(element)),
      m_notify(std::move(notify))
{
    // This object is the handler's user data, so it must outlive the handler; the destructor
    // removes it.
    gst_bus_set_sync_handler(m_bus, onBusMessage, this, nullptr);
}

Pipeline::~Pipeline()
{
    // Stopping first ends the streaming threads, so the handler is not running while it is removed
    // or while the list is freed.
    gst_element_set_state(m_element, GST_STATE_NULL);
    gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
    gst_object_unref(m_bus);
    gst_object_unref(m_element);
    dropMessages();
}

// A sync handler that answers GST_BUS_DROP owns the message: it is kept here or unreffed here. A
// message left unreffed holds its source, and with it the whole pipeline, its buses and threads.
GstBusSyncReply Pipeline::onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    if (!(GST_MESSAGE_TYPE(message) & (GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    auto *pipeline = static_cast<Pipeline *>(data);
    {
        QMutexLocker lock(&pipeline->m_mutex);
        // The message is stored and waiters are woken under the lock before notify runs, so a read
        // that notify triggers finds the message.
        pipeline->m_messages.append(message);
        pipeline->m_arrived.wakeAll();
    }
    // notify runs outside the lock, on the streaming thread that posted the message.
    pipeline->m_notify();
    return GST_BUS_DROP;
}

GstMessage *Pipeline::takeLocked(GstMessageType types)
{
    // The search starts at the oldest message, so with several matches the earliest is returned;
    // messages of other types stay in place.
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (GST_MESSAGE_TYPE(m_messages.at(i)) & types)
            return m_messages.takeAt(i);
    }
    return nullptr;
}

GstMessage *Pipeline::take(GstMessageType types)
{
    QMutexLocker lock(&m_mutex);
    return takeLocked(types);
}

GstMessage *Pipeline::waitTake(GstMessageType types, GstClockTime timeout)
{
    // The nanosecond timeout becomes a millisecond deadline that is set once, so wake-ups by
    // messages of other types do not lengthen the total wait.
    QDeadlineTimer deadline(qint64(timeout / GST_MSECOND));
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (GstMessage *message = takeLocked(types))
            return message;
        // After the deadline one last look catches a message that arrived just as the wait ended.
        if (!m_arrived.wait(&m_mutex, deadline))
            return takeLocked(types);
    }
}

QList<GstMessage *> Pipeline::takeAll()
{
    QMutexLocker lock(&m_mutex);
    // The list is swapped for an empty one under the lock, and every message passes to the caller.
    return std::exchange(m_messages, {});
}

void Pipeline::dropMessages()
{
    for (GstMessage *message : takeAll())
        gst_message_unref(message);
}

QString Pipeline::takeError(const QString &fallback)
{
    // Only the oldest error is taken; end-of-stream messages stay in the list.
    GstMessage *message = take(GST_MESSAGE_ERROR);
    if (!message)
        return fallback;
    const QString text = errorText(message, fallback);
    gst_message_unref(message);
    return text;
}

} // namespace gstreamer
