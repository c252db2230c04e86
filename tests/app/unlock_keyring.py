#!/usr/bin/python3
'''Unlocks the login keyring of the test session's gnome-keyring again after a test locked it.

Usage: unlock_keyring.py PASSWORD
The Secret Service offers no unlock without a prompt; gnome-keyring's own interface takes the password
over a "plain" session opened on the same connection.
'''

import sys

import dbus

bus = dbus.SessionBus()
service = bus.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets')
_, session = service.OpenSession('plain', dbus.String('', variant_level=1),
                                 dbus_interface='org.freedesktop.Secret.Service')
keyring = dbus.Interface(service, 'org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface')
keyring.UnlockWithMasterPassword(
    dbus.ObjectPath('/org/freedesktop/secrets/collection/login'),
    dbus.Struct((session, dbus.ByteArray(b''), dbus.ByteArray(sys.argv[1].encode()), 'text/plain'),
                signature='oayays'))
