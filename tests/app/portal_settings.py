"""python-dbusmock template: the Settings interface of the XDG desktop portal, holding only the
appearance's "color-scheme" (0 no preference, 1 dark, 2 light).

Parameters: {"color-scheme": <uint>}. SetColorScheme(u) on the mock interface changes the value and
emits SettingChanged, as the portal does when the user switches the desktop's style.
"""

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = "org.freedesktop.portal.Desktop"
MAIN_OBJ = "/org/freedesktop/portal/desktop"
MAIN_IFACE = "org.freedesktop.portal.Settings"
SYSTEM_BUS = False

NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"


def load(mock, parameters):
    mock.color_scheme = dbus.UInt32(parameters.get(KEY, 0))
    mock.AddProperty(MAIN_IFACE, "version", dbus.UInt32(1))


@dbus.service.method(MAIN_IFACE, in_signature="ss", out_signature="v")
def Read(self, namespace, key):
    if namespace == NAMESPACE and key == KEY:
        # Version 1 of the portal wraps the value in a second variant.
        return dbus.UInt32(self.color_scheme, variant_level=2)
    raise dbus.exceptions.DBusException(
        "Requested setting not found", name="org.freedesktop.portal.Error.NotFound")


@dbus.service.method(MOCK_IFACE, in_signature="u", out_signature="")
def SetColorScheme(self, value):
    self.color_scheme = dbus.UInt32(value)
    self.EmitSignal(MAIN_IFACE, "SettingChanged", "ssv", [NAMESPACE, KEY, dbus.UInt32(value)])
