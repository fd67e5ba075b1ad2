/*
 * Implements an MCI-style player on GStreamer. open checks the file, reads the header of a wave
 * file, and prepares an audio-only playbin paused at the start. play and stop, together with a bus
 * drain queued onto the player's thread, move the player between stopped and playing and report
 * each play command's end through OnNotify. record cuts a wave file back to its header and streams
 * raw samples into it through a filesink; save writes the sizes into the header, and closing an
 * unsaved recording cuts the file back again. Each pipeline has a generation number, so queued bus
 * reads for a released pipeline do nothing.
 */
#include "platform/mciplayer.h"

#include "platform/errors.h"
#include "platform/gstreamer.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>
#include <limits>
#include <utility>

#include <gst/gst.h>

namespace {

// Bounded waits: a file getting ready to play, the sound input starting, a recording ending.
constexpr GstClockTime OpenWait = 10 * GST_SECOND;
constexpr GstClockTime RecordStartWait = 5 * GST_SECOND;
constexpr GstClockTime RecordEndWait = 5 * GST_SECOND;

// A medium's picture, if any, is not decoded.
constexpr guint AudioOnlyFlags = gstreamer::PlaybinAudio;

// filesink's "buffer-mode" value "unbuffered".
constexpr gint FileSinkUnbuffered = 2;

// These two message types end a play or a recording, and they are the only ones the bus keeps.
const GstMessageType EndMessages = GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
// The fallback text for an error message that carries none.
const QString UnknownError = QStringLiteral("unknown stream error");

// Paths in messages are shown with the platform's separators.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Both helpers read a little-endian integer at a byte offset; every caller checks first that the
// array holds enough bytes.
quint16 le16(const QByteArray &bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 le32(const QByteArray &bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

} // namespace

// The format and the sound's place in a wave file.
struct TMediaPlayer::Wave {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint16 bitsPerSample = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    qint64 dataOffset = 0; // the first byte of the sound
    qint64 dataSize = 0;   // bytes of sound

    bool recordable() const
    {
        // Only uncompressed PCM (tag 1) at 8 or 16 bits can be recorded, which matches the U8 and
        // S16LE formats that record sets on the capsfilter.
        return formatTag == 1 && (bitsPerSample == 8 || bitsPerSample == 16) && channels > 0 && sampleRate > 0;
    }
    // At 44100 Hz, 16-bit stereo (a byte rate of 176400), 88200 bytes give 500 ms; a zero byte
    // rate gives 0 rather than a division by zero.
    qint64 milliseconds(qint64 bytes) const { return byteRate ? bytes * 1000 / byteRate : 0; }

    // Reads the RIFF header up to the data chunk; false when the file is no wave file. A data size of
    // 0 or one past the file's end stands for the bytes that are there.
    bool read(const QString &path)
    {
        QFile file(path);
        if (!regularfile::open(file, QIODevice::ReadOnly))
            return false;
        const qint64 size = file.size();
        // The first 12 bytes must be "RIFF", a size and "WAVE"; the RIFF size itself is not
        // checked.
        const QByteArray head = file.read(12);
        if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
            return false;
        bool haveFormat = false;
        qint64 offset = 12;
        // Chunks are walked as long as a full 8-byte chunk header still fits in the file.
        while (offset + 8 <= size) {
            if (!file.seek(offset))
                return false;
            const QByteArray chunk = file.read(8);
            if (chunk.size() < 8)
                return false;
            const quint32 chunkSize = le32(chunk, 4);
            if (chunk.startsWith("fmt ")) {
                const QByteArray format = file.read(16);
                // A fmt chunk shorter than 16 bytes lacks the fields read below; the extra bytes
                // of a longer chunk are skipped along with it.
                if (chunkSize < 16 || format.size() < 16)
                    return false;
                formatTag = le16(format, 0);
                channels = le16(format, 2);
                sampleRate = le32(format, 4);
                byteRate = le32(format, 8);
                bitsPerSample = le16(format, 14);
                haveFormat = true;
            } else if (chunk.startsWith("data")) {
                // A data chunk that comes before any fmt chunk leaves the format unknown, so the
                // file is refused.
                if (!haveFormat)
                    return false;
                dataOffset = offset + 8;
                const qint64 available = size - dataOffset;
                // With 1000 bytes after the data chunk's header, a chunk size of 0 or 5000 gives a
                // dataSize of 1000, while a size of 600 is kept as it is.
                dataSize = chunkSize == 0 || chunkSize > available ? available : chunkSize;
                return true;
            }
            // Chunks are padded to an even size, so a 15-byte chunk advances the offset by 8 + 15
            // + 1 = 24.
            offset += 8 + qint64(chunkSize) + (chunkSize & 1);
        }
        return false;
    }
};

// The player's pipeline: the shared bus wrapper, plus a flag for recording that decides who reads
// its messages and whether close drops the file's sound.
struct TMediaPlayer::Pipeline {
    Pipeline(GstElement *element, std::function<void()> notify, bool recording)
        : core(element, std::move(notify)), recording(recording)
    {
    }

    gstreamer::Pipeline core;
    bool recording;
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent) {}

TMediaPlayer::~TMediaPlayer()
{
    // The streaming threads end here, before anything they queue calls to could go.
    close();
}

void TMediaPlayer::checkOpen() const
{
    if (!isOpen())
        throw EMCIDeviceError(QStringLiteral("无 MCI 设备打开"));
}

void TMediaPlayer::refuse(const QString &message)
{
    // The text is kept in m_error for the caller and logged; nothing is thrown.
    m_error = message;
    qWarning("media player: %s", qPrintable(message));
}

void TMediaPlayer::postNotify(quint64 playId, TMPNotifyValues value)
{
    // The notification is queued, so receivers get OnNotify only after the command that caused it
    // has returned.
    QMetaObject::invokeMethod(
        this,
        [this, playId, value] {
            // A command's own end that arrives after a newer play command no longer speaks for the player.
            TMPNotifyValues delivered = value;
            // Only successful and failed ends are relabelled; aborted and superseded ends pass
            // through as given.
            if ((value == nvSuccessful || value == nvFailure) && playId != m_lastPlay)
                delivered = nvSuperseded;
            emit OnNotify(delivered);
        },
        Qt::QueuedConnection);
}

void TMediaPlayer::endPendingPlay(TMPNotifyValues value)
{
    // Zero means that no play is waiting for its end, so each play is reported only once.
    if (m_pendingPlay == 0)
        return;
    postNotify(m_pendingPlay, value);
    m_pendingPlay = 0;
}

void TMediaPlayer::releasePipeline()
{
    if (!m_pipeline)
        return;
    m_pipeline.reset();
    // Raising the generation makes drain calls already queued for the released pipeline return
    // without doing anything.
    ++m_generation;
}

void TMediaPlayer::adoptPipeline(GstElement *element, bool recording)
{
    // Each pipeline gets a fresh generation, which its notify captures so that drainBus can tell
    // its reads from those of a later pipeline.
    const quint64 generation = ++m_generation;
    m_pipeline = std::make_unique<Pipeline>(
        element,
        [this, generation] {
            // notify runs on a streaming thread and only queues drainBus onto the player's thread.
            QMetaObject::invokeMethod(
                this, [this, generation] { drainBus(generation); }, Qt::QueuedConnection);
        },
        recording);
}

void TMediaPlayer::buildPlayback()
{
    gstreamer::start<EMCIDeviceError>();
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        throw EMCIDeviceError(QStringLiteral("多媒体系统缺少播放组件"));
    GstElement *sink = nullptr;
    try {
        sink = gstreamer::makeAudioSink<EMCIDeviceError>();
    } catch (...) {
        // playbin is still floating here; sinking and unreffing it frees it before the exception
        // goes on.
        gst_object_unref(gst_object_ref_sink(playbin));
        throw;
    }
    // playbin takes the floating sink. The flags hold only the audio bit, so no picture is decoded
    // and soft volume stays off.
    g_object_set(playbin, "audio-sink", sink, "flags", AudioOnlyFlags, nullptr);

    GError *error = nullptr;
    gchar *uri = gst_filename_to_uri(QFile::encodeName(m_openedFile).constData(), &error);
    // The conversion error is dropped; a null uri is reported below as an invalid file name.
    g_clear_error(&error);
    if (uri) {
        g_object_set(playbin, "uri", uri, nullptr);
        g_free(uri);
    }

    // The pipeline is adopted before the state change, so error messages posted while it prerolls
    // are kept for takeError.
    adoptPipeline(playbin, false);

    QString why;
    const GstStateChangeReturn result = gstreamer::changeState(playbin, GST_STATE_PAUSED, OpenWait);
    // The reasons are checked in order: a bad name first, then a preroll that timed out, then a
    // failed one with the bus's error text.
    if (!uri)
        why = QStringLiteral("invalid file name");
    else if (result == GST_STATE_CHANGE_ASYNC)
        why = QStringLiteral("timed out");
    else if (result == GST_STATE_CHANGE_FAILURE)
        why = m_pipeline->core.takeError(QStringLiteral("the file cannot be played"));
    if (why.isEmpty()) {
        gint audioStreams = 0;
        g_object_get(playbin, "n-audio", &audioStreams, nullptr);
        // A file that prerolls but has no audio stream cannot be played by this player.
        if (audioStreams <= 0)
            why = QStringLiteral("no sound in the file");
    }
    if (!why.isEmpty()) {
        // The half-built pipeline is released before the throw, so a failed open leaves no
        // pipeline behind.
        releasePipeline();
        throw EMCIDeviceError(
            QStringLiteral("无法播放文件 \"%1\": 文件已损坏，或者其格式不受支持 (%2)").arg(shown(m_openedFile), why));
    }
}

void TMediaPlayer::open()
{
    // Reopening while a play is waiting reports that play as superseded, instead of the aborted
    // that close would post.
    if (isOpen() && m_pendingPlay)
        endPendingPlay(nvSuperseded);
    close();
    m_error.clear();
    const QString path = FileName;
    if (path.isEmpty())
        throw EMCIDeviceError(QStringLiteral("没有指定要打开的文件"));
    const QFileInfo info(path);
    if (!regularfile::exists(path))
        throw EMCIDeviceError(QStringLiteral("找不到文件 \"%1\"。请确认路径和文件名是否正确").arg(shown(path)));
    // Only the .wav suffix, in any case, selects the wave device; the header read below must then
    // succeed.
    const bool wave = info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
    auto format = std::make_unique<Wave>();
    if (wave && !format->read(path))
        throw EMCIDeviceError(QStringLiteral("文件 \"%1\" 不是有效的波形音频文件").arg(shown(path)));

    // Set before buildPlayback, which takes the file name from here, and cleared again if it
    // throws.
    m_openedFile = path;
    // An empty wave file (a header only) is ready to record into; there is nothing to prepare.
    if (!wave || format->dataSize > 0) {
        try {
            buildPlayback();
        } catch (...) {
            m_openedFile.clear();
            throw;
        }
    }
    m_device = wave ? Device::WaveAudio : Device::Media;
    m_wave = wave ? std::move(format) : nullptr;
    m_mode = mpStopped;
    m_position = 0;
    // -1 means the length has not been read from the pipeline yet; length fills it in on first
    // use.
    m_length = -1;
    m_atEnd = false;
}

void TMediaPlayer::close()
{
    if (!isOpen())
        return;
    endPendingPlay(nvAborted);
    // A recording pipeline that still exists at close means the recording was ended neither by
    // stop nor by save.
    const bool dropRecording = m_pipeline && m_pipeline->recording;
    releasePipeline();
    if (dropRecording) {
        // An unsaved recording is dropped: the file goes back to its empty header.
        QFile file(m_openedFile);
        if (regularfile::open(file, QIODevice::ReadWrite))
            file.resize(m_wave->dataOffset);
    }
    m_device = Device::None;
    m_wave.reset();
    m_openedFile.clear();
    m_mode = mpNotReady;
    m_position = 0;
    m_length = -1;
    m_atEnd = false;
}

void TMediaPlayer::record()
{
    checkOpen();
    m_error.clear();
    // Calling record again during a recording does nothing.
    if (m_mode == mpRecording)
        return;
    if (m_device != Device::WaveAudio)
        throw EMCIDeviceError(QStringLiteral("此设备不能录音"));
    if (!m_wave->recordable())
        throw EMCIDeviceError(QStringLiteral("不能按文件 \"%1\" 的格式录音").arg(shown(m_openedFile)));
    // Any play in progress ends as aborted, and its pipeline goes before the file is rewritten.
    endPendingPlay(nvAborted);
    releasePipeline();

    // The sound is replaced from the data start; the header says "empty" until the recording is saved.
    {
        QFile file(m_openedFile);
        const qint64 offset = m_wave->dataOffset;
        QByteArray riffSize(4, '\0'), dataSize(4, '\0');
        // The RIFF size becomes offset - 8 (36 for a 44-byte header) and the data size 0, so the
        // file reads as a header with an empty data chunk.
        qToLittleEndian<quint32>(quint32(offset - 8), riffSize.data());
        QString why;
        // The steps run in order and stop at the first failure; the open's own failure text, when
        // there is one, is preferred over the file's error string.
        bool ok = regularfile::open(file, QIODevice::ReadWrite, &why) && file.resize(offset) && file.seek(4) &&
                  file.write(riffSize) == 4 && file.seek(offset - 4) && file.write(dataSize) == 4 && file.flush();
        if (!ok)
            throw EMCIDeviceError(QStringLiteral("无法写入文件 \"%1\" (%2)")
                                      .arg(shown(m_openedFile), why.isEmpty() ? file.errorString() : why));
    }
    m_wave->dataSize = 0;
    m_position = 0;
    m_atEnd = false;

    gstreamer::start<EMCIDeviceError>();
    const QByteArray sourceName = gstreamer::audioSourceName().toUtf8();
    GstElement *source = gst_element_factory_make(sourceName.constData(), nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("filesink", nullptr);
    GstElement *bin = gst_pipeline_new(nullptr);
    GstElement *elements[] = {source, convert, resample, filter, sink};
    bool built = bin != nullptr;
    for (GstElement *element : elements)
        built = built && element != nullptr;
    // If any element could not be made, each one that was made is sunk and freed; none of them has
    // been added to the bin yet.
    if (!built) {
        for (GstElement *element : elements)
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        if (bin)
            gst_object_unref(gst_object_ref_sink(bin));
        throw EMCIDeviceError(
            QStringLiteral("无法打开录音设备 \"%1\": 多媒体系统缺少所需组件").arg(QString::fromUtf8(sourceName)));
    }
    // A test source must run in real time, as a microphone does.
    if (sourceName == "audiotestsrc")
        g_object_set(source, "is-live", TRUE, nullptr);
    // The caps fix the samples to the file's own format (U8 for 8 bits, S16LE for 16, plus its
    // channel count and rate), so the bytes written match the header.
    GstCaps *caps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, m_wave->bitsPerSample == 8 ? "U8" : "S16LE",
                            "layout", G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, int(m_wave->channels),
                            "rate", G_TYPE_INT, int(m_wave->sampleRate), nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Unbuffered: the file holds what has been recorded so far, which is the recording's position.
    g_object_set(sink, "location", QFile::encodeName(m_openedFile).constData(), "append", TRUE, "buffer-mode",
                 FileSinkUnbuffered, nullptr);
    // The bin takes the floating reference of each element, so releasing the pipeline frees them
    // all.
    gst_bin_add_many(GST_BIN(bin), source, convert, resample, filter, sink, nullptr);
    // A failed link is not thrown at once: the pipeline is adopted first, so the single release
    // below frees every element.
    const bool linked = gst_element_link_many(source, convert, resample, filter, sink, nullptr);

    adoptPipeline(bin, true);

    QString why;
    if (!linked) {
        why = QStringLiteral("the sound input cannot deliver this format");
    } else {
        // The source must reach PLAYING within RecordStartWait; an ASYNC answer after that wait
        // counts as a timeout.
        const GstStateChangeReturn result = gstreamer::changeState(bin, GST_STATE_PLAYING, RecordStartWait);
        if (result == GST_STATE_CHANGE_ASYNC)
            why = QStringLiteral("timed out");
        else if (result == GST_STATE_CHANGE_FAILURE)
            why = m_pipeline->core.takeError(QStringLiteral("the device cannot be opened"));
    }
    if (!why.isEmpty()) {
        releasePipeline();
        throw EMCIDeviceError(QStringLiteral("无法打开录音设备 \"%1\" (%2)").arg(QString::fromUtf8(sourceName), why));
    }
    m_mode = mpRecording;
}

void TMediaPlayer::endRecording()
{
    // Called only during a recording, when a recording pipeline always exists.
    Pipeline *pipeline = m_pipeline.get();
    QString failure;
    // The source ends its stream; once the end has passed the file sink, every buffer is written.
    gst_element_send_event(pipeline->core.element(), gst_event_new_eos());
    // The wait reads the messages that drainBus leaves alone during a recording; either an EOS or
    // an error ends it.
    GstMessage *message = pipeline->core.waitTake(EndMessages, RecordEndWait);
    if (!message)
        failure = QStringLiteral("the recording did not end in time");
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        failure = gstreamer::errorText(message, UnknownError);
    if (message)
        gst_message_unref(message);
    // The pipeline is released in every case, before any exception below is thrown.
    releasePipeline();

    m_mode = mpStopped;
    // The sound's size is what the file holds past the header; the header itself is not rewritten
    // until save.
    m_wave->dataSize = qMax<qint64>(0, QFileInfo(m_openedFile).size() - m_wave->dataOffset);
    // m_atEnd makes position report the recorded length and makes the next play start from the
    // beginning.
    m_atEnd = true;
    if (!failure.isEmpty())
        throw EMCIDeviceError(QStringLiteral("录音未能完整结束 (%1)").arg(failure));
}

void TMediaPlayer::play()
{
    checkOpen();
    m_error.clear();
    // Each play gets a new id before any check, so even a refused play turns the ends of earlier
    // plays into superseded ones.
    const quint64 id = ++m_lastPlay;
    if (m_mode == mpRecording) {
        refuse(QStringLiteral("设备正在录音"));
        // A refusal is reported through a queued OnNotify rather than thrown.
        postNotify(id, nvFailure);
        return;
    }
    // A play still running ends here; this one goes on from where it stands.
    endPendingPlay(nvSuperseded);
    if (!m_pipeline) {
        // A pipeline is built only when there is something to play; an empty wave file has a
        // length of 0.
        if (length() <= 0) {
            // Nothing to play: the command ends at once.
            m_atEnd = true;
            postNotify(id, nvSuccessful);
            return;
        }
        try {
            buildPlayback();
        } catch (const Exception &e) {
            refuse(e.message());
            postNotify(id, nvFailure);
            return;
        }
    }
    GstElement *element = m_pipeline->core.element();
    if (m_atEnd) {
        // A flushing seek to 0 makes a play that comes after an end start from the beginning.
        gst_element_seek_simple(element, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                0);
        m_atEnd = false;
        m_position = 0;
    }
    // Only an outright failure counts; an ASYNC answer is accepted and the play carries on in the
    // background.
    if (gst_element_set_state(element, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        refuse(m_pipeline->core.takeError(QStringLiteral("the device refused to play")));
        releasePipeline();
        m_mode = mpStopped;
        postNotify(id, nvFailure);
        return;
    }
    m_mode = mpPlaying;
    // This play now waits for drainBus or a later command to report its end.
    m_pendingPlay = id;
}

void TMediaPlayer::stop()
{
    checkOpen();
    m_error.clear();
    if (m_mode == mpRecording) {
        endRecording();
        return;
    }
    if (m_mode != mpPlaying)
        return;
    // The position is read before pausing and kept for the times when no pipeline can be queried.
    m_position = queryPosition();
    if (m_pipeline)
        gst_element_set_state(m_pipeline->core.element(), GST_STATE_PAUSED);
    m_mode = mpStopped;
    endPendingPlay(nvAborted);
}

void TMediaPlayer::save()
{
    checkOpen();
    m_error.clear();
    // A running recording is ended first, which may throw before anything is saved.
    if (m_mode == mpRecording)
        endRecording();
    if (m_device != Device::WaveAudio)
        throw EMCIDeviceError(QStringLiteral("此设备不能保存"));

    QFile file(m_openedFile);
    const qint64 offset = m_wave->dataOffset;
    QString openFailure;
    bool ok = regularfile::open(file, QIODevice::ReadWrite, &openFailure);
    const qint64 size = ok ? file.size() : 0;
    const qint64 limit = std::numeric_limits<quint32>::max();
    QByteArray riffSize(4, '\0'), dataSize(4, '\0');
    // Sizes are capped at 4294967295, the largest value a 32-bit field holds. For a 10044-byte
    // file with a 44-byte header, the RIFF size is 10036 and the data size 10000.
    qToLittleEndian<quint32>(quint32(qMin(size - 8, limit)), riffSize.data());
    qToLittleEndian<quint32>(quint32(qMin(size - offset, limit)), dataSize.data());
    // Only the two size fields change; the sound bytes stay as they were recorded.
    ok = ok && file.seek(4) && file.write(riffSize) == 4 && file.seek(offset - 4) && file.write(dataSize) == 4 &&
         file.flush();
    const QString why = openFailure.isEmpty() ? file.errorString() : openFailure;
    file.close();
    if (!ok)
        throw EMCIDeviceError(QStringLiteral("无法保存文件 \"%1\" (%2)").arg(shown(m_openedFile), why));
    m_wave->dataSize = qMax<qint64>(0, size - offset);

    // Saving under another name writes a copy there.
    if (!FileName.isEmpty() && QFileInfo(FileName).absoluteFilePath() != QFileInfo(m_openedFile).absoluteFilePath()) {
        // An existing file of that name is removed first, because QFile::copy does not overwrite.
        QFile::remove(FileName);
        if (!QFile::copy(m_openedFile, FileName))
            throw EMCIDeviceError(QStringLiteral("无法保存文件 \"%1\"").arg(shown(FileName)));
    }
}

// A closed player reports mpNotReady, whatever m_mode holds.
TMediaPlayer::TMPModes TMediaPlayer::mode() const { return isOpen() ? m_mode : mpNotReady; }

qint64 TMediaPlayer::queryPosition() const
{
    if (m_mode == mpRecording)
        return m_wave->milliseconds(qMax<qint64>(0, QFileInfo(m_openedFile).size() - m_wave->dataOffset));
    gint64 value = -1;
    if (m_pipeline && gst_element_query_position(m_pipeline->core.element(), GST_FORMAT_TIME, &value) && value >= 0)
        return value / GST_MSECOND;
    // When the pipeline cannot be asked, the last stored position is returned instead.
    return m_position;
}

qint64 TMediaPlayer::position() const
{
    checkOpen();
    // After an end, the position is the full length.
    if (m_atEnd)
        return length();
    const qint64 value = queryPosition();
    const qint64 total = m_mode == mpRecording ? value : length();
    // The result is clamped into 0..length; during a recording the upper bound is the value
    // itself, so only negative values are cut.
    return qBound<qint64>(0, value, qMax<qint64>(total, 0));
}

qint64 TMediaPlayer::length() const
{
    checkOpen();
    // During a recording the length grows with the file and equals the position.
    if (m_mode == mpRecording)
        return queryPosition();
    // A wave file's length comes from its data size and byte rate rather than from the pipeline,
    // so it is known even without one.
    if (m_wave)
        return m_wave->milliseconds(m_wave->dataSize);
    // Another medium's duration is queried until a query succeeds and is then cached; until then
    // the length reads 0.
    if (m_length < 0 && m_pipeline) {
        gint64 value = -1;
        if (gst_element_query_duration(m_pipeline->core.element(), GST_FORMAT_TIME, &value) && value >= 0)
            m_length = value / GST_MSECOND;
    }
    return qMax<qint64>(m_length, 0);
}

void TMediaPlayer::drainBus(quint64 generation)
{
    // A recording's messages are left for the end of the recording, which reads them.
    if (!m_pipeline || generation != m_generation || m_pipeline->recording)
        return;
    // Each call handles one message, because each stored message queued its own call.
    GstMessage *message = m_pipeline->core.take(EndMessages);
    if (!message)
        return;
    const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    const QString why = ended ? QString() : gstreamer::errorText(message, UnknownError);
    gst_message_unref(message);

    if (ended) {
        // The medium played to its end: the device stops there, and the next play starts again.
        gst_element_set_state(m_pipeline->core.element(), GST_STATE_PAUSED);
        m_atEnd = true;
    } else {
        refuse(why);
        m_position = queryPosition();
        // After an error the pipeline is released, and the next play builds a new one.
        releasePipeline();
    }
    m_mode = mpStopped;
    // The pending id is cleared before the emit, so a play that a receiver starts is not ended by
    // this message.
    const quint64 id = std::exchange(m_pendingPlay, 0);
    // The receiver may close or reopen the player; nothing here runs after it.
    if (id)
        emit OnNotify(ended ? nvSuccessful : nvFailure);
}
