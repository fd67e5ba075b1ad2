// Measures the program against the floor program on a desktop of its own (Xvfb, no window manager):
// start-up until the first and the N-th note window is mapped, memory after start-up, CPU time and
// context switches while idling over a change of minute, and the time from SIGTERM until the process
// is gone. The two programs run alternately, several times, with the same windows and text.
//
// Exits non-zero only when something could not be measured; slow figures are only reported.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock since t, with fractions; for example, 1.5 ms gives 1.5.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Options {
    // Path of the measured program; it is copied into each run's folder and not run in place.
    std::string pinlex;
    std::string floor;
    int runs = 3;
    // Length of the idle window in seconds; parse rejects anything under 1.
    int idleSeconds = 60;
    // Seconds after the start at which resident memory is read; 3.0 gives 3000 ms.
    double rssAt = 3.0;
    // Window counts to measure, each checked by parse to lie from 1 to 100.
    std::vector<int> counts{1, 100};
};

// Failures are thrown, so main's single catch reports them and returns 1.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error(what); }

// ---- Files ----

std::string makeTempDir()
{
    // mkdtemp replaces the six X's in place and creates the folder, so the returned name is the
    // real path.
    char name[] = "/tmp/pinlet-desktop-XXXXXX";
    if (!mkdtemp(name))
        fail("cannot create a temporary folder");
    return name;
}

void removeTree(const std::string &path)
{
    // Removal goes through the shell; a failure only warns, so a leftover folder does not stop the
    // measurement.
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "warning: could not remove %s\n", path.c_str());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // The stream state is checked after writing, so a failed open and a failed write both throw.
    if (!out)
        fail("cannot write " + path);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void copyExecutable(const std::string &from, const std::string &to)
{
    // Each run gets its own copy, so the note folder and settings.ini next to it start fresh every
    // time.
    writeFile(to, readFile(from));
    if (chmod(to.c_str(), 0755) != 0)
        fail("cannot make " + to + " executable");
}

// The windows: 200x180, spread over a 1024x768 screen.
struct Rect {
    int x, y, w, h;
};

// Ten windows per row, 80 px apart, rows 50 px apart; for example, i = 23 gives x = 10 + 3·80 =
// 250 and y = 20 + 2·50 = 120. The last window, i = 99, ends at 930 by 650, inside the 1024x768
// screen.
Rect noteRect(int i) { return {10 + (i % 10) * 80, 20 + (i / 10) * 50, 200, 180}; }

// The same lines go into every note file and into the floor's layout, so both programs show the
// same text.
const char *const NoteText[] = {"Buy milk and bread", "Call the dentist at 3", "Pinlet notes benchmark"};

// Builds a note file from the window's x, y, width and height, fixed field values and the text
// lines, each line ended by CR LF. After shutdown, runOnce compares each note file with this same
// output to check that it is whole.
std::string noteFile(const Rect &r)
{
    std::vector<std::string> lines = {std::to_string(r.x),
                                      std::to_string(r.y),
                                      std::to_string(r.w),
                                      std::to_string(r.h),
                                      "5944147",
                                      "13168069",
                                      "TRUE",
                                      "FALSE",
                                      "0",
                                      "0",
                                      "0",
                                      "2024",
                                      "3",
                                      "5",
                                      "FALSE",
                                      "0",
                                      "0",
                                      "0",
                                      "1899",
                                      "12",
                                      "30",
                                      "",
                                      ""};
    for (const char *line : NoteText)
        lines.push_back(line);
    std::string bytes;
    for (const auto &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// ---- Process figures from /proc ----

double rssMiB(pid_t pid)
{
    // VmRSS is given in kB and converted to MiB; for example, 51200 kB gives 50.0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        // Skips the rest of each line, so the next read gets the next key.
        in.ignore(1 << 20, '\n');
    }
    // Reached when the status file cannot be read or holds no VmRSS line.
    fail("no VmRSS for the child");
}

// CPU time (ns) and context switches of every thread, by thread id.
struct ThreadFigures {
    unsigned long long cpuNs = 0;
    unsigned long long switches = 0;
};

// One entry per thread under /proc/PID/task: the first number of schedstat as CPU time, plus the
// voluntary and nonvoluntary switches from status added together.
std::map<int, ThreadFigures> threadFigures(pid_t pid)
{
    std::map<int, ThreadFigures> figures;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(taskDir.c_str());
    if (!dir)
        fail("cannot read " + taskDir);
    while (dirent *entry = readdir(dir)) {
        // Skips "." and "..".
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = taskDir + "/" + entry->d_name;
        ThreadFigures f;
        std::ifstream sched(base + "/schedstat");
        if (!(sched >> f.cpuNs))
            continue; // the thread has just gone
        std::ifstream status(base + "/status");
        std::string key;
        while (status >> key) {
            unsigned long long value = 0;
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                f.switches += value;
            }
            status.ignore(1 << 20, '\n');
        }
        // Keyed by the thread id parsed from the folder name.
        figures[std::atoi(entry->d_name)] = f;
    }
    closedir(dir);
    return figures;
}

