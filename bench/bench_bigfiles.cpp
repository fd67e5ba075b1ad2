// Start-up with one big or damaged note: the time from loading to the first save, error box included.
#include "support/testprogram.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void loadOneNote(benchmark::State &state, const QByteArray &bytes)
{
    TestProgram program;
    program.writeBytes("note/1.txt", bytes);
    for (auto _ : state) {
        program.start();
        // Runs pending events once before the save, so work queued during start-up, such as a
        // shown box, falls inside the timed part.
        QCoreApplication::processEvents();
        // The save is timed only when note 1 counts as used and slot 1 is not reserved; otherwise
        // the iteration times start-up alone.
        if (FormMain->NoteUsed[1] && !FormMain->slotReserved(1))
            FormMain->SaveAllNotes();
        // Stopping the program and writing the file again run with timing paused, so every
        // iteration starts from the same bytes, even if the save rewrote the file.
        state.PauseTiming();
        program.stop();
        program.writeBytes("note/1.txt", bytes);
        state.ResumeTiming();
    }
}

QByteArray noteWithText(const QByteArray &text)
{
    // Puts the text after the usual note lines, each line ended by CR LF, so the large text forms
    // the last part of the note.
    return TestProgram::noteLines().join(QStringLiteral("\r\n")).toLatin1() + "\r\n" + text;
}

void BM_LoadNoteOneLine3MB(benchmark::State &state) { loadOneNote(state, noteWithText(QByteArray(3000000, 'x'))); }
BENCHMARK(BM_LoadNoteOneLine3MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadNoteWords3MB(benchmark::State &state)
{
    loadOneNote(state, noteWithText(QByteArray("word ").repeated(600000)));
}
BENCHMARK(BM_LoadNoteWords3MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file holds no note lines at all, only 1 << 20 = 1048576 zero bytes.
void BM_LoadNoteZeroFilled1MB(benchmark::State &state) { loadOneNote(state, QByteArray(1 << 20, '\0')); }
BENCHMARK(BM_LoadNoteZeroFilled1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadNoteGarbageLine1MB(benchmark::State &state)
{
    QByteArray garbage(1 << 20, 'g');
    // Every seventh byte becomes a capital letter picked by its index; for example, i = 7 gives
    // 'A' + 7 = 'H' and i = 28 gives 'A' + 2 = 'C'.
    for (int i = 0; i < garbage.size(); i += 7)
        garbage[i] = char('A' + i % 26);
    // The garbage takes the place of the first note line only; mid(1) keeps every note line after
    // it.
    loadOneNote(state, garbage + "\r\n" + TestProgram::noteLines().mid(1).join(QStringLiteral("\r\n")).toLatin1());
}
BENCHMARK(BM_LoadNoteGarbageLine1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
