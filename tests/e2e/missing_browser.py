#!/usr/bin/python3
"""End-to-end test of a machine without the QtWebEngine QML module (the sign-in window's browser): the
real velumi-desktop runs in a mount namespace of its own in which the module's folder is empty, so for
this process alone the module is absent, as after removing qml6-module-qtwebengine. Pressing "Login"
must show the missing-dependency dialog, and the app must go on running and close normally.

Needs a private mount namespace (root, or a user namespace); exits with 77 (skipped) where there is none.

Usage: missing_browser.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C]
"""

import glob
import os
import subprocess
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser  # noqa: E402

SKIP = 77
DIALOG_TEXT = "because a dependency is missing"


def namespace_prefix(module_dir, empty_dir):
    """The command prefix that runs a program with module_dir hidden, or None where that is impossible."""
    prefix = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        prefix[1:1] = ["--user", "--map-root-user"]
    script = f'mount --bind "{empty_dir}" "{module_dir}" && exec "$@"'
    probe = subprocess.run([*prefix, "sh", "-c", script, "sh", "true"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return [*prefix, "sh", "-c", script, "sh"] if probe.returncode == 0 else None


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    args = parser.parse_args()

    modules = glob.glob("/usr/lib/*/qt6/qml/QtWebEngine")
    if not modules:
        print("the QtWebEngine QML module is not installed: nothing to hide")
        return SKIP
    session = DesktopSession.from_arguments(args, network_manager=False)
    empty = os.path.join(session.root, "empty")
    os.makedirs(empty)
    prefix = namespace_prefix(modules[0], empty)
    if prefix is None:
        print("no private mount namespace here (unshare --mount failed): skipped")
        session.stop()
        return SKIP

    app = None
    try:
        session.start()
        # sh execs the app: the pid stays the app's.
        app, ui = session.start_app([*prefix, args.app])
        ui.press("Login")
        ui.wait_for(contains=DIALOG_TEXT)
        assert ui.shows("Authentication error"), f"the dialog has no title: {ui.texts()}"
        ui.press("Ok")
        ui.wait_gone(contains=DIALOG_TEXT)
        assert app.poll() is None, "the app ended after the missing-dependency dialog"
        with open(os.path.join(session.data_dir, "my_logger.db"), encoding="utf-8") as log:
            assert "StateError during login" in log.read(), "the log lacks 'StateError during login'"
        ui.press("Close")
        ui.press("Yes")
        status = app.wait(timeout=30)
        assert status == 0, f"the app ended with status {status}"
        print("the missing-dependency dialog appeared; the app closed with status 0")
        print("1 passed, 0 failed")
        return 0
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed")
        return 1
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