// What the threads did between two snapshots; a thread that started in between counts from zero.
ThreadFigures difference(const std::map<int, ThreadFigures> &before, const std::map<int, ThreadFigures> &after)
{
    // Only threads present in the later snapshot are summed, so a thread that ended in between
    // adds nothing.
    ThreadFigures d;
    for (const auto &[tid, f] : after) {
        const auto it = before.find(tid);
        // For example, a thread at 5,000,000 ns before and 8,000,000 ns after adds 3,000,000 ns.
        d.cpuNs += f.cpuNs - (it == before.end() ? 0 : it->second.cpuNs);
        d.switches += f.switches - (it == before.end() ? 0 : it->second.switches);
    }
    return d;
}

// Identity of a file's current contents: a replaced or rewritten file changes one of them.
struct FileStamp {
    ino_t inode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp &o) const { return inode == o.inode && mtimeNs == o.mtimeNs; }
};

FileStamp stamp(const std::string &path)
{
    struct stat st {};
    // A missing file gives inode 0 and mtime 0; the saved check relies on inode 0 meaning that no
    // file exists.
    if (stat(path.c_str(), &st) != 0)
        return {};
    // Modification time in nanoseconds: seconds times 10^9 plus the nanosecond part.
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// ---- The X server ----

class Display {
public:
    // Starts Xvfb, learns its display number, connects, asks for map notifications on the root
    // window and interns _NET_WM_PID. The objects built here stay alive for every run.
    Display()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // The server's output is sent to /dev/null so it does not mix with the report.
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // With -displayfd, Xvfb picks a free display and writes its number, ended by a
            // newline, to that descriptor; -nolisten tcp keeps it local.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            // Reached only when exec failed; the parent then reads nothing and fails.
            _exit(127);
        }
        // The parent closes its copy of the write end, so a read sees end of file if Xvfb exits
        // without writing.
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        // Reads one byte at a time until a newline, end of file, an error or 10 s without data;
        // for example, "99\n" gives "99" and the name ":99".
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            fail("Xvfb did not start (is it installed?)");
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to Xvfb");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Without a window manager, top-level windows are children of the root, so
        // SubstructureNotify on the root reports each one as it is mapped.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char *atom = "_NET_WM_PID";
        auto *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(atom)), atom), nullptr);
        if (!reply)
            fail("cannot intern _NET_WM_PID");
        m_pidAtom = reply->atom;
        free(reply);
        // Flushes so the event mask reaches the server before any program has windows to map.
        xcb_flush(m_connection);
    }

    // Disconnects first, then ends Xvfb and reaps it.
    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

    const std::string &name() const { return m_name; }

    // Waits until `until` for map notifications; returns the windows of `pid` with the given size
    // that were mapped, each with the time it was seen.
    void pump(Clock::time_point until, pid_t pid, int w, int h, std::set<uint32_t> &seen,
              std::vector<Clock::time_point> &times)
    {
        // Alternates between draining queued events and waiting on the connection's descriptor
        // until the deadline; it returns only once the deadline has passed.
        const int fd = xcb_get_file_descriptor(m_connection);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point at = Clock::now();
                // The high bit marks events sent with SendEvent; it is masked off so those count
                // as well.
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    // Each window is counted once, at the moment its first matching map event is
                    // taken from the queue; windows of other processes or of other sizes are
                    // ignored.
                    if (!seen.count(map->window) && windowMatches(map->window, pid, w, h)) {
                        seen.insert(map->window);
                        times.push_back(at);
                    }
                }
                free(event);
            }
            if (xcb_connection_has_error(m_connection))
                fail("lost the connection to Xvfb");
            // Remaining time truncated to whole milliseconds; at 0 or less pump returns.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return;
            pollfd p{fd, POLLIN, 0};
            // Wakes on new data or at the deadline; the loop then drains any events that arrived.
            poll(&p, 1, int(left));
        }
    }

