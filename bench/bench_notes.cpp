// Speed of the note files and of the main timer's tick with 100 notes of about 2 KB each.
#include "support/testprogram.h"

#include "platform/application.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The lines of note n differ from note to note: the base lines are built from 10 + n and 20 + n,
// index 21 gets a text carrying n, and 40 text lines are appended. Index 21 needs the base list to
// have at least 22 entries.
QStringList bigNoteLines(int n)
{
    QStringList lines = TestProgram::noteLines(10 + n, 20 + n);
    lines[21] = QStringLiteral("便条 %1").arg(n);
    // About 2 KB of text: 40 lines of mixed Chinese and ASCII.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("第%1行: the quick brown fox 跳过懒狗 %2").arg(i).arg(n);
    return lines;
}

void writeHundredNotes(TestProgram &program)
{
    // Writes note/1.txt through note/100.txt, each with its own number in its text.
    for (int n = 1; n <= 100; ++n)
        program.writeFile(QStringLiteral("note/%1.txt").arg(n), bigNoteLines(n));
}

void BM_LoadAllNotes(benchmark::State &state)
{
    TestProgram program;
    writeHundredNotes(program);
    for (auto _ : state) {
        program.start();
        // Only start-up is timed; stopping runs with timing paused so the next start begins from a
        // stopped program.
        state.PauseTiming();
        program.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllNotes)->Unit(benchmark::kMillisecond);

void BM_SaveAllNotes(benchmark::State &state)
{
    TestProgram program;
    writeHundredNotes(program);
    // Started once; every iteration saves the notes of the same running program, with files that
    // already match after the first pass.
    program.start();
    for (auto _ : state)
        FormMain->SaveAllNotes();
}
BENCHMARK(BM_SaveAllNotes)->Unit(benchmark::kMillisecond);

// Note files last written an hour ago, as at a usual start-up: the minute's save finds nothing changed.
void writeHundredSettledNotes(TestProgram &program)
{
    writeHundredNotes(program);
    // Sets both the access and the modification time to one hour before now, with zero
    // nanoseconds, for every note file.
    const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (int n = 1; n <= 100; ++n)
        utimensat(AT_FDCWD, QFile::encodeName(program.path(QStringLiteral("note/%1.txt").arg(n))).constData(), hourAgo,
                  0);
}

void BM_SaveAllNotesNothingChanged(benchmark::State &state)
{
    TestProgram program;
    writeHundredSettledNotes(program);
    program.start();
    for (auto _ : state)
        FormMain->SaveAllNotes();
}
BENCHMARK(BM_SaveAllNotesNothingChanged)->Unit(benchmark::kMillisecond);

// The minute's save as the tick runs it: every note and settings.ini, nothing changed.
void BM_MinuteSaveNothingChanged(benchmark::State &state)
{
    TestProgram program;
    writeHundredSettledNotes(program);
    program.start();
    // Writes settings.ini once before timing, so the loop times repeated minute saves rather than
    // the first write of settings.
    FormMain->SaveSettings();
    for (auto _ : state)
        FormMain->saveNotesAndSettings();
}
BENCHMARK(BM_MinuteSaveNothingChanged)->Unit(benchmark::kMillisecond);

void BM_SaveAllNotesOneChanged(benchmark::State &state)
{
    TestProgram program;
    writeHundredSettledNotes(program);
    program.start();
    // The text edit of note 50; only this one note is changed in each iteration.
    QTextEdit *memo = FormMain->Notes[50]->NoteMemo;
    int edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration sets a new text ("edit 1", "edit 2", ...), so the note always differs
        // from its saved file; the edit itself is left out of the time.
        memo->setPlainText(QStringLiteral("edit %1").arg(++edits));
        state.ResumeTiming();
        FormMain->SaveAllNotes();
    }
}
BENCHMARK(BM_SaveAllNotesOneChanged)->Unit(benchmark::kMillisecond);

void BM_TickWithoutSave(benchmark::State &state)
{
    TestProgram program;
    writeHundredNotes(program);
    program.start();
    // A first tick at 10:15:00, then the clock is set 20 seconds later, so the timed ticks stay
    // within the same minute as that first tick.
    tickAt(program, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0)));
    program.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 20)));
    for (auto _ : state)
        FormMain->TimerTimer();
}
BENCHMARK(BM_TickWithoutSave)->Unit(benchmark::kMicrosecond);

void BM_AlarmScanHundredArmed(benchmark::State &state)
{
    TestProgram program;
    writeHundredNotes(program);
    program.start();
    tickAt(program, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0)));
    // Arms every one of the 100 notes with an alarm at 23:00 on the same day, later than the
    // 10:15:20 the ticks run at, so each tick scans all armed alarms.
    for (int n = 1; n <= 100; ++n) {
        TFormNote *note = FormMain->Notes[size_t(n)];
        note->AlarmOn = true;
        note->AlarmDate = EncodeDate(2024, 3, 5);
        note->AlarmTime = EncodeTime(23, 0, 0, 0);
    }
    program.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 20)));
    for (auto _ : state)
        FormMain->TimerTimer();
}
BENCHMARK(BM_AlarmScanHundredArmed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object is built, because Qt picks its platform plug-in while it
    // is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // Google Benchmark reads and removes its own command-line flags here, after the application
    // has taken its own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
