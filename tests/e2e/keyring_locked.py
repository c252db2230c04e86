#!/usr/bin/python3
"""End-to-end test of a keyring that is locked when the sign-in stores the tokens: the real
velumi-desktop starts with the keyring open (nothing stored, so the login screen shows its Login
button), the keyring is then locked where no unlock prompt can be shown (the prompter that the session
bus would start gets no display), and the web sign-in that follows the press on "Login" cannot store
the tokens. The login screen must tell the user about the keyring, keep the Login button, and log the
failure; the app must close normally.

Usage: keyring_locked.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C]
"""

import os
import subprocess
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser  # noqa: E402

KEYRING_MESSAGE = "The keyring could not be used"


def lock_keyring(env):
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=:99999"], env=env,
                   stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                    "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                    "['/org/freedesktop/secrets/collection/login']"],
                   env=env, stdout=subprocess.DEVNULL, check=True)


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    args = parser.parse_args()

    session = DesktopSession.from_arguments(args)
    app = None
    try:
        session.start()
        app, ui = session.start_app([args.app])
        assert not ui.find_all(contains=KEYRING_MESSAGE), "a keyring message before anything failed"

        lock_keyring(session.env)
        ui.press("Login")
        ui.wait_for(contains=KEYRING_MESSAGE, timeout=120)
        assert ui.find_all("push button", "Login"), "the Login button is gone after the keyring message"
        assert not ui.find_all("list item", "My Account"), "the main window opened without stored tokens"
        assert app.poll() is None, "the app ended after the keyring message"
        with open(os.path.join(session.data_dir, "my_logger.db"), encoding="utf-8") as log:
            assert "PlatformException during login" in log.read(), \
                "the log lacks 'PlatformException during login'"
        ui.press("Close")
        ui.press("Yes")
        status = app.wait(timeout=30)
        assert status == 0, f"the app ended with status {status}"
        print("the keyring message appeared on the login screen with Login; the app closed with status 0")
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