private:
    // Two round trips to the server; the window matches only when _NET_WM_PID is one 32-bit value
    // equal to pid and its size is exactly w by h.
    bool windowMatches(uint32_t window, pid_t pid, int w, int h)
    {
        auto *prop = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        auto *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        bool ok = prop && geometry && xcb_get_property_value_length(prop) == 4 &&
                  *static_cast<uint32_t *>(xcb_get_property_value(prop)) == uint32_t(pid) && geometry->width == w &&
                  geometry->height == h;
        free(prop);
        free(geometry);
        return ok;
    }

    // Stays -1 if no fork happened; the destructor signals only a positive pid.
    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

// ---- One run ----

struct RunFigures {
    // Times are in ms from the start or from SIGTERM, rss is in MiB, and switches is the count
    // during the idle window.
    double firstMs = 0, lastMs = 0, rss = 0, idleCpuMs = 0, switches = 0, termMs = 0;
    // Whether the wall-clock minute changed during the idle window.
    bool minuteChanged = false;
    // Number of note files whose inode or mtime changed during the idle window.
    int filesWrittenIdle = 0;
    // Starts true, so runs of the floor program count as saved.
    bool saved = true;
};

// Steps run in a fixed order: prepare the folder, start the child, wait for count windows, sample
// memory, settle, measure the idle window, send SIGTERM, check the files, then remove the folder.
// Any failure throws, and the whole measurement stops.
RunFigures runOnce(Display &display, const Options &options, bool pinlex, int count)
{
    const std::string dir = makeTempDir();
    const std::string runtime = dir + "/runtime";
    // Private runtime folder, given to the child as XDG_RUNTIME_DIR.
    mkdir(runtime.c_str(), 0700);
    std::vector<std::string> argv;
    std::vector<std::string> notePaths;
    if (pinlex) {
        const std::string app = dir + "/app";
        mkdir(app.c_str(), 0755);
        mkdir((app + "/note").c_str(), 0755);
        copyExecutable(options.pinlex, app + "/pinlex");
        for (int i = 0; i < count; ++i) {
            notePaths.push_back(app + "/note/" + std::to_string(i + 1) + ".txt");
            writeFile(notePaths.back(), noteFile(noteRect(i)));
        }
        argv = {app + "/pinlex"};
    } else {
        // Layout for the floor program: one "x y width height" line per window, a "--" line, then
        // the text.
        std::string layout;
        for (int i = 0; i < count; ++i) {
            const Rect r = noteRect(i);
            layout += std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                      std::to_string(r.h) + "\n";
        }
        layout += "--\n";
        for (const char *line : NoteText)
            layout += std::string(line) + "\n";
        writeFile(dir + "/layout", layout);
        argv = {options.floor, dir + "/layout"};
    }

    // Taken before fork, so forking and exec count as part of start-up.
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The child gets its own display, runtime folder and config folder under the run's folder,
        // so no settings carry over between runs.
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char *> args;
        for (auto &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        // execv does no PATH search, so both program paths must name the file itself.
        execv(args[0], args.data());
        _exit(127);
    }
    if (child < 0)
        fail("fork");

    RunFigures f;
    std::set<uint32_t> seen;
    std::vector<Clock::time_point> mapped;
    // A non-blocking wait; if the child has already ended, it is reaped and the run fails.
    const auto alive = [&] {
        int status;
        if (waitpid(child, &status, WNOHANG) == child)
            fail((pinlex ? std::string("pinlex") : std::string("the floor program")) + " ended by itself");
    };
    const Clock::time_point mapDeadline = start + std::chrono::seconds(30);
    // Waits in slices of 100 ms, so a child that dies is noticed soon, not only at the 30 s
    // deadline.
    while (int(mapped.size()) < count && Clock::now() < mapDeadline) {
        display.pump(std::min(mapDeadline, Clock::now() + std::chrono::milliseconds(100)), child, 200, 180, seen,
                     mapped);
        alive();
    }
    // Kills and reaps the child before throwing, so no process outlives the failed run.
    if (int(mapped.size()) < count) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        fail("only " + std::to_string(mapped.size()) + " of " + std::to_string(count) + " windows were mapped");
    }
    // mapped holds the moments at which windows were seen, in order, so the first and last entries
    // give the first and last window.
    f.firstMs = std::chrono::duration<double, std::milli>(mapped.front() - start).count();
    f.lastMs = std::chrono::duration<double, std::milli>(mapped.back() - start).count();

    // For example, --rss-at 3 gives 3000 ms after the start; if mapping took longer than that,
    // pump returns at once.
    const auto rssAt = start + std::chrono::milliseconds(int(options.rssAt * 1000));
    display.pump(rssAt, child, 200, 180, seen, mapped);
    alive();
    f.rss = rssMiB(child);

    // The idle window starts a second after the RSS sample, when start-up's first save is done.
    display.pump(rssAt + std::chrono::seconds(1), child, 200, 180, seen, mapped);
    std::vector<FileStamp> stamps;
    for (const auto &p : notePaths)
        stamps.push_back(stamp(p));
    const time_t wallBefore = time(nullptr);
    // The snapshots bracket the idle pump; pump keeps draining the server's events meanwhile.
    const auto before = threadFigures(child);
    display.pump(Clock::now() + std::chrono::seconds(options.idleSeconds), child, 200, 180, seen, mapped);
    const auto after = threadFigures(child);
    const time_t wallAfter = time(nullptr);
    alive();
    const ThreadFigures idle = difference(before, after);
    f.idleCpuMs = idle.cpuNs / 1e6;
    f.switches = double(idle.switches);
    // Compares whole minutes since the epoch; for example, 119 s and 125 s give minutes 1 and 2,
    // so the minute changed.
    f.minuteChanged = wallBefore / 60 != wallAfter / 60;
    // Any change of inode or mtime counts as a written file; floor runs have no note paths and
    // count 0.
    for (size_t i = 0; i < notePaths.size(); ++i)
        if (!(stamp(notePaths[i]) == stamps[i]))
            ++f.filesWrittenIdle;

    const Clock::time_point term = Clock::now();
    kill(child, SIGTERM);
    for (;;) {
        int status;
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child)
            break;
        // After 10 s the child is killed, reaped and the run fails.
        if (msSince(term) > 10000) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            fail("the process did not end within 10 s of SIGTERM");
        }
        // Checks every 200 µs, so termMs is precise to about that.
        usleep(200);
    }
    f.termMs = msSince(term);

    if (pinlex) {
        // Saved: settings.ini written (there was none) and every note file still whole.
        f.saved = stamp(dir + "/app/settings.ini").inode != 0;
        for (int i = 0; i < count; ++i)
            if (readFile(notePaths[size_t(i)]) != noteFile(noteRect(i)))
                f.saved = false;
    }
    // The folder is removed only on success; a thrown failure leaves it in place.
    removeTree(dir);
    return f;
}

