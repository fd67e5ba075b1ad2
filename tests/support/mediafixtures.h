#pragma once
// Media files generated at test time with GStreamer pipelines: no binaries in the sources. Each
// function writes its file into the given folder (once; a second call returns the same path) and
// fails the test program when the file cannot be made.
#include <QString>

namespace mediafixtures {

// A WAV sound of 300 ms (44100 Hz mono).
QString shortWav(const QString &folder);
// A WAV sound of 2050 ms.
QString twoSecondWav(const QString &folder);
// An Ogg Theora video of the given picture size and 1 s, with a Vorbis sound track when asked.
QString oggVideo(const QString &folder, int width, int height, bool withSound = false);
// A file that no decoder accepts.
QString notMedia(const QString &folder);
// A path in the folder where no file lies.
QString missingFile(const QString &folder);

// A named pipe (FIFO) in the folder; nobody writes into it.
QString fifo(const QString &folder, const QString &name);
// A symbolic link in the folder pointing at the target.
QString symlink(const QString &folder, const QString &name, const QString &target);

// The rows of a table of what may be played, with the columns "file" (QString) and "plays" (bool):
// FIFOs named as sounds, a folder and a link to /dev/zero do not play; a link to the sound and the
// sound itself do. The FIFOs and links are made in the folder.
void addRegularFileRows(const QString &folder, const QString &sound);

// Guards a call that must not open a FIFO: if something is still blocked in opening it after the given
// time, the guard opens the other end (and so on, until it is dismissed): a reader is freed with an
// empty stream, a writer's bytes are read and dropped. fired() tells whether that was needed.
// Dismissed by its destructor; a path that is no FIFO is not guarded.
class FifoGuard {
public:
    FifoGuard(const QString &fifo, int milliseconds);
    ~FifoGuard();
    bool fired() const;

private:
    struct State;
    State *m_state;
};

// Starts GStreamer's leak tracer for elements and buses in this process. Must run before GStreamer is
// first initialised (so first in initTestCase); later it changes nothing.
void traceLiveObjects();
// How many elements (pipelines included) and buses whose type is or derives from the named one are
// alive now; -1 when the tracer does not run.
int liveObjects(const char *typeName);
// The file descriptors this process holds open.
int openDescriptors();

// Whether GStreamer has been initialised in this process (the fixtures initialise it too).
bool gstreamerInitialised();

// Runs a gst-launch style pipeline to its end (bounded wait); false with the reason on failure.
bool runPipeline(const QString &description, QString *error = nullptr);

} // namespace mediafixtures
