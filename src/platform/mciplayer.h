#pragma once
// A multimedia player that opens one file at a time with the device its extension chooses: ".wav"
// files go to the wave-audio device, which can also record into the file; every other file plays
// only. Built on GStreamer (initialised on first use). Every command and every notification runs on
// the thread that owns the player (the user-interface thread); GStreamer's threads only queue calls.
#include <QObject>
#include <QString>
#include <memory>

typedef struct _GstElement GstElement;

class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    enum TMPModes { mpNotReady = 0, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
    Q_ENUM(TMPModes)
    // How a play command ended. nvSuccessful (the medium played to its end) and nvFailure (the
    // playback failed) end the player's current play command. nvSuperseded (a later open or play)
    // and nvAborted (stop or close) tell of a command that a later one cut short; such a
    // notification may arrive after newer commands and says nothing about them. A command's own end
    // that is delivered only after a newer play command was given arrives as nvSuperseded.
    enum TMPNotifyValues { nvSuccessful = 0, nvSuperseded, nvAborted, nvFailure };
    Q_ENUM(TMPNotifyValues)

    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    // The file that open uses, and that save writes.
    QString FileName;

    // Closes the player if it is open, then opens FileName with the device its extension chooses and
    // waits (bounded) until the file is ready to play. Throws EMCIDeviceError with the reason.
    void open();
    // Closes the device; an unsaved recording is dropped. Does nothing on a player that is not open.
    void close();

    // Records from the sound input into the open wave file, replacing its sound from the data start,
    // in the format its header gives (PCM, 8 or 16 bits), until stopped. Throws EMCIDeviceError when
    // the recording cannot start (a play-only device, no sound input, the file cannot be written).
    void record();
    // Plays from the current position (from the start when the end was reached) and returns at once;
    // OnNotify is raised once when this play command ends, however it ends. A command the device
    // refuses ends with nvFailure.
    void play();
    // Stops playing (the position stays) or ends a recording: end-of-stream is sent and awaited
    // (bounded) so the file is complete; a recording that cannot be ended throws EMCIDeviceError.
    void stop();
    // Writes the recorded sound to FileName: the sizes of the wave header are set from the data
    // recorded. Throws EMCIDeviceError when the file cannot be written.
    void save();

    TMPModes mode() const; // mpNotReady when not open
    bool isOpen() const { return m_device != Device::None; }
    bool canRecord() const { return m_device == Device::WaveAudio; }
    // Milliseconds.
    qint64 position() const;
    qint64 length() const;

    // The text of the last command the device refused, empty when it accepted it.
    QString errorMessage() const { return m_error; }

signals:
    void OnNotify(TMediaPlayer::TMPNotifyValues value);

private:
    enum class Device { None, WaveAudio, Media };
    struct Pipeline;
    struct Wave;

    void checkOpen() const;
    void buildPlayback();
    // Takes a built pipeline and routes its bus messages to this player's thread.
    void adoptPipeline(GstElement *element, bool recording);
    void releasePipeline();
    void endRecording();
    void refuse(const QString &message);
    // Ends the pending play command, if any, with a queued notification.
    void endPendingPlay(TMPNotifyValues value);
    void postNotify(quint64 playId, TMPNotifyValues value);
    void drainBus(quint64 generation);
    qint64 queryPosition() const;

    Device m_device = Device::None;
    QString m_openedFile;
    std::unique_ptr<Wave> m_wave;
    std::unique_ptr<Pipeline> m_pipeline;
    quint64 m_generation = 0; // of the pipeline; bus calls of a released one are dropped
    TMPModes m_mode = mpNotReady;
    mutable qint64 m_length = -1; // unknown until read
    qint64 m_position = 0;
    bool m_atEnd = false;
    quint64 m_lastPlay = 0;    // the id of the newest play command
    quint64 m_pendingPlay = 0; // the play command whose notification is still to come (0: none)
    QString m_error;
};