// ---- Reporting ----

struct Series {
    std::vector<double> values;
    // Sorts a copy; an even count averages the two middle values, for example {1, 4, 6, 9} gives
    // 5. The values must not be empty; parse requires at least one run.
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

void printFigure(int count, const char *what, const char *unit, const Series &program, const Series &floor,
                 const char *extra = "")
{
    // Ratio is 0 when the floor median is 0, which avoids dividing by zero.
    const double ratio = floor.median() > 0 ? program.median() / floor.median() : 0;
    std::printf("N=%-3d %-34s pinlex %8.1f/%8.1f/%8.1f  floor %8.1f/%8.1f/%8.1f %-4s ratio %5.2f  diff %+8.1f%s\n",
                count, what, program.min(), program.median(), program.max(), floor.min(), floor.median(), floor.max(),
                unit, ratio, program.median() - floor.median(), extra);
}

// Each option except an unknown one takes the next argument as its value; std::stoi and std::stod
// throw on bad numbers, and main's catch reports them.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Throws when the option is the last argument; otherwise it consumes that argument by
        // advancing i.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail("missing value for " + a);
            return argv[++i];
        };
        if (a == "--pinlex")
            o.pinlex = value();
        else if (a == "--floor")
            o.floor = value();
        else if (a == "--runs")
            o.runs = std::stoi(value());
        else if (a == "--idle")
            o.idleSeconds = std::stoi(value());
        else if (a == "--rss-at")
            o.rssAt = std::stod(value());
        else if (a == "--notes") {
            // --notes replaces the defaults; for example, "1,10,100" gives {1, 10, 100}.
            o.counts.clear();
            std::stringstream s(value());
            std::string item;
            while (std::getline(s, item, ','))
                o.counts.push_back(std::stoi(item));
        } else
            fail("unknown option " + a);
    }
    if (o.pinlex.empty() || o.floor.empty() || o.runs < 1 || o.idleSeconds < 1 || o.counts.empty())
        fail("usage: pinlet-desktop-probe --pinlex PATH --floor PATH [--runs K] [--idle S] [--rss-at S] "
             "[--notes 1,100]");
    for (int n : o.counts)
        if (n < 1 || n > 100)
            fail("note counts run from 1 to 100");
    return o;
}

} // namespace

