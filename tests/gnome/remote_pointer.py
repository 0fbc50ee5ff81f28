#!/usr/bin/python3
# Moves the pointer of the GNOME Shell on the session bus a little, through Mutter's remote
# desktop (the way a remote user's input arrives), so that the shell counts input now. The
# session lives as long as this process's connection, so it is made, used and stopped here.
import sys

from gi.repository import Gio, GLib

SERVICE = 'org.gnome.Mutter.RemoteDesktop'


def call(bus, path, interface, method, arguments=None):
    return bus.call_sync(SERVICE, path, interface, method, arguments, None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    (session,) = call(bus, '/org/gnome/Mutter/RemoteDesktop', SERVICE, 'CreateSession')
    interface = SERVICE + '.Session'
    call(bus, session, interface, 'Start')
    call(bus, session, interface, 'NotifyPointerMotionRelative', GLib.Variant('(dd)', (3.0, 2.0)))
    call(bus, session, interface, 'Stop')
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except GLib.Error as error:
        print(f'remote_pointer: {error.message}', file=sys.stderr)
        sys.exit(1)
