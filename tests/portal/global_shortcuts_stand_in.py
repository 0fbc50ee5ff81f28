# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in for the desktop portal's GlobalShortcuts interface, as a python3-dbusmock template.

It answers CreateSession and BindShortcuts through Request objects as the portal does, and adds
a test interface to press a bound shortcut and to read back what was bound and closed.
Parameters: {"refuse": "session"} answers CreateSession with a refusal.
"""

import dbus
import dbus.service
from dbusmock import mockobject

BUS_NAME = "org.freedesktop.portal.Desktop"
MAIN_OBJ = "/org/freedesktop/portal/desktop"
MAIN_IFACE = "org.freedesktop.portal.GlobalShortcuts"
SYSTEM_BUS = False

TEST_IFACE = "org.dwellmark.PortalStandIn"
REQUEST_IFACE = "org.freedesktop.portal.Request"
SESSION_IFACE = "org.freedesktop.portal.Session"


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {"version": dbus.UInt32(1)})
    mock.refuse = parameters.get("refuse", "")
    mock.sessions = []
    mock.bound = []
    mock.closed = []


def _caller_part(sender):
    return sender[1:].replace(".", "_")


def _answer(mock, sender, token, response, results):
    path = "%s/request/%s/%s" % (MAIN_OBJ, _caller_part(sender), token)
    mock.AddObject(path, REQUEST_IFACE, {}, [])
    mockobject.objects[path].EmitSignal(
        REQUEST_IFACE, "Response", "ua{sv}", [dbus.UInt32(response), dbus.Dictionary(results, signature="sv")]
    )
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
def CreateSession(self, options, sender):
    if self.refuse == "session":
        return _answer(self, sender, options["handle_token"], 2, {})
    session = "%s/session/%s/%s" % (MAIN_OBJ, _caller_part(sender), options["session_handle_token"])
    self.AddObject(session, SESSION_IFACE, {}, [("Close", "", "", "self.closed.append(self.__dbus_object_path__)")])
    mockobject.objects[session].closed = self.closed
    self.sessions.append(session)
    return _answer(self, sender, options["handle_token"], 0, {"session_handle": session})


@dbus.service.method(MAIN_IFACE, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
    for shortcut_id, properties in shortcuts:
        self.bound.append(
            "%s %s %s" % (shortcut_id, properties.get("preferred_trigger", ""), properties.get("description", ""))
        )
    return _answer(self, sender, options["handle_token"], 0, {"shortcuts": dbus.Array(shortcuts, signature="(sa{sv})")})


@dbus.service.method(TEST_IFACE, in_signature="ss", out_signature="")
def Press(self, session, shortcut_id):
    """Presses `shortcut_id` of `session` (the last session made when empty)."""
    if not session:
        session = self.sessions[-1]
    self.EmitSignal(
        MAIN_IFACE,
        "Activated",
        "osta{sv}",
        [dbus.ObjectPath(session), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv")],
    )


@dbus.service.method(TEST_IFACE, in_signature="", out_signature="asasas")
def Record(self):
    """The sessions made, the shortcuts bound and the sessions closed."""
    return (dbus.Array(self.sessions, signature="s"), dbus.Array(self.bound, signature="s"),
            dbus.Array(self.closed, signature="s"))