// One Xvfb serves all runs; for each count, the two programs run alternately, so drift over time
// falls on both alike.
int main(int argc, char **argv)
{
    try {
        const Options options = parse(argc, argv);
        Display display;
        std::printf("desktop benchmark: Xvfb %s 1024x768, no window manager; %d run(s) each, idle window %d s; "
                    "figures min/median/max, ratio and diff of the medians\n",
                    display.name().c_str(), options.runs, options.idleSeconds);
        std::fflush(stdout);
        for (int count : options.counts) {
            std::vector<RunFigures> program, floor;
            for (int run = 0; run < options.runs; ++run) {
                program.push_back(runOnce(display, options, true, count));
                floor.push_back(runOnce(display, options, false, count));
            }
            // Collects one double field of every run through a pointer to member.
            const auto series = [](const std::vector<RunFigures> &runs, double RunFigures::*field) {
                Series s;
                for (const auto &r : runs)
                    s.values.push_back(r.*field);
                return s;
            };
            int minuteRuns = 0, saved = 0, writtenIdle = 0;
            for (const auto &r : program) {
                // Counts the minute changes of both programs' runs, out of 2 × runs in all; a bool
                // adds 0 or 1.
                minuteRuns += r.minuteChanged;
                saved += r.saved;
                // Reports the largest number of files written in any one run, not a total.
                writtenIdle = std::max(writtenIdle, r.filesWrittenIdle);
            }
            for (const auto &r : floor)
                minuteRuns += r.minuteChanged;
            char idleNote[96];
            std::snprintf(idleNote, sizeof idleNote, "  (minute change in %d of %d runs)", minuteRuns,
                          2 * options.runs);
            printFigure(count, "start -> first window mapped", "ms", series(program, &RunFigures::firstMs),
                        series(floor, &RunFigures::firstMs));
            printFigure(count, "start -> last window mapped", "ms", series(program, &RunFigures::lastMs),
                        series(floor, &RunFigures::lastMs));
            printFigure(count, "RSS after start-up", "MiB", series(program, &RunFigures::rss),
                        series(floor, &RunFigures::rss));
            printFigure(count, "idle CPU time", "ms", series(program, &RunFigures::idleCpuMs),
                        series(floor, &RunFigures::idleCpuMs), idleNote);
            printFigure(count, "idle context switches", "", series(program, &RunFigures::switches),
                        series(floor, &RunFigures::switches));
            char savedNote[96];
            std::snprintf(savedNote, sizeof savedNote, "  (pinlex saved everything in %d of %d runs)", saved,
                          options.runs);
            printFigure(count, "SIGTERM -> process gone", "ms", series(program, &RunFigures::termMs),
                        series(floor, &RunFigures::termMs), savedNote);
            std::printf("N=%-3d %-34s pinlex %d (most in one run)\n", count, "note files written while idle",
                        writtenIdle);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "desktop benchmark: could not measure: %s\n", e.what());
        return 1;
    }
    return 0;
}
