"""Measures time to the first frame and peak resident memory of two Qt Quick programs, alternating.

The first frame is the first line the Qt Quick render loop logs for a rendered frame
(qt.scenegraph.time.renderloop); the time runs from starting the process. The peak resident memory is
taken twice: when the first frame is drawn (VmHWM), and over the whole run (ru_maxrss), which goes on
SETTLE seconds after the first frame, so that what the program does right after starting counts too.
"""

import os
import resource
import signal
import statistics
import subprocess
import sys
import time

SETTLE = 1.0
TIMEOUT = 30.0
FRAME_LINE = b"Frame rendered"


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
        line = process.stderr.readline()
        if not line:
            break
        if FRAME_LINE in line:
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
    app, empty, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    results = {app: [], empty: []}
    run_once(app)  # warm the file cache for both
    run_once(empty)
    for _ in range(runs):
        for program in (app, empty):
            results[program].append(run_once(program))

    def summary(samples):
        times = [t for t, _, _ in samples]
        return (statistics.median(times), min(times), max(times),
                statistics.median(m for _, m, _ in samples), statistics.median(m for _, _, m in samples))

    a_time, a_min, a_max, a_frame_mem, a_mem = summary(results[app])
    e_time, e_min, e_max, e_frame_mem, e_mem = summary(results[empty])
    print(f"runs: {runs} each, alternating; medians (min-max of the first frame)")
    print(f"{'':24}{'first frame':>24}{'peak RSS at frame':>20}{'peak RSS':>12}")
    for name, t, lo, hi, fm, m in (("velumi-desktop", a_time, a_min, a_max, a_frame_mem, a_mem),
                                   ("empty Qt Quick window", e_time, e_min, e_max, e_frame_mem, e_mem)):
        print(f"{name:24}{t:9.0f} ms ({lo:5.0f}-{hi:5.0f}){fm:16.1f} MiB{m:8.1f} MiB")
    print(f"{'ratio':24}{a_time / e_time:12.2f}{'':12}{a_frame_mem / e_frame_mem:16.2f}{a_mem / e_mem:12.2f}")
    target = 1.3
    ok = a_time / e_time <= target and a_mem / e_mem <= target
    print(f"target: both ratios at most {target}: {'met' if ok else 'NOT met'}")


if __name__ == "__main__":
    main()
