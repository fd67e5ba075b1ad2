// Writes the default alarm sound: a short two-tone cuckoo call, 16-bit mono PCM WAV at 22050 Hz.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
void put16(std::vector<unsigned char> &out, uint16_t v)
{
    // Little-endian, as WAV needs: 0x1234 is written as 0x34 then 0x12.
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<unsigned char> &out, uint32_t v)
{
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}
} // namespace

int main(int argc, char **argv)
{
    // A wrong argument count exits with 2, kept apart from the 1 of a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-cuckoo OUTPUT.wav\n");
        return 2;
    }
    const int rate = 22050;
    const double pi = 3.14159265358979323846;
    std::vector<int16_t> samples;
    // Two calls of "cu-ckoo": a higher note, then a lower one a major third below.
    const struct {
        double freq, seconds;
    } parts[] = {{659.25, 0.22}, {0, 0.08}, {523.25, 0.40}, {0, 0.35},
                 {659.25, 0.22}, {0, 0.08}, {523.25, 0.40}, {0, 0.10}};
    for (const auto &part : parts) {
        // Truncates to whole samples: 0.40 s gives about 8820 samples; parts with freq 0 are
        // silence.
        const int count = int(part.seconds * rate);
        for (int i = 0; i < count; ++i) {
            double v = 0;
            if (part.freq > 0) {
                const double t = double(i) / rate;
                // A 15 ms linear rise avoids a click at each note start; the decay falls to e^-3
                // by the note's end.
                const double attack = std::fmin(1.0, t / 0.015);
                const double decay = std::exp(-3.0 * t / part.seconds);
                v = attack * decay * (std::sin(2 * pi * part.freq * t) + 0.25 * std::sin(4 * pi * part.freq * t));
            }
            // The tone plus its 0.25 overtone peaks at 1.25 at most, so dividing by 1.25 and
            // scaling by 0.6 keeps samples within about ±19660, inside int16.
            samples.push_back(int16_t(std::lround(v * 0.6 * 32767 / 1.25)));
        }
    }
    std::vector<unsigned char> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 for WAVE, 8 fmt header, 16 fmt body, 8 data header,
    // hence 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    // Format 1 (PCM), 1 channel, then the rate, a byte rate of rate*2 (44100), block align 2 and
    // 16 bits per sample.
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, uint16_t(s));
    FILE *file = std::fopen(argv[1], "wb");
    // fclose is checked too, since buffered data may only fail to write when the file is closed.
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
