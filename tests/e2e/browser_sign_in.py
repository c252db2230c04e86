#!/usr/bin/python3
"""End-to-end test of the sign-in in the user's web browser and of the single instance: the real
velumi-desktop on a virtual X display, with a private HOME whose desktop settings (mimeapps.list) send
https URLs to a stand-in browser (stand_in_browser.py) and velumi: URLs to the package's own desktop
entry (Exec=velumi-desktop %u). "Sign in with your web browser" must open the authorize URL through
xdg-open and show the wait with a Cancel button; the stand-in signs in on the local provisioning
service and hands the redirect to the desktop, which starts velumi-desktop again with it; that start
hands it over to the running app and ends, and the app is signed in. A plain later start ends too,
after bringing the running window forward. Then, after a reset, with an xdg-open that exits 1 as it
does when it finds no browser: the wait shows a message, the sign-in address as text and "Copy link";
the user opens that address in a browser of their own, and its redirect still signs the app in.

Usage: browser_sign_in.py --app BIN --service BIN --ca-dir DIR --source-dir DIR --desktop-entry FILE
                          [--ports A,B,C]
"""

import json
import os
import subprocess
import sys
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, argument_parser  # noqa: E402


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if probe():
            return
        time.sleep(0.1)
    raise Failure(f"timed out after {timeout} s waiting for {what}")


