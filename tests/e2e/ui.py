"""Drives a running program through its accessibility tree (AT-SPI), as a screen-reader user would:
find a control by its role and accessible name, press it, read the texts on screen, type into a field.

Import it only once DBUS_SESSION_BUS_ADDRESS and DISPLAY point at the program's session.
"""

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


class UiError(AssertionError):
    pass


def desktop_ready():
    """Starts the session's accessibility bus and registry (both start on demand) and waits for them."""
    Atspi.get_desktop(0).get_child_count()


class Node:
    """One accessible object, with the few facts a test needs."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def role(self):
        return self.accessible.get_role_name()

    @property
    def name(self):
        return self.accessible.get_name() or ""

    @property
    def text(self):
        """The object's own text (labels, text fields), else its name."""
        try:
            text = self.accessible.get_text_iface()
            if text is not None:
                return text.get_text(0, text.get_character_count())
        except Exception:
            pass
        return self.name

    def has_state(self, state):
        return self.accessible.get_state_set().contains(state)

    @property
    def enabled(self):
        return self.has_state(Atspi.StateType.ENABLED)

    @property
    def checked(self):
        return self.has_state(Atspi.StateType.CHECKED)

    def centre(self):
        box = self.accessible.get_extents(Atspi.CoordType.SCREEN)
        if box.width <= 0 or box.height <= 0:
            raise UiError(f"{self} has no area on the screen")
        return box.x + box.width // 2, box.y + box.height // 2

    def click(self):
        """A left click in the middle of the object, through the X server as a mouse would."""
        x, y = self.centre()
        Atspi.generate_mouse_event(x, y, "b1c")

    def type(self, text, replace=False):
        """Clicks into the object and types the text on the keyboard; with replace, selects what is
        there first (Ctrl+A), so that the text takes its place."""
        self.click()
        time.sleep(0.2)
        if replace:
            control = 1 << 2  # the X server's Control modifier
            Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.LOCKMODIFIERS)
            Atspi.generate_keyboard_event(ord("a"), None, Atspi.KeySynthType.SYM)
            Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
        Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)

    def __repr__(self):
        return f"<{self.role} {self.name!r}>"


class Ui:
    def __init__(self, pid, timeout=30):
        self.pid = pid
        self.timeout = timeout

    # -- the tree --------------------------------------------------------------------------------------

    def application(self):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() == self.pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def nodes(self):
        """Every object of the program that is shown, depth first, windows in their order."""
        app = self.application()
        if app is None:
            return []
        found = []

        def walk(accessible, depth):
            if accessible is None or depth > 60:
                return
            try:
                states = accessible.get_state_set()
                if depth > 1 and not states.contains(Atspi.StateType.SHOWING):
                    return
                found.append(Node(accessible))
                count = accessible.get_child_count()
            except Exception:
                return  # gone while we looked
            for index in range(count):
                try:
                    child = accessible.get_child_at_index(index)
                except Exception:
                    continue
                walk(child, depth + 1)

        for index in range(app.get_child_count()):
            walk(app.get_child_at_index(index), 1)
        return found

    def find_all(self, role=None, name=None, contains=None):
        result = []
        for node in self.nodes():
            try:
                if role is not None and node.role != role:
                    continue
                if name is not None and node.name != name:
                    continue
                if contains is not None and contains not in node.name and contains not in node.text:
                    continue
            except Exception:
                continue
            result.append(node)
        return result

    def texts(self):
        """What the screen says: the names and texts of everything shown."""
        out = []
        for node in self.nodes():
            try:
                for value in (node.name, node.text):
                    if value and value not in out:
                        out.append(value)
            except Exception:
                pass
        return out

    # -- waiting ---------------------------------------------------------------------------------------

    def wait(self, what, probe, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            result = probe()
            if result:
                return result
            if time.monotonic() > deadline:
                raise UiError(f"timed out waiting for {what}; the screen shows: {self.texts()}")
            time.sleep(0.3)

    def wait_for(self, role=None, name=None, contains=None, timeout=None):
        """The first matching object, once one is shown."""
        label = " ".join(filter(None, [role, repr(name) if name else None, f"containing {contains!r}" if contains else None]))
        found = self.wait(label, lambda: self.find_all(role, name, contains), timeout)
        return found[0]

    def wait_gone(self, role=None, name=None, contains=None, timeout=None):
        label = " ".join(filter(None, [role, repr(name) if name else None, contains]))
        self.wait(f"{label} to disappear", lambda: not self.find_all(role, name, contains), timeout)

    def shows(self, text):
        return any(text in value for value in self.texts())

    def press(self, name, role="push button", timeout=None):
        node = self.wait_for(role, name, timeout=timeout)
        self.wait(f"{node} to be enabled", lambda: node.enabled, timeout)
        self.wait(f"{node} to stand still", lambda: self._still(node), timeout)
        node.click()
        return node

    def activate(self, name, role="push button", timeout=None):
        """Presses the control through its accessibility action "Press", as a screen reader does."""
        node = self.wait_for(role, name, timeout=timeout)
        self.wait(f"{node} to be enabled", lambda: node.enabled, timeout)
        action = node.accessible.get_action_iface()
        names = [action.get_action_name(i) for i in range(action.get_n_actions())] if action else []
        if "Press" not in names:
            raise UiError(f"{node} offers no Press action (its actions: {names})")
        action.do_action(names.index("Press"))
        return node

    @staticmethod
    def _still(node):
        """True when the object is at the same place twice in a row (no opening animation moves it)."""
        before = node.centre()
        time.sleep(0.1)
        return node.centre() == before

    def fill(self, node, text, hidden=False):
        """Types the text into an empty field and waits until the field holds it. A hidden (password)
        field shows nothing of its content, so for it only the focus is awaited; the keys reach the app
        before any later click."""
        node.type(text)
        if hidden:
            self.wait(f"{node} to have the focus", lambda: node.has_state(Atspi.StateType.FOCUSED), timeout=10)
        else:
            self.wait(f"{node} to hold the typed text", lambda: node.text == text, timeout=10)
