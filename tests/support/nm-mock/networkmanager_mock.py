'''NetworkManager mock for velumi-desktop's tests and development runs.

Extends python3-dbusmock's NetworkManager template so that libnm of Debian 12 talks to it like to a
real NetworkManager 1.42:
- reports version 1.42.4;
- Settings.AddConnection2 (flags TO_DISK / IN_MEMORY), beside AddConnection and AddConnectionUnsaved;
- each connection keeps its secrets apart: GetSettings returns none of them (as NetworkManager does),
  GetSecrets(setting) returns those of one setting;
- a connection's Unsaved property and Flags tell whether it was saved to disk;
- Update replaces all settings of a connection.
'''

import uuid

import dbus
import dbusmock

from dbusmock.templates import networkmanager as stock
# The stock template's D-Bus methods (AddWiFiDevice, SetProperty, ...) stay available on the mock.
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = stock.BUS_NAME
MAIN_OBJ = stock.MAIN_OBJ
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

VERSION = '1.42.4'

# Properties that NetworkManager treats as secrets, by setting.
SECRET_KEYS = {
    '802-1x': {'password', 'password-raw', 'pin', 'private-key-password', 'phase2-private-key-password',
               'ca-cert-password', 'client-cert-password', 'phase2-ca-cert-password',
               'phase2-client-cert-password'},
    '802-11-wireless-security': {'psk', 'leap-password', 'wep-key0', 'wep-key1', 'wep-key2', 'wep-key3'},
    'gsm': {'password', 'pin'},
    'cdma': {'password'},
    'pppoe': {'password'},
    'vpn': {'secrets'},
    'wireguard': {'private-key'},
}

ADD_TO_DISK = 0x1
FLAG_UNSAVED = 0x1


def split_secrets(settings):
    '''Splits connection settings into (settings without secrets, secrets), both a{sa{sv}}.'''
    plain = {}
    secrets = {}
    for name, setting in settings.items():
        plain.setdefault(name, {})
        for key, value in setting.items():
            target = secrets if key in SECRET_KEYS.get(name, ()) else plain
            target.setdefault(name, {})[key] = value
    return plain, secrets


def connection_get_secrets(self, setting_name):
    return dbus.Dictionary({setting_name: dbus.Dictionary(self.secrets.get(setting_name, {}), signature='sv')},
                           signature='sa{sv}')


def connection_update(self, settings):
    self.settings, self.secrets = split_secrets(settings)
    self.EmitSignal(stock.CSETTINGS_IFACE, 'Updated', '', [])


def add_connection(self, settings, flags):
    '''Adds a connection (self: the Settings object); saved to disk when flags has ADD_TO_DISK.'''
    plain, secrets = split_secrets(settings)
    plain.setdefault('connection', {})
    if 'uuid' not in plain['connection']:
        plain['connection']['uuid'] = dbus.String(str(uuid.uuid4()))
    paths = self.ListConnections()
    count = 0
    while dbus.ObjectPath(f'{stock.SETTINGS_OBJ}/{count}') in paths:
        count += 1
    path = f'{stock.SETTINGS_OBJ}/{count}'
    unsaved = not flags & ADD_TO_DISK
    connection_id = str(plain['connection'].get('id', 'connection'))
    self.AddObject(path, stock.CSETTINGS_IFACE, {
        'Unsaved': dbus.Boolean(unsaved),
        'Flags': dbus.UInt32(FLAG_UNSAVED if unsaved else 0),
        'Filename': dbus.String('' if unsaved else
                                f'/etc/NetworkManager/system-connections/{connection_id}.nmconnection'),
    }, [
        ('Delete', '', '', 'self.ConnectionDelete(self)'),
        ('GetSettings', '', 'a{sa{sv}}', 'ret = self.ConnectionGetSettings(self)'),
        ('GetSecrets', 's', 'a{sa{sv}}', 'ret = self.ConnectionGetSecrets(self, args[0])'),
        ('Update', 'a{sa{sv}}', '', 'self.ConnectionUpdate(self, args[0])'),
    ])
    connection = dbusmock.get_object(path)
    connection.settings = plain
    connection.secrets = secrets
    connection.connection_path = path
    connection.ConnectionDelete = stock.ConnectionDelete
    connection.ConnectionGetSettings = stock.ConnectionGetSettings
    connection.ConnectionGetSecrets = connection_get_secrets
    connection.ConnectionUpdate = connection_update
    self.object_manager_emit_added(path)

    self.Set(stock.SETTINGS_IFACE, 'Connections', dbus.Array(paths + [dbus.ObjectPath(path)], signature='o'))
    self.EmitSignal(stock.SETTINGS_IFACE, 'NewConnection', 'o', [path])
    return dbus.ObjectPath(path)


def load(mock, parameters):
    parameters = dict(parameters or {})
    parameters.setdefault('Version', VERSION)
    stock.load(mock, parameters)

    settings = dbusmock.get_object(stock.SETTINGS_OBJ)
    settings.add_connection = add_connection
    settings.AddMethods(stock.SETTINGS_IFACE, [
        ('AddConnection', 'a{sa{sv}}', 'o', f'ret = self.add_connection(self, args[0], {ADD_TO_DISK})'),
        ('AddConnectionUnsaved', 'a{sa{sv}}', 'o', 'ret = self.add_connection(self, args[0], 0)'),
        ('AddConnection2', 'a{sa{sv}}ua{sv}', 'oa{sv}',
         'ret = (self.add_connection(self, args[0], args[1]), dbus.Dictionary({}, signature="sv"))'),
    ])
