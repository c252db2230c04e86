#!/usr/bin/python3
"""End-to-end test of the main task: the real velumi-desktop, run as a separate process on an X display
(Xvfb) in a private desktop session (desktop_session.py) against the local provisioning service on the
development build's ports, driven through its accessibility tree with real mouse clicks and key presses
and, in places, the controls' accessibility actions as a screen reader uses them (ui.py), as a user would:

    sign in -> "No profile installed" -> install -> "Valid" -> request new -> the connection removed
    behind the app's back ("Not set up on this computer", "Reinstall") -> rename -> account page
    -> proxy with credentials -> revoke -> export the log -> reset -> close with confirmation (exit status 0)

After each step the outcome is checked from outside: the connection in NetworkManager's own daemon (in a
namespace of its own), the keyring items, the service's profiles, the files. The proof that the computer
is really equipped is an EAP-TLS authentication (tests/support/radius/eap-tls-proof: eapol_test against
FreeRADIUS, which trusts the service's client CA and its CRL) with exactly what NetworkManager holds:
Access-Accept after the installation and after "Request new"; the replaced and the revoked certificates
are refused. At the end a scan looks for the tokens, the private
key and the proxy password in standard output, the log database, the exported log and every file
another user could read.

Usage: main_task.py --app BIN --service BIN --ca-dir DIR --source-dir DIR [--ports A,B,C]
                    [--keep] [--screenshots DIR]
"""

import base64
import glob
import json
import os
import re
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from connect_proxy import ConnectProxy  # noqa: E402
from desktop_session import DesktopSession, argument_parser, network_manager_unavailable  # noqa: E402
from secret_scan import SecretScan, files_readable_by_others  # noqa: E402

