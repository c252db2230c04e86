"""Measures time to the first frame and peak resident memory of Qt Quick programs, in alternating runs.

The first frame is the first line the Qt Quick render loop logs for a rendered frame
(qt.scenegraph.time.renderloop): "Frame rendered ..." from the software and basic loops (offscreen),
"... frame rendered in ..." from the threaded loop (under X); the time runs from starting the process. The peak resident memory is
taken twice: when the first frame is drawn (VmHWM), and over the whole run (ru_maxrss), which goes on
SETTLE seconds after the first frame, so that what the program does right after starting counts too.
"""

import os
import resource
import select
import signal
import statistics
import subprocess
import sys
import time

SETTLE = 1.0
TIMEOUT = 30.0
FRAME_LINE = b"frame rendered"


def peak_so_far(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def run_once(program):
    env = dict(os.environ)
    env["QT_LOGGING_RULES"] = "qt.scenegraph.time.renderloop.debug=true"
    start = time.monotonic()
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first_frame = None
    deadline = start + TIMEOUT
    while time.monotonic() < deadline:
        # A program that logs nothing more must not hold the run past the deadline.
        ready, _, _ = select.select([process.stderr], [], [], deadline - time.monotonic())
        if not ready:
            break
        line = process.stderr.readline()
        if not line:
            break
        if FRAME_LINE in line.lower():
            first_frame = time.monotonic() - start
            at_first_frame = peak_so_far(process.pid)
            break
    if first_frame is not None:
        time.sleep(SETTLE)
    process.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(process.pid, 0)
    process.stderr.close()
    if first_frame is None:
        raise RuntimeError(f"{program} drew no frame (status {status})")
    return first_frame * 1000.0, at_first_frame, usage.ru_maxrss / 1024.0


def main():
    names = ("empty Qt Quick window", "floor (Controls)", "velumi-desktop")
    empty, floor, app, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    programs = (empty, floor, app)
    results = {program: [] for program in programs}
    for program in programs:
        run_once(program)  # warm the file cache
    for _ in range(runs):
        for program in programs:
            results[program].append(run_once(program))

    def summary(samples):
        times = [t for t, _, _ in samples]
        return (statistics.median(times), min(times), max(times),
                statistics.median(m for _, m, _ in samples), statistics.median(m for _, _, m in samples))

    rows = {program: summary(results[program]) for program in programs}
    print(f"runs: {runs} each, alternating; medians (min-max of the first frame)")
    print(f"{'':24}{'first frame':>24}{'peak RSS at frame':>20}{'peak RSS':>12}")
    for name, program in zip(names, programs):
        t, lo, hi, fm, m = rows[program]
        print(f"{name:24}{t:9.0f} ms ({lo:5.0f}-{hi:5.0f}){fm:16.1f} MiB{m:8.1f} MiB")

    def ratio_line(label, a, b):
        print(f"{label:24}{rows[a][0] / rows[b][0]:12.2f}{'':12}{rows[a][3] / rows[b][3]:16.2f}"
              f"{rows[a][4] / rows[b][4]:12.2f}")

    ratio_line("ratio floor/empty", floor, empty)
    ratio_line("ratio app/floor", app, floor)
    # The same ratio per round (each app run against the floor run next to it), to show the spread.
    per_round = sorted(a[0] / f[0] for a, f in zip(results[app], results[floor]))
    print(f"app/floor time per round: median {statistics.median(per_round):.2f}, "
          f"range {per_round[0]:.2f}-{per_round[-1]:.2f}")
    target = 1.15
    ok = rows[app][0] / rows[floor][0] <= target and rows[app][3] / rows[floor][3] <= target
    print(f"target: app/floor at most {target} in time and memory at the first frame: {'met' if ok else 'NOT met'}")


if __name__ == "__main__":
    main()
