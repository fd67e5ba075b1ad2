#!/usr/bin/env python3
"""Time from SIGTERM to the end of the process for the real program with 100 notes (offscreen).

Usage: measure_sigterm_exit.py PATH-TO-PINLEX [RUNS]; MEASURE_DIR puts the program folders elsewhere
(for example on a tmpfs, to leave out the cost of syncing the files to disk).
"""
import os, shutil, signal, subprocess, sys, tempfile, time

def note(i):
    lines = ["10", "20", "200", "180", "5944147", "13168069", "TRUE", "FALSE", "0", "0", "0", "2024", "3", "5",
             "FALSE", "0", "0", "0", "1899", "12", "30", "title %d" % i, "", "text of note %d" % i]
    return ("\r\n".join(lines) + "\r\n").encode()

def once(program):
    with tempfile.TemporaryDirectory(dir=os.environ.get("MEASURE_DIR")) as folder, tempfile.TemporaryDirectory() as runtime:
        exe = os.path.join(folder, "pinlex")
        shutil.copy(program, exe)
        os.mkdir(os.path.join(folder, "note"))
        for i in range(1, 101):
            with open(os.path.join(folder, "note", "%d.txt" % i), "wb") as f:
                f.write(note(i))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(runtime, "config"))
        p = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)  # start-up and the first tick's save are over
        assert p.poll() is None, p.returncode
        t0 = time.perf_counter()
        p.send_signal(signal.SIGTERM)
        code = p.wait()
        t = time.perf_counter() - t0
        assert code == 0, code
        return t

program = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
times = sorted(once(program) for _ in range(runs))
print("%s: SIGTERM -> gone, 100 notes, %d runs: median %.0f ms (min %.0f, max %.0f)" % (
    program, runs, 1000 * times[len(times) // 2], 1000 * times[0], 1000 * times[-1]))