PROXY_USER = "e2e-user"
PROXY_PASSWORD = "pr0xy-Pa55word-e2e"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class MainTask:
    # The secrets of the signed-in session that a reset must leave nowhere in the app's own memory.
    SESSION_SECRETS = ("access-token", "refresh-token", "id-token", "PKCS#12 bundle")

    def __init__(self, args):
        self.args = args
        self.session = DesktopSession.from_arguments(args)
        self.scan = SecretScan()
        self.app = None
        self.ui = None
        self.step_name = "start"
        self.proxy = None
        self.exported = None
        self.output_path = None
        self.shot = 0

    # -- running ---------------------------------------------------------------------------------------

    def run(self):
        started = time.monotonic()
        try:
            self.session.start()
            print(f"session in {self.session.root} on display {self.session.env['DISPLAY']}", flush=True)
            self.start_app()
            for step in (self.sign_in, self.install, self.request_new, self.not_set_up, self.rename,
                         self.account_page, self.use_proxy,
                         self.revoke, self.export_log, self.reset, self.close):
                self.step_name = step.__name__
                began = time.monotonic()
                step()
                self.note_step_for_stall_probe(began)
                self.screenshot()
                print(f"ok   {self.step_name} ({time.monotonic() - began:.1f} s)", flush=True)
            self.step_name = "scan"
            self.scan_for_secrets()
            print(f"ok   scan for {', '.join(sorted(self.scan.secrets))}", flush=True)
        except Exception:
            print(f"FAIL {self.step_name}", flush=True)
            traceback.print_exc()
            self.screenshot("failure")
            self.print_app_output()
            return False
        finally:
            if self.app is not None and self.app.poll() is None:
                self.app.kill()
                self.app.wait()
            if self.proxy is not None:
                self.proxy.stop()
            self.session.stop(keep=self.args.keep)
            print(f"took {time.monotonic() - started:.1f} s", flush=True)
        return True

    def note_step_for_stall_probe(self, began):
        """With VELUMI_STALL_LOG set (the app's stall probe), each step's time span goes to FILE.steps."""
        if os.environ.get("VELUMI_STALL_LOG"):
            with open(os.environ["VELUMI_STALL_LOG"] + ".steps", "a") as steps:
                steps.write(f"{self.step_name} {began:.3f} {time.monotonic():.3f}\n")

    def start_app(self):
        tmp = os.path.join(self.session.root, "tmp")
        os.makedirs(tmp, exist_ok=True)
        os.chmod(tmp, 0o1777)
        self.output_path = self.session.app_output
        # The memory scan asks AddressSanitizer who allocated each block that holds a secret; a block
        # that has left the sanitizer's quarantine has no history left. The default (256 MB) is used
        # up by the end of this test; 1 GB keeps the history of every block it frees. (A build without
        # the sanitizer ignores the setting.)
        options = os.environ.get("ASAN_OPTIONS", "")
        os.environ["ASAN_OPTIONS"] = f"{options}:quarantine_size_mb=1024" if options else "quarantine_size_mb=1024"
        self.app, self.ui = self.session.start_app([self.args.app], TMPDIR=tmp)
        self.check_window_class()

    def check_window_class(self):
        """Docks group the window with the desktop entry by its class: they must agree."""
        entry = os.path.join(self.args.source_dir, "packaging/org.velumi.Connect.desktop.in")
        with open(entry) as text:
            wm_class = re.search(r"^StartupWMClass=(.*)$", text.read(), re.M).group(1)
        wm_class = wm_class.replace("@VELUMI_APP_ID@", "org.velumi.Connect")
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.session.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        classes = re.findall(r'\("([^"]*)" "([^"]*)"\)', tree)
        check(("velumi-desktop", wm_class) in classes,
              f"no window of class {wm_class!r} (the desktop entry's StartupWMClass); windows: {classes}")

    def screenshot(self, name=None):
        if not self.args.screenshots or "DISPLAY" not in self.session.env:
            return
        os.makedirs(self.args.screenshots, exist_ok=True)
        self.shot += 1
        path = os.path.join(self.args.screenshots, f"{self.shot:02d}-{name or self.step_name}.png")
        subprocess.run(["import", "-display", self.session.env["DISPLAY"], "-window", "root", path],
                       env=self.session.env, check=False)

    def print_app_output(self):
        if self.output_path is None:
            return
        try:
            with open(self.output_path, encoding="utf-8", errors="replace") as text:
                lines = text.read().splitlines()
            print("--- last lines of velumi-desktop's output", *lines[-40:], sep="\n")
        except OSError:
            pass

    def confirm(self, question_part, button="Confirm"):
        self.ui.wait_for(contains=question_part)
        self.ui.press(button)
        self.ui.wait_gone(contains=question_part)

    def wait_until(self, what, probe, timeout=30):
        deadline = time.monotonic() + timeout
        while not probe():
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.3)

    # -- the steps -------------------------------------------------------------------------------------

    def sign_in(self):
        self.ui.press("Login")
        # The service's sign-in page submits itself; the window closes on the callback.
        self.ui.wait_for("list item", "My Account")
        self.ui.wait_for(contains="No profile installed")
        items = self.session.keyring_items()
        for key in ("access-token", "refresh-token", "id-token"):
            check(key in items, f"no keyring item {key!r} after signing in (items: {sorted(items)})")
            self.scan.add(key, items[key])
        check("user-profile" not in items, "a device profile is stored before any was installed")
        check(self.session.nm_connections() == [], "NetworkManager holds a connection before any was installed")

    def dismiss_installed_notice(self):
        """The notice after every installation: eduroam now works without the app."""
        self.ui.wait_for(contains="connects to eduroam by itself", timeout=60)
        self.ui.press("Ok")
        self.ui.wait_gone(contains="connects to eduroam by itself")

    def install(self):
        self.ui.press("Install new profile")
        self.confirm("This will remove other eduroam configurations")
        self.dismiss_installed_notice()
        self.ui.wait_for(name="Valid", timeout=60)

        items = self.session.keyring_items()
        check("user-profile" in items, f"no keyring item 'user-profile' after installing (items: {sorted(items)})")
        self.remember_profile_secrets(items["user-profile"])

        connections = self.session.nm_connections()
        check(len(connections) == 1, f"expected one connection in NetworkManager, found {len(connections)}")
        settings = connections[0]
        check(settings["802-11-wireless"]["ssid"] == "eduroam", f"SSID is {settings['802-11-wireless']['ssid']!r}")
        eap = settings["802-1x"]
        check(eap.get("eap") == ["tls"], f"EAP methods {eap.get('eap')}")
        check(eap.get("identity"), "no identity in the connection")
        for key in ("ca-cert", "client-cert", "private-key"):
            path = eap[key].rstrip("\0")
            check(path.startswith("file:///"), f"{key} is not an absolute file path: {path[:40]!r}")
            path = path[len("file://"):]
            check(os.path.isfile(path), f"{key} file {path} is missing")
            mode = os.stat(path).st_mode & 0o777
            check(mode == 0o600, f"{key} file {path} has mode {oct(mode)}")
            if key == "private-key":
                with open(path) as key_file:
                    text = key_file.read()
                check("-----BEGIN ENCRYPTED PRIVATE KEY-----" in text, "the private key file is not encrypted")
                self.scan.add_pem_blocks("private key file", text)
        check(eap.get("private-key-password"), "NetworkManager holds no password for the private key")
        self.scan.add("private key password", eap["private-key-password"])
        self.connection_id = settings["connection"]["uuid"]

        profiles = self.session.control("GET", "/control/profiles")
        active = [p for p in profiles_of(profiles) if not p.get("revoked")]
        check(len(active) == 1, f"the service lists {len(active)} active profiles, expected 1")
        self.first_files = os.path.join(self.session.root, "proof-first")
        self.expect_proof("the installed connection", 0, "--save", self.first_files)
        # The plain private key lives only as long as its encryption takes; the key password in no copy
        # of the app's own (the serialized D-Bus message that hands it to NetworkManager lies in GLib's
        # buffers, freed there without being overwritten: reported, not counted).
        found = self.report_memory("after the install")
        plain = [label for label in found if label.startswith("private key #") or label == "private key password"]
        check(not plain, f"the app's memory holds {', '.join(plain)} after the install")

    def request_new(self):
        serial = self.active_serial()
        name = json.loads(self.session.keyring_items()["user-profile"])["name"]
        self.session.control("DELETE", "/control/requests")
        self.ui.press("Request new")
        self.confirm("A new profile will be installed on this computer and the current one revoked.",
                     button="Request new")
        self.dismiss_installed_notice()
        self.wait_until("a new profile at the service", lambda: self.active_serial() not in (None, serial),
                        timeout=60)
        self.ui.wait_for(name="Valid", timeout=60)
        # The new profile first, the old one revoked only once it is installed.
        requests = [(r["method"], r["path"]) for r in self.session.control("GET", "/control/requests")
                    if r["method"] in ("POST", "DELETE") and r["path"].startswith("/api/profile")]
        check([method for method, _ in requests] == ["POST", "DELETE"],
              f"Request new asked the service for {requests}, expected the new profile, then the revocation")
        check(requests[1][1] == f"/api/profile/{serial}", f"Request new revoked {requests[1][1]}, not {serial}")
        kept = json.loads(self.session.keyring_items()["user-profile"])["name"]
        check(kept == name, f"the new profile is named {kept!r}, the old one was {name!r}")
        self.wait_until("the new profile's connection in NetworkManager", lambda: [
            c["connection"]["uuid"] for c in self.session.nm_connections()] not in ([], [self.connection_id]),
            timeout=60)
        connections = self.session.nm_connections()
        check(len(connections) == 1, f"expected one connection after Request new, found {len(connections)}")
        self.connection_id = connections[0]["connection"]["uuid"]
        self.remember_profile_secrets(self.session.keyring_items()["user-profile"])
        self.scan.add("private key password (new)", connections[0]["802-1x"]["private-key-password"])
        self.expect_proof("the new profile's connection", 0)
        self.expect_replay("the replaced certificate (revoked by Request new)", self.first_files, 1)

    def not_set_up(self):
        """The eduroam connection removed behind the app's back: the card says so, and Reinstall mends it."""
        self.session.nm_delete_connections()
        self.ui.press("Refresh")
        self.ui.wait_for(name="Not set up on this computer", timeout=60)
        self.screenshot("not-set-up")
        self.ui.press("Reinstall")
        self.confirm("You might need to restart your PC", button="Ok")
        self.dismiss_installed_notice()
        self.ui.wait_for(name="Valid", timeout=60)
        connections = self.session.nm_connections()
        check(len(connections) == 1, f"expected one connection after Reinstall, found {len(connections)}")
        self.connection_id = connections[0]["connection"]["uuid"]
        self.scan.add("private key password (reinstalled)", connections[0]["802-1x"]["private-key-password"])
        self.expect_proof("the reinstalled connection", 0)

    def active_serial(self):
        active = [p for p in profiles_of(self.session.control("GET", "/control/profiles")) if not p.get("revoked")]
        return active[0].get("serial") if len(active) == 1 else None

    def expect_proof(self, what, status, *extra):
        radius_name = json.loads(self.session.keyring_items()["user-profile"])["radiusCN"]
        got, output = self.session.eap_tls_proof("check", "--radius-dir", self.session.radius_dir,
                                                 "--radius-name", radius_name, *extra)
        check(got == status, f"EAP-TLS with {what}: exit {got}, expected {status}: {output}")
        print(f"     EAP-TLS with {what}: {output.splitlines()[-1] if output else ''}", flush=True)

    def expect_replay(self, what, saved, status, reason="certificate revoked"):
        got, output = self.session.eap_tls_proof("replay", "--radius-dir", self.session.radius_dir, saved)
        check(got == status, f"EAP-TLS with {what}: exit {got}, expected {status}: {output}")
        check(status == 0 or reason in output, f"EAP-TLS with {what} failed, but not with {reason!r}: {output}")
        print(f"     EAP-TLS with {what}: {output.splitlines()[-1] if output else ''}", flush=True)

    def rename(self):
        # Confirming the unchanged name sends nothing.
        self.session.control("DELETE", "/control/requests")
        # The buttons carry the profile's name ("Rename Debian GNU/Linux").
        rename = self.ui.wait_for("push button", contains="Rename ").name
        name = rename[len("Rename "):]
        self.ui.press(rename)
        self.ui.press(f"Save the name of {name}")
        self.ui.wait_for("push button", rename)
        puts = [r for r in self.session.control("GET", "/control/requests") if r["method"] == "PUT"]
        check(not puts, f"an unchanged name was sent: {puts}")

        new_name = "e2e laptop"
        self.ui.press(rename)
        field = self.ui.wait_for("text", "Profile name")
        self.ui.wait("the name box to be editable", lambda: field.enabled)
        field.type(new_name, replace=True)
        self.ui.wait("the typed name", lambda: field.text == new_name, timeout=10)
        self.ui.press(f"Save the name of {new_name}")
        self.ui.wait_for("push button", f"Rename {new_name}")
        self.wait_until("the new name at the service", lambda: any(
            p.get("name") == new_name for p in profiles_of(self.session.control("GET", "/control/profiles"))))
        self.wait_until("the new name in the keyring", lambda: json.loads(
            self.session.keyring_items()["user-profile"]).get("name") == new_name)

    def remember_profile_secrets(self, record_text):
        record = json.loads(record_text)
        bundle = record["data"]  # the PKCS#12 bundle, Base64
        self.scan.add("PKCS#12 bundle", bundle)
        password = record["password"]
        self.scan.add("PKCS#12 password", password)
        # The private key itself, as the bundle holds it.
        key = subprocess.run(
            ["openssl", "pkcs12", "-nocerts", "-nodes", "-passin", f"pass:{password}"],
            input=base64_decode(bundle), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        if not key:
            key = subprocess.run(
                ["openssl", "pkcs12", "-legacy", "-nocerts", "-nodes", "-passin", f"pass:{password}"],
                input=base64_decode(bundle), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        check(b"PRIVATE KEY" in key, "the stored PKCS#12 bundle holds no private key that openssl can read")
        self.scan.add_pem_blocks("private key", key.decode())

    def account_page(self):
        self.ui.activate("My Account", role="list item")
        self.ui.wait_for(contains="Account active")
        self.ui.wait_for(contains="Profile count: 1 / 5")
        payload = self.session.keyring_items()["id-token"].split(".")[1]
        claims = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        pairwise = self.ui.wait_for(name="Pairwise ID")
        shown = pairwise.accessible.get_description()
        check(shown == claims["pairwise_id"],
              f"the pairwise ID reads {shown!r} to a screen reader, expected {claims['pairwise_id']!r}")
        self.ui.press("Home", role="list item")
        self.ui.wait_for(contains="Valid")

    def use_proxy(self):
        self.proxy = ConnectProxy(PROXY_USER, PROXY_PASSWORD)
        self.scan.add("proxy password", PROXY_PASSWORD)
        self.ui.press("Settings", role="list item")
        switch = self.ui.press("Use a proxy server", role="check box")
        self.ui.wait("the proxy switch to be on", lambda: switch.checked)
        self.ui.fill(self.ui.wait_for(role="text", name="Address"), "127.0.0.1")
        self.ui.fill(self.ui.wait_for(role="text", name="Port"), str(self.proxy.port))
        self.ui.fill(self.ui.wait_for(role="text", name="Username"), PROXY_USER)
        self.ui.fill(self.ui.wait_for(role="password text"), PROXY_PASSWORD, hidden=True)
        self.ui.press("Save")
        self.ui.wait_for(name="Saved", timeout=10)
        self.wait_until("the proxy configuration in the keyring",
                        lambda: "proxy-config" in self.session.keyring_items())
        check(PROXY_PASSWORD in self.session.keyring_items()["proxy-config"],
              "the stored proxy configuration lacks the password")
        # Back home: the reload goes through the proxy, with the credentials.
        self.ui.press("Home", role="list item")
        self.ui.wait_for(contains="Valid", timeout=60)
        check(self.proxy.tunnels, f"the app opened no tunnel through the proxy (refused: {self.proxy.refused})")

    def revoke(self):
        self.revoked_files = os.path.join(self.session.root, "proof-revoked")
        self.expect_proof("the connection before the revocation", 0, "--save", self.revoked_files)
        self.ui.press(self.ui.wait_for("push button", contains="Revoke ").name)
        self.confirm("Devices using this profile will lose connection to eduroam.")
        self.ui.wait_for(contains="No profile installed", timeout=60)
        self.wait_until("the connection to be removed from NetworkManager",
                        lambda: self.session.nm_connections() == [])
        items = self.session.keyring_items()
        check("user-profile" not in items, "the revoked profile is still in the keyring")
        profiles = profiles_of(self.session.control("GET", "/control/profiles"))
        check(profiles and all(p.get("revoked") for p in profiles),
              f"the service still has an active profile: {profiles}")
        wifi_files = glob.glob(os.path.join(self.session.data_dir, "wifi", "*"))
        check(not wifi_files, f"certificate files stay after the revocation: {wifi_files}")
        absent, output = self.session.eap_tls_proof("absent")
        check(absent == 0, output)
        self.expect_replay("the revoked certificate", self.revoked_files, 1)

    def export_log(self):
        self.ui.press("Settings", role="list item")
        self.ui.press("Export log file")
        notice = self.ui.wait_for(contains="Log file exported to")
        text = notice.text if "Log file exported to" in notice.text else notice.name
        self.ui.press("Ok")
        path = text.split("Log file exported to", 1)[1].strip()
        check(os.path.isfile(path), f"the exported log {path!r} does not exist")
        check(path.startswith(self.session.downloads), f"the log was exported to {path}, not the download folder")
        check(":" not in os.path.basename(path), f"the exported file name has a colon: {path}")
        self.exported = path

    def reset(self):
        self.ui.press("Reset this app")
        self.confirm("All application data and the configured eduroam profile will be deleted.")
        self.ui.wait_for("push button", "Login")
        self.wait_until("the keyring to be empty", lambda: self.session.keyring_items() == {})
        check(self.session.nm_connections() == [], "a connection stays in NetworkManager after the reset")
        absent, output = self.session.eap_tls_proof("absent")
        check(absent == 0, output)
        self.expect_replay("the revoked certificate after the reset", self.revoked_files, 1)
        # Required: no plain private key, no PKCS#12 password and no key password outside NetworkManager's
        # D-Bus messages.
        found = self.report_memory("after the reset")
        kept = [label for label in found if label.startswith("private key #") or label == "PKCS#12 password"
                or (label.startswith("private key password") and not label.endswith("(in a D-Bus message)"))]
        check(not kept, f"the app's memory holds {', '.join(kept)} after the reset")
        # Required: no token and no bundle where the app handles them (answers, JSON, keyring texts,
        # headers, forms), only in Qt Network's HTTP thread's buffers. Not required: the proxy
        # password, which Qt Quick's text field keeps as typed and shown.
        kept = self.session_secrets_after_reset()
        print(f"memory after the reset, outside Qt Network's buffers: {', '.join(kept) if kept else 'none'}",
              flush=True)
        check(not kept, f"the app's memory holds {', '.join(kept)} after the reset")

    def report_memory(self, when):
        """Which of the secrets known so far the app's memory holds (development build: dumpable)."""
        passed_on = {label: "private-key-password" for label in self.scan.secrets
                     if label.startswith("private key password")}
        places = [] if os.environ.get("VELUMI_E2E_MEMORY_PLACES") else None
        found = self.scan.find_in_memory(self.app.pid, passed_on=passed_on, places=places)
        print(f"memory {when}: {', '.join(found) if found else 'none'} "
              f"(of {', '.join(sorted(self.scan.secrets))})", flush=True)
        if places:
            self.describe_places(when, places)
        return found

    def describe_places(self, when, places):
        """For finding the holders of the copies (VELUMI_E2E_MEMORY_PLACES=FILE): each copy's address
        and the bytes around it and, in an AddressSanitizer build, what the sanitizer knows of the
        block there (its allocation and release)."""
        accounts = self.sanitizer_accounts([address for _, address in places])
        with open(os.environ["VELUMI_E2E_MEMORY_PLACES"], "a") as out, \
                open(f"/proc/{self.app.pid}/mem", "rb", 0) as mem:
            out.write(f"== {when}\n")
            for label, address in sorted(set(places)):
                mem.seek(max(address - 96, 0))
                out.write(f"{label} at {address:#x}: {mem.read(224)!r}\n")
                out.write(accounts.get(address, "") + "\n")

    def sanitizer_build(self):
        with open(f"/proc/{self.app.pid}/maps") as maps:
            return "libasan" in maps.read()

    def sanitizer_accounts(self, addresses):
        """What AddressSanitizer knows of the block at each address (address -> its report: the
        block, the threads and stacks that allocated and freed it); empty unless the app is an ASan
        build. Asked through gdb (__asan_describe_address), which the sanitizer answers on the app's
        standard error."""
        addresses = sorted(set(addresses))
        if not addresses or not self.sanitizer_build():
            return {}
        before = os.path.getsize(self.output_path)
        commands = []
        for address in addresses:
            commands += ["-ex", f"call (void)__asan_describe_address({address:#x})"]
        subprocess.run(["gdb", "-p", str(self.app.pid), "-batch", "-nx"] + commands,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        with open(self.output_path, errors="replace") as output:
            output.seek(before)
            text = output.read()
        if os.environ.get("VELUMI_E2E_MEMORY_PLACES"):
            with open(os.environ["VELUMI_E2E_MEMORY_PLACES"] + ".raw", "a") as raw:
                raw.write(f"== {len(addresses)} addresses\n{text}\n")
        accounts = {}
        for report in re.split(r"\n(?=(?:Address )?0x[0-9a-f]+ is )", text):
            found = re.match(r"(?:Address )?(0x[0-9a-f]+) is ", report.lstrip())
            if found:
                accounts[int(found.group(1), 16)] = report.strip()
        return accounts

    def session_secrets_after_reset(self):
        """The tokens and the bundle where the app handles them. In a development build: on the UI
        thread's heap (the C library's main arena; other threads allocate from arenas of their own).
        In an AddressSanitizer build (one allocator for all threads): in any block that Qt Network's
        HTTP thread did not allocate. Copies in that thread's blocks (its serialized requests, the
        answers' bytes as they came off the connection) are Qt's, outside the app's reach."""
        session = [label for label in self.scan.secrets if label in self.SESSION_SECRETS]
        if not self.sanitizer_build():
            return self.scan.find_in_memory(self.app.pid, labels=session, mappings=("[heap]",))
        places = []
        self.scan.find_in_memory(self.app.pid, labels=session, places=places)
        accounts = self.sanitizer_accounts([address for _, address in places])
        with open(f"/proc/{self.app.pid}/status") as status:
            peak = re.search(r"^VmHWM:\s*(\d+)", status.read(), re.M).group(1)
        print(f"     the app's peak memory: {int(peak) // 1024} MiB", flush=True)
        network_thread = re.compile(r"^(?:previously )?allocated by thread T\d+ \(QNetworkAccessM\)", re.M)
        kept = sorted({(label, address) for label, address in places
                       if not network_thread.search(accounts.get(address, ""))})
        for label, address in kept:
            print(f"     {label} at {address:#x}: {accounts.get(address, 'no account')}", flush=True)
        return sorted({label for label, _ in kept})

    def close(self):
        # First as a screen reader would, through the buttons' accessibility actions.
        self.ui.activate("Close")
        self.ui.wait_for(contains="Are you sure you want to close this window?")
        self.ui.activate("No")
        self.ui.wait_gone(contains="Are you sure you want to close this window?")
        check(self.app.poll() is None, "the app ended although the close was declined")
        self.ui.press("Close")
        self.ui.press("Yes")
        try:
            status = self.app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the app did not end within 30 s of the confirmed close")
        check(status == 0, f"the app ended with status {status}, expected 0")

    # -- the scan --------------------------------------------------------------------------------------

    def scan_for_secrets(self):
        # The tokens the app sent, as the service received them.
        for request in self.session.control("GET", "/control/requests"):
            for name, value in request.get("headers") or []:
                if name.lower() == "authorization" and value.lower().startswith("bearer "):
                    self.scan.add("access token (sent)", value[7:])
            body = request.get("body") or ""
            for key in ("refresh_token", "code", "code_verifier"):
                match = re.search(rf"(?:^|&){key}=([^&]+)", body)
                if match:
                    self.scan.add(f"{key} (sent)", match.group(1))
        check(self.scan.secrets, "no secrets were collected")

        leaks = []
        places = {"standard output": self.output_path,
                  "log database": os.path.join(self.session.data_dir, "my_logger.db"),
                  "exported log": self.exported}
        for place, path in places.items():
            check(path and os.path.isfile(path), f"no {place} to scan ({path})")
            leaks += [f"{label} in the {place}" for label in self.scan.find_in_file(path)]
        keyrings = os.path.join(self.session.env["XDG_DATA_HOME"], "keyrings")
        for root in (self.session.home, os.path.join(self.session.root, "tmp")):
            for path in files_readable_by_others(root, exclude={keyrings}):
                leaks += [f"{label} in {path}, which other users can read" for label in self.scan.find_in_file(path)]
        check(not leaks, "secrets where they must not be:\n  " + "\n  ".join(leaks))

        # The log shows the steps that were taken.
        with open(places["log database"], encoding="utf-8") as db:
            log = db.read()
        for text in ("Starting velumi-desktop", "Requesting new profile for", "Revoking profile"):
            check(text in log, f"the log database lacks {text!r}")


def profiles_of(answer):
    return answer or []


def base64_decode(text):
    return base64.b64decode(text + "=" * (-len(text) % 4))


def main():
    parser = argument_parser(__doc__.splitlines()[0])
    parser.add_argument("--keep", action="store_true", help="keep the session folder")
    parser.add_argument("--screenshots", help="save a screenshot after each step into this folder")
    args = parser.parse_args()
    unavailable = network_manager_unavailable()
    if unavailable:
        # A CI machine must be able to run it: there the lack is a failure, elsewhere a skip.
        print(f"{unavailable}: {'failed under CI' if os.environ.get('CI') == 'true' else 'skipped'}")
        return 1 if os.environ.get("CI") == "true" else 77
    passed = MainTask(args).run()
    print(f"{1 if passed else 0} passed, {0 if passed else 1} failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
