#!/usr/bin/python3
"""End-to-end test of the sign-in window's own program (velumi-sign-in): the real velumi-desktop starts
it on "Login"; its window is transient for the app's window (X11) and shows the page's host with the
lock, in the app's language and theme (German and dark in a first start). Closing the window with its Close button, and killing the program, each end the sign-in as
canceled (the login screen stays, no dialog, only the log tells), and the web engine's processes end
with the program. A sign-in through it then completes, and the app itself never maps a Qt WebEngine
library.

Usage: sign_in_window.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C]
"""

import os
import signal
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser  # noqa: E402

CANCELED = "User canceled the login process"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=60):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.2)


def processes():
    """{pid: (parent, name)} of every process, from /proc."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    text = stat.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            found[int(entry)] = (int(text.rsplit(")", 1)[1].split()[1]), name)
    return found


def descendants(pid):
    table = processes()
    found, todo = set(), [pid]
    while todo:
        current = todo.pop()
        for child, (parent, _) in table.items():
            if parent == current and child not in found:
                found.add(child)
                todo.append(child)
    return found


def running(pids):
    return {pid for pid in pids if os.path.exists(f"/proc/{pid}")}


def webengine_libraries(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split()[-1] for line in maps if "libQt6WebEngine" in line})


class SignInWindowTest:
    def __init__(self, args):
        self.args = args
        self.session = DesktopSession.from_arguments(args, network_manager=False)
        self.app = None

    def canceled_count(self):
        with open(os.path.join(self.session.data_dir, "my_logger.db"), encoding="utf-8") as log:
            return log.read().count(CANCELED)

    def window_program(self):
        """The sign-in window's program below the app, once it runs, and a Ui on it."""
        from ui import Ui
        pid = wait_until("the sign-in window's program", lambda: next(
            (child for child in descendants(self.app.pid) if processes().get(child, (0, ""))[1] == "velumi-sign-in"),
            None))
        return pid, Ui(pid, timeout=90)

    def x_windows(self, pid):
        """The top-level X windows of the process (by _NET_WM_PID; Xvfb has no window manager to ask)."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.session.env, capture_output=True,
                              text=True).stdout
        ids = [int(line.split()[0], 16) for line in tree.splitlines() if line.strip().startswith("0x")]
        found = []
        for window_id in ids:
            text = subprocess.run(["xprop", "-id", str(window_id), "_NET_WM_PID"], env=self.session.env,
                                  capture_output=True, text=True).stdout
            if text.strip().endswith(f"= {pid}"):
                found.append(window_id)
        return found

    def transient_for(self, window_id):
        """The window's WM_TRANSIENT_FOR as a hex id, or None."""
        text = subprocess.run(["xprop", "-id", str(window_id), "WM_TRANSIENT_FOR"], env=self.session.env,
                              capture_output=True, text=True).stdout
        return text.split("#")[-1].strip() if "#" in text else None

    def cancel(self, how, end):
        before = self.canceled_count()
        self.ui.press("Login")
        program, window = self.window_program()
        window.wait_for(name="Secure connection to localhost")
        web_engine = wait_until("the web engine's processes", lambda: descendants(program), timeout=30)
        if how == "closed":
            # X11: the window is transient for the app's window.
            app_windows = {hex(window_id) for window_id in self.x_windows(self.app.pid)}
            transient = {hex(window_id): self.transient_for(window_id) for window_id in self.x_windows(program)}
            check(set(transient.values()) & app_windows,
                  f"the sign-in window is not transient for the app's window {app_windows}: {transient}")
        end(program, window)
        wait_until(f"the log of the canceled sign-in ({how})", lambda: self.canceled_count() == before + 1)
        wait_until("the window's program to end", lambda: not running({program}), timeout=30)
        wait_until("the web engine's processes to end", lambda: not running(web_engine), timeout=30)
        check(self.ui.shows("Login"), f"the login screen went after the window was {how}")
        check(not self.ui.shows("Authentication error"), f"a dialog after the window was {how}")
        print(f"window {how}: canceled, its program and {len(web_engine)} web engine processes ended")

    def caption_colour(self, window_id):
        """The colour of the sign-in window's caption (a point left of its title) as #rrggbb."""
        pixel = subprocess.run(["import", "-window", str(window_id), "-crop", "1x1+4+4", "-depth", "8", "txt:-"],
                               env=self.session.env, capture_output=True, text=True).stdout
        return next((word.lower() for word in pixel.split() if word.startswith("#") and len(word) > 1), None)

    def german_and_dark(self):
        """A start with German and the dark mode stored: the sign-in window shows both."""
        # As start_app() does, which waits for the English Login.
        os.environ.update({key: self.session.env[key] for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        from ui import Ui, desktop_ready
        desktop_ready()
        preferences = os.path.join(self.session.home, ".config", "org.velumi.Connect", "preferences.ini")
        os.makedirs(os.path.dirname(preferences), exist_ok=True)
        with open(preferences, "w") as out:
            out.write("[General]\nlocale=de\ndarkmode=true\n")
        with open(self.session.app_output, "wb") as output:
            self.app = subprocess.Popen([self.args.app], env=self.session.app_env(), stdin=subprocess.DEVNULL,
                                        stdout=output, stderr=subprocess.STDOUT)
        self.ui = Ui(self.app.pid, timeout=60)
        self.ui.press("Anmelden")
        program, window = self.window_program()
        window.wait_for(name="Sichere Verbindung zu localhost")
        windows = wait_until("the sign-in window", lambda: self.x_windows(program), timeout=30)
        check(len(windows) == 1, f"the window's program shows {len(windows)} windows")
        title = subprocess.run(["xprop", "-id", str(windows[0]), "WM_NAME"], env=self.session.env,
                               capture_output=True, text=True).stdout
        check("Bei velumi anmelden" in title, f"the window's title is not German: {title!r}")
        colour = wait_until("the caption drawn", lambda: self.caption_colour(windows[0]), timeout=10)
        check(colour == "#2b2b2b", f"the caption is {colour}, not the dark theme's #2b2b2b")
        # The app ends: its window's program with it.
        self.app.terminate()
        self.app.wait(timeout=30)
        wait_until("the window's program to end with the app", lambda: not running({program}), timeout=30)
        os.remove(preferences)
        print("German and dark: the window's title and caption follow the app; it ends with the app")

    def run(self):
        self.session.start()
        self.session.control("PUT", "/control/scenario", {"autoSubmitSignIn": False})
        self.german_and_dark()
        self.app, self.ui = self.session.start_app([self.args.app])

        self.cancel("closed", lambda program, window: window.press("Close"))
        self.cancel("killed", lambda program, window: os.kill(program, signal.SIGKILL))

        self.session.control("PUT", "/control/scenario", {"autoSubmitSignIn": True})
        self.ui.press("Login")
        self.ui.wait_for("list item", "My Account", timeout=90)
        self.ui.wait_for(contains="No profile installed")
        wait_until("the sign-in window's program to end",
                   lambda: not any(processes().get(pid, (0, ""))[1] == "velumi-sign-in"
                                   for pid in descendants(self.app.pid)), timeout=30)
        check(webengine_libraries(self.app.pid) == [],
              f"the app maps Qt WebEngine: {webengine_libraries(self.app.pid)}")
        left = descendants(self.app.pid)
        check(not left, f"processes below the app after the sign-in: {[processes().get(p) for p in left]}")
        print("signed in through the window's program; the app maps no Qt WebEngine library")

        self.ui.press("Close")
        self.ui.press("Yes")
        status = self.app.wait(timeout=30)
        check(status == 0, f"the app ended with status {status}")


def main():
    args = argument_parser(__doc__.splitlines()[0]).parse_args()
    test = SignInWindowTest(args)
    try:
        test.run()
        print("1 passed, 0 failed")
        return 0
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed")
        return 1
    finally:
        if test.app is not None and test.app.poll() is None:
            test.app.kill()
            test.app.wait()
        test.session.stop()


if __name__ == "__main__":
    sys.exit(main())
