/*
 * Parses a 44-byte wave header at fixed offsets and checks it against the recorder's format.
 * read() fills a Header with the raw fields without judging them. isMemo() then checks, in order,
 * the chunk ids, the format fields, the sizes and the parity of the data size, and reports the
 * first group that fails.
 */
#include "support/wavcheck.h"

#include <QFile>
#include <QtEndian>

namespace wavcheck {

bool read(const QString &path, Header &header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Shorter files are rejected, so every fixed-offset read below stays inside the bytes.
    if (bytes.size() < 44)
        return false;
    const char *at = bytes.constData();
    // All header numbers are read as little-endian, the byte order of wave files.
    const auto u16 = [at](int offset) { return qFromLittleEndian<quint16>(at + offset); };
    const auto u32 = [at](int offset) { return qFromLittleEndian<quint32>(at + offset); };
    header.riff = bytes.mid(0, 4);
    header.riffSize = u32(4);
    header.wave = bytes.mid(8, 4);
    header.fmt = bytes.mid(12, 4);
    header.fmtSize = u32(16);
    header.audioFormat = u16(20);
    header.channels = u16(22);
    header.sampleRate = u32(24);
    header.byteRate = u32(28);
    header.blockAlign = u16(32);
    header.bitsPerSample = u16(34);
    header.data = bytes.mid(36, 4);
    header.dataSize = u32(40);
    header.fileSize = bytes.size();
    // Everything after byte 44 is taken as sound, whatever dataSize says; isMemo compares the two.
    header.sound = bytes.mid(44);
    return true;
}

bool isMemo(const Header &h, QString *why)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (h.riff != "RIFF" || h.wave != "WAVE" || h.fmt != "fmt " || h.data != "data")
        return fail(QStringLiteral("chunk ids %1 %2 %3 %4").arg(h.riff, h.wave, h.fmt, h.data));
    // Byte rate and alignment follow from the rest: 11025 samples x 1 channel x 2 bytes gives
    // 22050 bytes per second, and each block is 1 x 2 = 2 bytes.
    if (h.fmtSize != 16 || h.audioFormat != 1 || h.channels != 1 || h.sampleRate != 11025 || h.byteRate != 22050 ||
        h.blockAlign != 2 || h.bitsPerSample != 16)
        return fail(QStringLiteral("format %1/%2 ch %3 rate %4 byte rate %5 align %6 bits %7")
                        .arg(h.fmtSize)
                        .arg(h.audioFormat)
                        .arg(h.channels)
                        .arg(h.sampleRate)
                        .arg(h.byteRate)
                        .arg(h.blockAlign)
                        .arg(h.bitsPerSample));
    // The RIFF size counts everything after its first 8 bytes, and the data size everything after
    // the header; e.g. a 1044-byte file needs 1036 and 1000.
    if (qint64(h.riffSize) != h.fileSize - 8 || qint64(h.dataSize) != h.fileSize - 44)
        return fail(QStringLiteral("sizes riff %1 data %2 for a file of %3 bytes")
                        .arg(h.riffSize)
                        .arg(h.dataSize)
                        .arg(h.fileSize));
    // Each 16-bit sample takes two bytes, so an odd count would leave half a sample.
    if (h.dataSize % 2 != 0)
        return fail(QStringLiteral("odd data size %1").arg(h.dataSize));
    return true;
}

} // namespace wavcheck
