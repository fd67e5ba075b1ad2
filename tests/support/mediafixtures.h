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

// Whether GStreamer has been initialised in this process (the fixtures initialise it too).
bool gstreamerInitialised();

// Runs a gst-launch style pipeline to its end (bounded wait); false with the reason on failure.
bool runPipeline(const QString &description, QString *error = nullptr);

} // namespace mediafixtures
