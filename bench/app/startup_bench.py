"""Measures time to the first frame and peak resident memory of two Qt Quick programs, alternating.

The first frame is the first line the Qt Quick render loop logs for a rendered frame
(qt.scenegraph.time.renderloop); the time runs from starting the process. Each program then runs
SETTLE seconds more before it is stopped; the peak resident memory is the process's ru_maxrss.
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
            break
    if first_frame is not None:
        time.sleep(SETTLE)
    process.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(process.pid, 0)
    process.stderr.close()
    if first_frame is None:
        raise RuntimeError(f"{program} drew no frame (status {status})")
    return first_frame * 1000.0, usage.ru_maxrss / 1024.0


def main():
    app, empty, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    results = {app: [], empty: []}
    run_once(app)  # warm the file cache for both
    run_once(empty)
    for _ in range(runs):
        for program in (app, empty):
            results[program].append(run_once(program))

    def summary(samples):
        times = [t for t, _ in samples]
        memory = [m for _, m in samples]
        return statistics.median(times), statistics.median(memory), min(times), max(times)

    app_time, app_memory, app_min, app_max = summary(results[app])
    empty_time, empty_memory, empty_min, empty_max = summary(results[empty])
    print(f"runs: {runs} each, alternating; medians (min-max of the first frame)")
    print(f"{'':24}{'first frame':>22}{'peak RSS':>14}")
    print(f"{'velumi-desktop':24}{app_time:9.0f} ms ({app_min:.0f}-{app_max:.0f}){app_memory:10.1f} MiB")
    print(f"{'empty Qt Quick window':24}{empty_time:9.0f} ms ({empty_min:.0f}-{empty_max:.0f}){empty_memory:10.1f} MiB")
    print(f"{'ratio':24}{app_time / empty_time:12.2f}{'':10}{app_memory / empty_memory:10.2f}")
    target = 1.3
    ok = app_time / empty_time <= target and app_memory / empty_memory <= target
    print(f"target: both ratios at most {target}: {'met' if ok else 'NOT met'}")


if __name__ == "__main__":
    main()
