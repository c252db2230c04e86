"""A private desktop session for running the real velumi-desktop from outside, as a user would:

- HOME and the XDG directories in a fresh folder, with a download folder and an NSS database that
  trusts the local provisioning service's CA (the sign-in window's web view reads it);
- an X display (Xvfb), so that the app's accessibility bridge and its windows are real;
- a private D-Bus session with an unlocked gnome-keyring; the accessibility bus starts on it on demand;
- NetworkManager's own daemon in a network and mount namespace of its own, on a private system bus
  (tests/support/real-nm/start-real-nm; needs root);
- the local provisioning service on the development build's fixed ports, with its state in the folder.

Nothing of the machine's own session, keyring or NetworkManager is used. Everything started here ends
with stop().
"""

import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request


class SessionError(RuntimeError):
    pass


def _wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise SessionError(f"timed out after {timeout} s waiting for {what}")


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:  # a zombie has ended
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def network_manager_unavailable():
    """Why NetworkManager's own daemon cannot run here (root and namespaces), or None."""
    if os.geteuid() != 0:
        return "the real NetworkManager needs root"
    if subprocess.run(["unshare", "--net", "--mount", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        return "no network and mount namespaces here"
    if not shutil.which("NetworkManager"):
        return "NetworkManager is not installed (scripts/install-deps)"
    return None


def _port_in_use(port):
    with socket.socket() as probe:
        probe.settimeout(0.5)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def argument_parser(description):
    """The command line that every end-to-end test takes (--app, --service, --ca-dir, --source-dir,
    --ports); a test adds its own options. A test stopped from outside (ctest's time limit, Ctrl-C)
    unwinds from here on, so that the session's processes end too."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda received, _: sys.exit(128 + received))
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--app", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--ca-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--ports", default="47441,47442,47440", help="sign-in, API and control port")
    return parser


class DesktopSession:
    KEYRING_PASSWORD = "velumi-e2e-keyring"

    def __init__(self, source_dir, service, ca_dir, ports, service_options=(), screen="1280x900x24",
                 network_manager=True):
        self.source_dir = source_dir
        self.service_binary = service
        self.ca_dir = ca_dir
        self.auth_port, self.api_port, self.control_port = ports
        self.service_options = list(service_options)
        self.screen = screen
        self.network_manager = network_manager
        self.root = tempfile.mkdtemp(prefix="velumi-e2e.")
        os.chmod(self.root, 0o700)
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        self.env = {}
        self._processes = []  # (name, Popen), stopped in reverse order

    @classmethod
    def from_arguments(cls, args, **options):
        """A session for the options of argument_parser()."""
        ports = tuple(int(port) for port in args.ports.split(","))
        return cls(args.source_dir, args.service, args.ca_dir, ports, **options)

    # -- set-up ---------------------------------------------------------------------------------------

    def start(self):
        for port in (self.auth_port, self.api_port, self.control_port):
            if _port_in_use(port):
                raise SessionError(
                    f"port {port} on 127.0.0.1 is in use (a scripts/run or a velumi-dev-service started "
                    "by hand?): the development build expects the local provisioning service there")
        self._make_home()
        self._start_display()
        if self.network_manager:
            self._start_network_manager()
        else:
            self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={self.root}/no-system-bus"
        self._start_service()
        self._start_session_bus_with_keyring()
        return self

    def _make_home(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "QT_", "DISPLAY", "XAUTHORITY",
                                      "SESSION_MANAGER", "GNOME_KEYRING", "SSH_AUTH"))}
        env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "LANGUAGE": "en",
            "LC_ALL": "",
        })
        for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[key], exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(self.home, "Downloads"), exist_ok=True)
        with open(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        nssdb = os.path.join(self.home, ".pki/nssdb")
        os.makedirs(nssdb)
        subprocess.run(["certutil", "-N", "-d", f"sql:{nssdb}", "--empty-password"], check=True, env=env)
        subprocess.run(["certutil", "-A", "-d", f"sql:{nssdb}", "-n", "velumi-dev-ca", "-t", "C,,",
                        "-i", os.path.join(self.ca_dir, "ca.pem")], check=True, env=env)
        self.env = env

    def _spawn(self, name, argv, **kwargs):
        log = open(os.path.join(self.root, f"{name}.log"), "wb")
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=kwargs.pop("stdout", log), stderr=log, **kwargs)
        self._processes.append((name, process))
        return process

    def _start_display(self):
        read_end, write_end = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                             "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise SessionError("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        self.env["QT_QUICK_BACKEND"] = "software"

    def _start_network_manager(self):
        starter = os.path.join(self.source_dir, "tests/support/real-nm/start-real-nm")
        done = subprocess.run([starter, os.path.join(self.root, "nm")], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
        out = done.stdout.split()
        if done.returncode != 0 or len(out) < 2:
            raise SessionError(f"NetworkManager did not start: {done.stderr.strip()}")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = out[0]
        self._nm_pids = [int(pid) for pid in out[1:]]  # the daemon, then its bus

    def _start_service(self):
        self.service_state = os.path.join(self.root, "dev-service")
        ready = os.path.join(self.root, "dev-service.out")
        with open(ready, "wb") as out:
            process = self._spawn("dev-service", [self.service_binary, "--state-dir", self.service_state,
                                                  "--ca-dir", self.ca_dir, "--auto-submit", "--log-requests",
                                                  *self.service_options], stdout=out)

        def is_ready():
            if process.poll() is not None:
                raise SessionError(f"velumi-dev-service ended with status {process.returncode} "
                                   f"(see {self.root}/dev-service.log)")
            with open(ready) as text:
                return text.read().startswith("READY ")
        _wait_for(is_ready, 30, "the local provisioning service")

    def _start_session_bus_with_keyring(self):
        address = f"unix:path={self.runtime}/bus"
        bus = self._spawn("session-bus", ["dbus-daemon", "--session", f"--address={address}", "--nofork",
                                          "--nopidfile", "--print-address=1"], stdout=subprocess.PIPE)
        if not bus.stdout.readline():
            raise SessionError("the private session bus did not start")
        bus.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], env=self.env,
                       input=self.KEYRING_PASSWORD.encode(), stdout=subprocess.DEVNULL, check=True)

    # -- the app --------------------------------------------------------------------------------------

    @property
    def app_output(self):
        """The file that holds the app's standard output and error."""
        return os.path.join(self.root, "velumi-desktop.out")

    def app_env(self, **extra_env):
        """The environment velumi-desktop runs in: the session's, as a desktop with a screen reader
        gives it, with the sanitizers' settings of the test run."""
        env = dict(self.env,
                   # Qt exposes its accessibility tree when asked; a desktop does this for a screen reader.
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   # The sign-in window's Chromium refuses to run as root with its sandbox: tests only.
                   QTWEBENGINE_DISABLE_SANDBOX="1",
                   **extra_env)
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def start_app(self, argv, **extra_env):
        """Starts velumi-desktop (argv, the executable last) in app_env(), its output into app_output,
        and waits for the login screen's Login button. Gives the process and a Ui on it; raises
        SessionError when the app ends before its window shows."""
        env = self.app_env(**extra_env)
        # The accessibility bus and its registry start on demand: have them running before the app
        # looks for them, so that a slow start cannot leave the app without its accessibility tree.
        os.environ.update({key: self.env[key] for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        from ui import Ui, desktop_ready  # needs the session's bus and display in the environment
        desktop_ready()
        with open(self.app_output, "wb") as output:
            app = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=subprocess.STDOUT)
        ui = Ui(app.pid, timeout=60)
        ui.wait("the app's window in the accessibility tree",
                lambda: app.poll() is not None or ui.find_all("push button", "Login"))
        if app.poll() is not None:
            raise SessionError(f"velumi-desktop ended at start with status {app.returncode}")
        return app, ui

    # -- what a test looks at -------------------------------------------------------------------------

    @property
    def data_dir(self):
        return os.path.join(self.env["XDG_DATA_HOME"], "org.velumi.Connect")

    @property
    def downloads(self):
        return os.path.join(self.home, "Downloads")

    def control(self, method, path, body=None):
        """A request to the service's control interface; gives the decoded JSON answer (or None)."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.control_port}{path}", data=data,
                                         method=method, headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            text = answer.read()
        return json.loads(text) if text else None

    @property
    def radius_dir(self):
        """What FreeRADIUS needs from the service: server certificate and key, client CA with its CRL."""
        return os.path.join(self.service_state, "radius")

    def eap_tls_proof(self, *arguments):
        """tests/support/radius/eap-tls-proof on the session's NetworkManager: (exit status, output)."""
        tool = os.path.join(self.source_dir, "tests/support/radius/eap-tls-proof")
        done = subprocess.run([tool, *arguments], env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=180)
        return done.returncode, done.stdout.strip()

    def nm_connections(self):
        """The connections in NetworkManager, with their settings and their 802.1x secrets."""
        script = (
            "import dbus, json, sys\n"
            "bus = dbus.SystemBus()\n"
            "NM = 'org.freedesktop.NetworkManager'\n"
            "settings = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager/Settings'),"
            " NM + '.Settings')\n"
            "def plain(v):\n"
            "    if isinstance(v, dbus.Array) and v.signature == 'y': return bytes(v).decode('latin-1')\n"
            "    if isinstance(v, (dbus.Array, list)): return [plain(x) for x in v]\n"
            "    if isinstance(v, (dbus.Dictionary, dict)): return {str(k): plain(x) for k, x in v.items()}\n"
            "    if isinstance(v, dbus.Boolean): return bool(v)\n"
            "    if isinstance(v, (dbus.String, dbus.ObjectPath)): return str(v)\n"
            "    return int(v) if isinstance(v, (int,)) else v\n"
            "out = []\n"
            "for path in settings.ListConnections():\n"
            "    c = dbus.Interface(bus.get_object(NM, path), NM + '.Settings.Connection')\n"
            "    settings = plain(c.GetSettings())\n"
            "    for name, values in plain(c.GetSecrets('802-1x')).items():\n"
            "        settings.setdefault(name, {}).update(values)\n"
            "    out.append(settings)\n"
            "json.dump(out, sys.stdout)\n")
        text = subprocess.run(["/usr/bin/python3", "-c", script], env=self.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        return json.loads(text)

    def nm_delete_connections(self):
        """Deletes every connection in NetworkManager, as another tool or the user would."""
        script = (
            "import dbus\n"
            "bus = dbus.SystemBus()\n"
            "NM = 'org.freedesktop.NetworkManager'\n"
            "settings = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager/Settings'),"
            " NM + '.Settings')\n"
            "for path in settings.ListConnections():\n"
            "    dbus.Interface(bus.get_object(NM, path), NM + '.Settings.Connection').Delete()\n")
        subprocess.run(["/usr/bin/python3", "-c", script], env=self.env, check=True)

    def keyring_items(self):
        """The app's keyring items: {key: secret}."""
        schema = ["xdg:schema", "org.velumi.Connect.Secret"]
        # secret-tool prints each item's attributes on standard error.
        found = subprocess.run(["secret-tool", "search", "--all", "--unlock", *schema], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
        keys = [line.split(" = ", 1)[1] for line in found.splitlines() if line.startswith("attribute.key = ")]
        return {key: subprocess.run(["secret-tool", "lookup", *schema, "key", key], env=self.env, check=True,
                                    stdout=subprocess.PIPE, text=True).stdout
                for key in keys}

    # -- tear-down ------------------------------------------------------------------------------------

    def stop(self, keep=False):
        # The daemon first, gone before its bus goes.
        for pid in getattr(self, "_nm_pids", []):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and _alive(pid):
                time.sleep(0.05)
            if _alive(pid):
                os.kill(pid, signal.SIGKILL)
        for _, process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
        for _, process in reversed(self._processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)
