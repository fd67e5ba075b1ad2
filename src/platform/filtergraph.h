#pragma once
// The filter graph that plays one media file at a time, and the position bar that follows it.
// A graph is a GStreamer playbin, built anew each time the graph is activated; its picture goes to a
// linked video window (videowidget.h), its sound to the desktop's audio output.
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QSlider>
#include <memory>

class QTimer;

// The graph's video interface: the medium's native picture size, each dimension read on its own.
// A medium without a picture fails both reads.
class TBasicVideo {
public:
    bool videoWidth(int &width) const;
    bool videoHeight(int &height) const;

private:
    friend class TFilterGraph;
    QSize m_size; // invalid: the medium has no picture, or its size is not known
};

class TFilterGraph : public QObject {
    Q_OBJECT
public:
    // The graph's state as state() reports it.
    enum State { NotActive = 0, Stopped = 1, Paused = 2, Playing = 3 };
    Q_ENUM(State)

    explicit TFilterGraph(QObject *parent = nullptr);
    ~TFilterGraph() override;

    // Activating builds an empty graph (GStreamer is initialised on the first activation); releasing
    // it frees the graph with the file it holds. Every other command acts only on an active graph.
    bool active() const { return m_pipeline != nullptr; }
    void setActive(bool active);

    // Stops the graph and removes the file rendered into it; the graph stays active.
    void clear();
    // Loads a file and prepares its playback, waiting (bounded) until the graph can play it; the graph
    // is then stopped at the file's start. A missing, unreadable or unplayable file throws
    // EDirectShowException.
    void renderFile(const QString &fileName);

    // Runs the graph or resumes it from pause. False when the graph is not active; true when the
    // command was accepted, also while the graph is still on its way to running. A refused command
    // throws EDirectShowException.
    bool play();
    // Pause and stop keep the position; both end the position bar's ticks. False when not active or
    // refused.
    bool pause();
    bool stop();
    // NotActive, Stopped, Paused or Playing: the last command given to an active graph. At the end of
    // the medium a playing graph stays Playing.
    State state() const;

    // Hands out the video interface; refused (false) when the graph is not active or its streams are
    // not known yet (no file, or a state change still on its way).
    bool queryBasicVideo(TBasicVideo &video) const;

    // The medium's duration and the current position in milliseconds; false when unreadable.
    bool duration(qint64 &milliseconds) const;
    bool position(qint64 &milliseconds) const;
    // Sets the current position; the stop position stays at the medium's end.
    bool seekTo(qint64 milliseconds);

signals:
    // Linked components learn of activation, release, play, pause and stop.
    void stateChanged(TFilterGraph::State state);
    // A new picture of the medium, delivered on the graph's (the user-interface) thread.
    void frameReady(const QImage &frame);
    // The picture is gone (the graph was cleared or released).
    void pictureCleared();
    // The medium has played to its end; the graph stays in its playing state.
    void endOfMedium();
    // An error while playing (not while rendering or commanding, which throw).
    void errorOccurred(const QString &message);

private:
    struct Pipeline;

    void setState(State state);
    void releasePipeline();
    void drainBus();
    void deliverFrame(quint64 generation);

    std::unique_ptr<Pipeline> m_pipeline;
    quint64 m_generation = 0;
    State m_state = NotActive;
};

// The position bar linked to a graph: while the graph plays it ticks every timerInterval()
// milliseconds, sets Min 0, Max = duration div interval, Position = position div interval and raises
// timer(position, duration). A tick does nothing while the user holds the left button on the bar, or
// when the duration or position cannot be read. Releasing a dragged thumb seeks to its time.
class TDSTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TDSTrackBar(QWidget *parent = nullptr);

    void setFilterGraph(TFilterGraph *graph);
    TFilterGraph *filterGraph() const { return m_graph; }
    int timerInterval() const;
    void setTimerInterval(int milliseconds);
    // Whether the bar is ticking (the graph plays).
    bool ticking() const;

    // Sets the graph's current position to the start of the medium.
    void seekToStart();

signals:
    void timer(qint64 currentPos, qint64 stopPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void tick();
    void graphStateChanged(TFilterGraph::State state);
    void seekToValue(int value);

    QPointer<TFilterGraph> m_graph;
    QTimer *m_timer;
    bool m_held = false;
    bool m_seekOnRelease = false;
};
