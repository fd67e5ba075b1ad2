#pragma once
// Reads the 44-byte header of a PCM wave file as the recorder writes it, field by field, so tests can
// check a memo without trusting the code that wrote it.
#include <QByteArray>
#include <QString>

namespace wavcheck {

struct Header {
    QByteArray riff, wave, fmt, data; // the chunk ids
    quint32 riffSize = 0;
    quint32 fmtSize = 0;
    quint16 audioFormat = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint32 dataSize = 0;
    qint64 fileSize = 0;
    QByteArray sound; // the bytes after the header
};

// False when the file cannot be read or is shorter than 44 bytes.
bool read(const QString &path, Header &header);

// Whether the header is that of a 16-bit mono PCM memo at 11025 Hz whose sizes match the file.
// On false, `why` says what differs.
bool isMemo(const Header &header, QString *why = nullptr);

} // namespace wavcheck
