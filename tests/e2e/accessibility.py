#!/usr/bin/python3
"""End-to-end test of what a screen reader gets from the settings page through AT-SPI:

- the proxy password field is a "password text" that keeps its accessible name ("Password") and gives
  away neither the password nor its length: not as its text or value, not in any other object of the
  tree, and not in the text-changed events a screen reader listens to while the user types;
- the language drop-down exposes its current value beside its name ("Language: English"), and the
  new value once another language is chosen ("Sprache: Deutsch").

Usage: accessibility.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C] [--keep]
"""

import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser  # noqa: E402

PASSWORD = "Hidden-Pr0xy-Secret-e2e"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class EventRecorder:
    """Every text-changed and property-change event of the app, as a screen reader receives them."""

    def __init__(self, atspi, glib):
        self.atspi = atspi
        self.context = glib.MainContext.default()
        self.events = []
        self.listener = atspi.EventListener.new(self._record)
        for kind in ("object:text-changed", "object:property-change", "object:text-caret-moved",
                     "object:value-changed"):
            self.listener.register(kind)

    def _record(self, event):
        data = event.any_data
        try:
            data = data if isinstance(data, (str, int)) else str(data)
        except Exception:
            data = repr(data)
        try:
            role = event.source.get_role_name() if event.source is not None else ""
        except Exception:
            role = ""
        self.events.append((event.type, event.detail1, event.detail2, data, role))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.05)


def run(args):
    session = DesktopSession.from_arguments(args)
    app = None
    try:
        session.start()
        app, ui = session.start_app([args.app])
        from gi.repository import Atspi, GLib  # needs the session's bus in the environment

        ui.press("Login")
        ui.wait_for("list item", "My Account")
        ui.press("Settings", role="list item")

        # The language drop-down: its name carries the choice.
        combo = ui.wait_for("combo box")
        check(combo.name == "Language: English", f"the language drop-down reads {combo.name!r}")
        print("ok   the language drop-down reads 'Language: English'", flush=True)

        # The password field, while a screen reader listens.
        recorder = EventRecorder(Atspi, GLib)
        switch = ui.press("Use a proxy server", role="check box")
        ui.wait("the proxy switch to be on", lambda: switch.checked)
        # A complete proxy setting, so that the save below is accepted (nothing listens on the port).
        ui.fill(ui.wait_for(role="text", name="Address"), "127.0.0.1")
        ui.fill(ui.wait_for(role="text", name="Port"), "3128")
        ui.fill(ui.wait_for(role="text", name="Username"), "e2e-user")
        fields = ui.wait("the password field", lambda: ui.find_all(role="password text"))
        check(len(fields) == 1, f"expected one password field, found {fields}")
        field = fields[0]
        check(field.name == "Password", f"the password field's accessible name is {field.name!r}")
        field.type(PASSWORD)
        ui.wait("the password field to have the focus", lambda: field.has_state(Atspi.StateType.FOCUSED))
        recorder.pump(3)
        # The app holds the password: the save goes through (the keyring then has it).
        ui.press("Save")
        deadline = time.monotonic() + 30
        while "proxy-config" not in session.keyring_items():
            check(time.monotonic() < deadline, "the proxy configuration never reached the keyring")
            time.sleep(0.3)
        check(PASSWORD in session.keyring_items()["proxy-config"],
              "the typed password did not reach the app (the keyring lacks it)")
        recorder.pump(1)

        field = ui.wait_for(role="password text")
        check(field.name == "Password", f"after typing, the password field's name is {field.name!r}")
        text_iface = field.accessible.get_text_iface()
        count = text_iface.get_character_count() if text_iface is not None else 0
        check(count == 0, f"the password field exposes {count} characters of text")
        value_iface = field.accessible.get_value_iface()
        check(value_iface is None or not value_iface.get_text(),
              "the password field exposes a value")
        masks = {mask * len(PASSWORD) for mask in ("*", "\u2022", "\u25cf")}
        for node in ui.nodes():
            for what in (node.name, node.text, node.accessible.get_description() or ""):
                check(PASSWORD not in what and not any(mask in what for mask in masks),
                      f"{node} exposes the password or its length: {what!r}")
        leaked = [event for event in recorder.events
                  if isinstance(event[3], str) and (PASSWORD[:4] in event[3] or any(m[:4] in event[3] for m in masks))]
        check(not leaked, f"accessibility events carry the password: {leaked[:3]}")
        typed = [event for event in recorder.events if event[4] == "password text" and
                 (event[0].startswith("object:text-changed") or event[0].startswith("object:text-caret-moved"))]
        check(not typed, f"the password field reports its text changes or caret: {typed[:3]}")
        print(f"ok   the password field keeps its name and hides the password ({len(recorder.events)} events)",
              flush=True)

        # Another language: the drop-down reads the new choice.
        combo = ui.wait_for("combo box")
        combo.click()
        choice = ui.wait("the choice 'Deutsch'",
                         lambda: [n for n in ui.find_all(name="Deutsch") if n.role != "combo box"])
        choice[0].click()
        ui.wait("the drop-down to read 'Sprache: Deutsch'",
                lambda: ui.find_all("combo box", "Sprache: Deutsch"))
        print("ok   the language drop-down reads 'Sprache: Deutsch' after the choice", flush=True)

        ui.press("Schließen")
        ui.press("Ja")
        status = app.wait(timeout=30)
        check(status == 0, f"the app ended with status {status}")
        return True
    except Exception:
        traceback.print_exc()
        if app is not None:
            try:
                with open(session.app_output, errors="replace") as out:
                    print("--- last lines of velumi-desktop's output", *out.read().splitlines()[-30:], sep="\n")
            except OSError:
                pass
        return False
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        session.stop(keep=args.keep)


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    args = parser.parse_args()
    passed = run(args)
    print(f"{1 if passed else 0} passed, {0 if passed else 1} failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