def set_up_desktop(session, args):
    """The private HOME's desktop: velumi-desktop on PATH, the package's desktop entry for velumi:
    URLs, the stand-in browser for web pages."""
    bin_dir = os.path.join(session.root, "bin")
    applications = os.path.join(session.env["XDG_DATA_HOME"], "applications")
    os.makedirs(bin_dir)
    os.makedirs(applications, exist_ok=True)
    os.symlink(os.path.abspath(args.app), os.path.join(bin_dir, "velumi-desktop"))
    paths = {"log": os.path.join(session.root, "browser.json"), "go": os.path.join(session.root, "browser.go")}
    browser = os.path.join(bin_dir, "velumi-stand-in-browser")
    with open(browser, "w") as script:
        script.write("#!/bin/sh\nexec /usr/bin/python3 {} --log {} --go {} --ca {} \"$@\"\n".format(
            os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_browser.py"),
            paths["log"], paths["go"], os.path.join(args.ca_dir, "ca.pem")))
    os.chmod(browser, 0o755)
    with open(os.path.join(applications, "velumi-stand-in-browser.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                    "Exec=velumi-stand-in-browser %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(args.desktop_entry) as source, open(os.path.join(applications, "org.velumi.Connect.desktop"),
                                                  "w") as entry:
        text = source.read()
        check("MimeType=x-scheme-handler/velumi;" in text, "the desktop entry does not handle velumi: URLs")
        entry.write(text)
    with open(os.path.join(session.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\n"
                       "x-scheme-handler/https=velumi-stand-in-browser.desktop\n"
                       "x-scheme-handler/http=velumi-stand-in-browser.desktop\n"
                       "x-scheme-handler/velumi=org.velumi.Connect.desktop\n")
    # xdg-open, unless the file FAIL exists: then it fails as xdg-open does without a browser.
    paths["xdg_fail"] = os.path.join(session.root, "xdg-open.fail")
    xdg_open = os.path.join(bin_dir, "xdg-open")
    with open(xdg_open, "w") as script:
        script.write("#!/bin/sh\nif [ -e {} ]; then\n"
                     "    echo \"xdg-open: no method available for opening '$1'\" >&2\n    exit 1\nfi\n"
                     "exec /usr/bin/xdg-open \"$@\"\n".format(paths["xdg_fail"]))
    os.chmod(xdg_open, 0o755)
    session.env["PATH"] = bin_dir + os.pathsep + session.env.get("PATH", "/usr/bin:/bin")
    # No desktop environment: xdg-open's own generic way, which reads mimeapps.list.
    for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DEFAULT_BROWSER"):
        session.env.pop(name, None)
    return paths


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--desktop-entry", required=True)
    args = parser.parse_args()

    session = DesktopSession.from_arguments(args)
    app = None
    keep = False
    try:
        session.start()
        paths = set_up_desktop(session, args)
        app, ui = session.start_app([args.app])

        # The browser opens on the authorize URL; the app waits for it, with a Cancel button.
        ui.press("Sign in with your web browser")
        wait_until("the stand-in browser to be started by xdg-open", lambda: os.path.exists(paths["log"]))
        ui.wait_for(contains="Continue the sign-in in your web browser")
        ui.wait_for("push button", "Cancel")
        with open(paths["log"]) as log:
            opened = urllib.parse.urlsplit(json.load(log)["opened"])
        query = dict(urllib.parse.parse_qsl(opened.query))
        check(opened.scheme == "https" and opened.path == "/oauth/authorize",
              f"the browser was opened on {opened.scheme}://{opened.netloc}{opened.path}")
        check(query.get("redirect_uri") == "velumi://callback", f"redirect_uri {query.get('redirect_uri')}")
        check(query.get("code_challenge_method") == "S256" and len(query.get("code_challenge", "")) == 43,
              "no S256 code challenge")
        check(len(query.get("state", "")) == 12 and len(query.get("nonce", "")) == 12, "no state or nonce")

        # The user signs in in the browser; the desktop starts velumi-desktop with the redirect.
        open(paths["go"], "w").close()
        def browser_done():
            with open(paths["log"]) as log:
                record = json.load(log)
            return "handler_status" in record or "error" in record
        wait_until("the stand-in browser to finish", browser_done, timeout=120)
        with open(paths["log"]) as log:
            record = json.load(log)
        check("error" not in record, f"the stand-in browser failed: {record.get('error')}")
        check(record["redirect"].startswith("velumi://callback?"), "the redirect is no velumi: URL")
        check(record["handler_status"] == 0,
              f"the started velumi-desktop ended with {record['handler_status']}: {record['handler_output']}")
        check("runs already" in record["handler_output"],
              f"the started velumi-desktop did not hand over: {record['handler_output']}")
        print(f"the second velumi-desktop handed over the redirect and ended in {record['handler_seconds']} s")

        ui.wait_for("list item", "My Account", timeout=60)
        keys = set(session.keyring_items())
        check({"access-token", "refresh-token", "id-token"} <= keys, f"the keyring holds {sorted(keys)} after the sign-in")
        check(app.poll() is None, "the running app ended")

        # A plain later start brings the running window forward and ends.
        started = time.monotonic()
        plain = subprocess.run(["velumi-desktop"], env=session.app_env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        text = plain.stdout.decode(errors="replace")
        check(plain.returncode == 0 and "runs already" in text,
              f"a plain later start ended with {plain.returncode}: {text}")
        print(f"a plain later start handed over and ended in {time.monotonic() - started:.1f} s")
        check(app.poll() is None, "the running app ended")

        # Signed out by the reset, the sign-in again, with a browser that cannot be started.
        ui.press("Settings", role="list item")
        ui.press("Reset this app")
        ui.wait_for(contains="All application data and the configured eduroam profile will be deleted.")
        ui.press("Confirm")
        ui.wait_for("push button", "Login", timeout=60)
        open(paths["xdg_fail"], "w").close()
        ui.press("Sign in with your web browser")
        ui.wait_for(contains="Your web browser could not be opened. Open this address in a web browser to sign in:")
        ui.wait_for("push button", "Copy link")
        ui.wait_for("push button", "Cancel")
        check(not ui.shows("Continue the sign-in in your web browser"), "the wait still says the browser continues")
        address = ui.wait_for(name="Sign-in address").text
        shown = urllib.parse.urlsplit(address)
        check(shown.scheme == "https" and shown.path == "/oauth/authorize", f"the address shown is {address!r}")
        with open(session.app_output, errors="replace") as output:
            logged = output.read().count("The web browser could not be started for the sign-in")
        check(logged == 1, f"the browser's failure was logged {logged} times")
        # The user opens it in another browser; its redirect comes back through the desktop.
        os.remove(paths["xdg_fail"])
        other = {"log": os.path.join(session.root, "other-browser.json"),
                 "go": os.path.join(session.root, "other-browser.go")}
        open(other["go"], "w").close()
        subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "stand_in_browser.py"),
                        "--log", other["log"], "--go", other["go"], "--ca", os.path.join(args.ca_dir, "ca.pem"),
                        address], env=session.env, timeout=120, check=False)
        with open(other["log"]) as log:
            record = json.load(log)
        check("error" not in record, f"the other browser failed: {record.get('error')}")
        check(record.get("handler_status") == 0, f"the redirect's velumi-desktop ended with {record.get('handler_status')}")
        ui.wait_for("list item", "My Account", timeout=60)
        check({"access-token", "refresh-token"} <= set(session.keyring_items()), "not signed in again")
        print(f"with an xdg-open that fails, the wait showed {address[:40]}... and its redirect signed in")

        ui.press("Close")
        ui.press("Yes")
        status = app.wait(timeout=30)
        check(status == 0, f"the app ended with status {status}")
        print("1 passed, 0 failed")
        return 0
    except Exception:
        traceback.print_exc()
        keep = os.environ.get("VELUMI_E2E_KEEP") == "1"
        if keep:
            print(f"kept {session.root}")
        print("0 passed, 1 failed")
        return 1
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        session.stop(keep=keep)


if __name__ == "__main__":
    sys.exit(main())
