#!/usr/bin/python3
"""End-to-end test of the main task with the keyboard alone: the real velumi-desktop on an X display
(Xvfb) in a private desktop session (desktop_session.py), against the local provisioning service and
NetworkManager's own daemon, driven only by key presses sent through the X server (xdotool), never a
click and never an accessibility action. The accessibility tree is only read, to see where the focus is
and what the screen says:

    Enter on Login -> Install (Confirm in the question) -> My Account (Tab, Enter) -> Settings (Ctrl+3)
    -> German and back (the drop-down's arrow keys) -> the other profile's "More info" and its Revoke
    -> the narrow window: navigation overlay, Settings, language, Ctrl+1, resized to 400x300 (the
    sequence that once crashed) -> Rename (Escape cancels first) -> Export the log -> Reset -> Ctrl+Q,
    Yes (exit status 0)

Usage: keyboard_task.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C] [--keep]
"""

import json
import os
import ssl
import subprocess
import sys
import time
import traceback
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser, network_manager_unavailable  # noqa: E402


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class KeyboardTask:
    def __init__(self, args):
        self.args = args
        self.session = DesktopSession.from_arguments(args)
        self.app = None
        self.ui = None
        self.step_name = "start"

    def run(self):
        try:
            self.session.start()
            self.app, self.ui = self.session.start_app([self.args.app])
            for step in (self.sign_in, self.install, self.account_and_settings, self.language_and_back,
                         self.revoke_other_profile, self.narrow_window, self.rename, self.export_log,
                         self.reset, self.quit):
                self.step_name = step.__name__
                began = time.monotonic()
                step()
                print(f"ok   {self.step_name} ({time.monotonic() - began:.1f} s)", flush=True)
        except Exception:
            print(f"FAIL {self.step_name}", flush=True)
            traceback.print_exc()
            self.print_app_output()
            return False
        finally:
            if self.app is not None and self.app.poll() is None:
                self.app.kill()
                self.app.wait()
            self.session.stop(keep=self.args.keep)
        return True

    def print_app_output(self):
        try:
            with open(self.session.app_output, encoding="utf-8", errors="replace") as text:
                print("--- last lines of velumi-desktop's output", *text.read().splitlines()[-40:], sep="\n")
        except OSError:
            pass

    # -- the keyboard ----------------------------------------------------------------------------------

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.session.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout.strip()

    def main_window(self):
        """The app's largest shown window (the sign-in window is another one)."""
        found = self.xdotool("search", "--onlyvisible", "--pid", str(self.app.pid)).split()
        check(found, "velumi-desktop shows no window")

        def area(window):
            geometry = self.xdotool("getwindowgeometry", window)
            width, height = geometry.split("Geometry: ")[1].split()[0].split("x")
            return int(width) * int(height)
        return max(found, key=area)

    def key(self, *keys):
        """Presses the keys (xdotool names: Tab, shift+Tab, Return, ctrl+q) in the app's main window,
        which has the X input focus (there is no window manager to give it)."""
        check(self.app.poll() is None, f"velumi-desktop ended with status {self.app.returncode}")
        window = self.main_window()
        self.xdotool("windowfocus", "--sync", window)
        for name in keys:
            self.xdotool("key", "--clearmodifiers", name)
            time.sleep(0.15)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def focused(self):
        """The accessible name of the control that has the keyboard focus, or None."""
        from gi.repository import Atspi
        found = None
        for node in self.ui.nodes():  # depth first: the innermost focused object comes last
            try:
                if node.has_state(Atspi.StateType.FOCUSED):
                    found = node
            except Exception:
                continue
        if found is not None and os.environ.get("KEYBOARD_TASK_DEBUG"):
            print("focus:", found.role, repr(found.name), flush=True)
        return found.name if found is not None else None

    def tab_to(self, name, backwards=False, presses=60):
        """Presses Tab (Shift+Tab) until the control of that name has the focus; `name` may be a
        function that tells a wanted name."""
        wanted = name if callable(name) else (lambda found: found == name)
        seen = []
        for _ in range(presses):
            now = self.focused()
            if now is not None and wanted(now):
                return now
            seen.append(now)
            self.key("shift+Tab" if backwards else "Tab")
        raise Failure(f"Tab never reached {name!r}; it went through {seen}")

    def wait_focused(self, name, timeout=15):
        self.ui.wait(f"the focus on {name!r} (it is on {self.focused()!r})", lambda: self.focused() == name, timeout)

    def answer(self, question_part, button):
        """Answers the dialog that shows the text: from its default button, Tab to `button`, Enter."""
        self.ui.wait_for(contains=question_part)
        self.tab_to(button, presses=6)
        self.key("Return")
        self.ui.wait_gone(contains=question_part)

    def wait_until(self, what, probe, timeout=30):
        deadline = time.monotonic() + timeout
        while not probe():
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.3)

    # -- the service -----------------------------------------------------------------------------------

    def profiles(self):
        return self.session.control("GET", "/control/profiles") or []

    def issue_other_profile(self, name):
        """A profile of the demo user requested by another device, straight at the service's API."""
        tokens = self.session.control("POST", "/control/tokens", {})
        context = ssl.create_default_context(cafile=os.path.join(self.args.ca_dir, "ca.pem"))
        body = json.dumps({"format": "pkcs12", "deviceType": "android", "allowAuth": True,
                           "sendRadiusCA": True}).encode()
        request = urllib.request.Request(
            f"https://localhost:{self.session.api_port}/api/profile/{urllib.parse.quote(name)}", data=body,
            method="POST", headers={"Content-Type": "application/json",
                                    "Authorization": f"Bearer {tokens['access_token']}"})
        with urllib.request.urlopen(request, timeout=10, context=context) as answer:
            check(answer.status == 200, f"the service refused the other profile: {answer.status}")

    # -- the steps -------------------------------------------------------------------------------------

    def sign_in(self):
        self.wait_focused("Login")
        self.key("Return")
        self.ui.wait_for("list item", "My Account", timeout=90)
        self.ui.wait_for(contains="No profile installed")

    def install(self):
        self.tab_to("Install new profile")
        self.key("Return")
        # The question opens on Cancel, the safe answer.
        self.ui.wait_for(contains="This will remove other eduroam configurations")
        self.wait_focused("Cancel")
        self.answer("This will remove other eduroam configurations", "Confirm")
        # The notice after the installation: Ok has the focus, Enter closes it.
        self.ui.wait_for(contains="connects to eduroam by itself", timeout=60)
        self.wait_focused("Ok")
        self.key("Return")
        self.ui.wait_gone(contains="connects to eduroam by itself")
        self.ui.wait_for(contains="Valid", timeout=60)
        check(len(self.session.nm_connections()) == 1, "no eduroam connection in NetworkManager after installing")

    def account_and_settings(self):
        self.tab_to("My Account")
        self.key("Return")
        self.ui.wait_for(contains="Account active")
        self.key("ctrl+3")
        self.ui.wait_for("push button", "Reset this app")

    def language_and_back(self):
        self.tab_to("Language: English")
        self.key("Up")
        self.ui.wait_for("list item", "Einstellungen")
        self.wait_focused("Sprache: Deutsch")
        self.key("Down")
        self.ui.wait_for("list item", "Settings")
        self.wait_focused("Language: English")

    def revoke_other_profile(self):
        self.issue_other_profile("Android phone")
        self.key("ctrl+1")
        self.key("F5")
        self.ui.wait_for(name="More info about Android phone", timeout=30)
        self.tab_to("More info about Android phone")
        self.key("Return")
        self.tab_to("Revoke Android phone", presses=3)
        self.key("Return")
        self.answer("Devices using this profile will lose connection to eduroam.", "Confirm")
        self.ui.wait_gone(name="More info about Android phone", timeout=30)
        phone = [p for p in self.profiles() if p.get("name") == "Android phone"]
        check(phone and all(p.get("revoked") for p in phone), f"the other profile is not revoked: {phone}")
        # No tile is left: the focus is on Refresh, not lost on the page.
        self.wait_focused("Refresh")

    def narrow_window(self):
        window = self.main_window()
        self.xdotool("windowsize", "--sync", window, "800", "600")
        self.tab_to("Open navigation")
        self.key("space")
        self.wait_focused("Home")
        self.key("Up", "Return")  # round to Settings
        self.ui.wait_for("push button", "Reset this app")
        self.tab_to("Language: English")
        self.key("Up")
        self.ui.wait_for(name="Navigation öffnen")
        self.key("ctrl+1")
        self.ui.wait_for(contains="Gültig")
        self.xdotool("windowsize", "--sync", window, "400", "300")
        time.sleep(1)
        check(self.app.poll() is None, f"velumi-desktop ended with status {self.app.returncode} on the resize")
        self.xdotool("windowsize", "--sync", window, "1024", "720")
        self.key("ctrl+3")
        self.tab_to("Sprache: Deutsch")
        self.key("Down")
        self.ui.wait_for("list item", "Settings")
        self.key("ctrl+1")
        self.ui.wait_for(contains="Valid")

    def rename(self):
        new_name = "kbd laptop"
        button = self.tab_to(lambda name: name.startswith("Rename "))
        # Escape in the field cancels: the name stays, the focus is back on the button.
        self.key("Return")
        self.ui.wait("the name field to take the focus", lambda: self.focused() == "Profile name", timeout=10)
        self.key("ctrl+a")
        self.type("cancelled")
        self.key("Escape")
        self.wait_focused(button)
        time.sleep(1)
        check(not any("cancelled" in p.get("name", "") for p in self.profiles()), "Escape sent the typed name")
        self.key("Return")
        self.ui.wait("the name field to take the focus", lambda: self.focused() == "Profile name", timeout=10)
        self.key("ctrl+a")
        self.type(new_name)
        self.key("Return")
        self.wait_focused(f"Rename {new_name}", timeout=30)
        self.wait_until("the new name at the service", lambda: any(
            p.get("name") == new_name and not p.get("revoked") for p in self.profiles()))

    def export_log(self):
        self.key("ctrl+3")
        self.tab_to("Export log file")
        self.key("Return")
        notice = self.ui.wait_for(contains="Log file exported to")
        text = notice.text if "Log file exported to" in notice.text else notice.name
        self.wait_focused("Ok")
        self.key("Return")
        self.ui.wait_gone(contains="Log file exported to")
        path = text.split("Log file exported to", 1)[1].strip()
        check(os.path.isfile(path), f"the exported log {path!r} does not exist")

    def reset(self):
        self.tab_to("Reset this app")
        self.key("Return")
        self.answer("All application data and the configured eduroam profile will be deleted.", "Confirm")
        self.ui.wait_for("push button", "Login", timeout=30)
        self.wait_until("the keyring to be empty", lambda: self.session.keyring_items() == {})

    def quit(self):
        # Escape declines, the focus starts on Yes, Enter closes.
        self.key("ctrl+q")
        self.ui.wait_for(contains="Are you sure you want to close this window?")
        self.key("Escape")
        self.ui.wait_gone(contains="Are you sure you want to close this window?")
        check(self.app.poll() is None, "the app ended although the close was declined")
        self.key("ctrl+q")
        self.ui.wait_for(contains="Are you sure you want to close this window?")
        self.wait_focused("Yes")
        self.key("Return")
        try:
            status = self.app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the app did not end within 30 s of the confirmed close")
        check(status == 0, f"the app ended with status {status}, expected 0")


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    args = parser.parse_args()
    unavailable = network_manager_unavailable()
    if unavailable:
        print(f"{unavailable}: {'failed under CI' if os.environ.get('CI') == 'true' else 'skipped'}")
        return 1 if os.environ.get("CI") == "true" else 77
    passed = KeyboardTask(args).run()
    print(f"{1 if passed else 0} passed, {0 if passed else 1} failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
