#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Uses the running program the way a screen reader does, over the AT-SPI bus only.

Usage: atspi_reader.py PID PROBE_TITLE PROBE_WINDOW_ID MAIN_WINDOW_ID

Reads both reports line by line and the total time, pauses and refreshes, changes the sort,
adds and deletes a rule, finds the probe window, and checks that every control the keyboard
can reach on each page has a name of its own. Prints one line per failed check and exits 1
when any failed."""

import re
import subprocess
import sys
import time

import warnings

import gi

# The interface getters this Atspi marks deprecated are the ones Debian 12's version offers.
warnings.simplefilter("ignore", DeprecationWarning)
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pid = int(sys.argv[1])
probe_title = sys.argv[2]
probe_window = sys.argv[3]
main_window = sys.argv[4]
failures = []

TIME_SPENT_LINE = re.compile(r"^\d\d+:\d\d:\d\d .+ \[Last Access: (\d\d:\d\d)?\]$")
LAST_ACCESS_LINE = re.compile(r"^ \[(\d\d:\d\d)?\] \d\d+:\d\d:\d\d .+$")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    failures.append(message)


def wait_for(what, seconds=10.0):
    """Polls `what` until it gives a true value; returns the last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = what()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def walk(node, depth=0):
    """Every node below `node`, depth first."""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def states(node):
    return node.get_state_set()


def has_state(node, state):
    return states(node).contains(state)


def find(app, role, name=None, showing=False):
    for node in walk(app):
        if node.get_role() not in role:
            continue
        if name is not None and node.get_name() != name:
            continue
        if showing and not has_state(node, Atspi.StateType.SHOWING):
            continue
        return node
    return None


def do_action(node, *names):
    """Runs the first action of `node` called one of `names` (case-insensitive)."""
    action = node.get_action_iface()
    if action is None:
        fail(f"'{node.get_name()}' offers no actions")
        return
    wanted = [n.lower() for n in names]
    available = [action.get_action_name(i) for i in range(action.get_n_actions())]
    for i, name in enumerate(available):
        if name.lower() in wanted:
            action.do_action(i)
            return
    fail(f"'{node.get_name()}' has none of the actions {names} (it has {available})")


def read_lines(view, by_line=40):
    """The lines of a text object. The first `by_line` are read line by line, as a reader
    moves down through them, and must agree with the whole text."""
    text = view.get_text_iface()
    # The tick rewrites the live reports every few seconds; a reading that a tick crossed (the
    # whole text differs before and after it) is read again.
    for _ in range(10):
        count = text.get_character_count()
        before = text.get_text(0, count)
        lines = []
        offset = 0
        while offset < count and len(lines) < by_line:
            piece = text.get_text_at_offset(offset, Atspi.TextBoundaryType.LINE_START)
            if piece.end_offset <= offset:
                fail(f"reading '{view.get_name()}' by line stalled at offset {offset}")
                break
            lines.append(piece.content.rstrip("\n"))
            offset = piece.end_offset
        if text.get_text(0, text.get_character_count()) == before:
            break
    whole = before.split("\n")
    if lines != whole[:len(lines)]:
        fail(f"'{view.get_name()}' read by line differs from its whole text")
    return whole


heard_carets = []
heard_changes = []


def on_text_changed(event):
    heard_changes.append((event.type, event.source.get_name(), event.detail1, event.detail2))


def on_caret_moved(event):
    heard_carets.append((event.source, event.detail1))


def pump_events(seconds):
    """Lets the events sent meanwhile arrive."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.05)


TEXT_ROLES = (Atspi.Role.TEXT, Atspi.Role.ENTRY)
KEY_DELAY = ["--delay", "50"]


def to_front():
    subprocess.run(["xdotool", "windowactivate", "--sync", main_window], check=False)


def focus(node):
    """Gives `node` the keyboard focus, in the program's window brought to the front."""
    to_front()
    node.get_component_iface().grab_focus()
    return wait_for(lambda: has_state(node, Atspi.StateType.FOCUSED), 5)


def key(*keys):
    """Types `keys` into the program's window, brought to the front first."""
    to_front()
    subprocess.run(["xdotool", "key", *KEY_DELAY, *keys], check=False)


Atspi.init()
app = wait_for(application, 30)
if app is None:
    print(f"FAIL: no application with pid {pid} on the accessibility bus", file=sys.stderr)
    sys.exit(1)

def page_tab(name):
    """The window's own tab of page `name`: the Days page has tabs of the same names."""
    for node in walk(app):
        if node.get_role() == Atspi.Role.PAGE_TAB and node.get_name() == name and \
                node.get_parent().get_name() == "Page tabs":
            return node
    return None


tabs = {}
for name in ("Windows", "Applications", "Days", "Points", "Settings", "About"):
    tab = wait_for(lambda name=name: page_tab(name), 10)
    if tab is None:
        fail(f"no page tab '{name}'")
    tabs[name] = tab
# The window's own tab list reads by its name, whichever page is chosen ("Page tabs", not the
# page shown: otherwise no page tab above is found), and is a page tab list.
if tabs["Windows"] is not None and tabs["Windows"].get_parent().get_role() != Atspi.Role.PAGE_TAB_LIST:
    fail(f"the pages' tab list is a {tabs['Windows'].get_parent().get_role_name()}")


def show_page(name):
    if tabs.get(name) is not None:
        do_action(tabs[name], "Press", "Switch", "Activate")
        wait_for(lambda: has_state(tabs[name], Atspi.StateType.SELECTED), 5)


# ---- Both reports, line by line, and the total ----
show_page("Windows")
windows = wait_for(lambda: find(app, TEXT_ROLES, "Windows"), 10)
applications = find(app, TEXT_ROLES, "Applications")
if windows is None or applications is None:
    fail("the report views are not text objects named 'Windows' and 'Applications'")
    sys.exit(1)
for view in (windows, applications):
    if not has_state(view, Atspi.StateType.MULTI_LINE) or has_state(view, Atspi.StateType.EDITABLE):
        fail(f"'{view.get_name()}' is not a read-only multi-line text")

# A tick or two with a reader listening for changes: each rebuild of the short Applications
# report arrives as the changed text, the long Windows report's only as a change.
change_listener = Atspi.EventListener.new(on_text_changed)
change_listener.register("object:text-changed")
pump_events(7)
change_listener.deregister("object:text-changed")
if not any(name == "Applications" for _, name, _, _ in heard_changes):
    fail(f"no text change of the Applications report reached the reader: {heard_changes}")
if application() is None:
    fail("the program left the accessibility bus while a reader listened for changes")

probe_line = wait_for(
    lambda: [l for l in read_lines(windows) if f"{probe_title} | xterm" in l], 20)
if not probe_line:
    fail(f"the Windows report never listed the probe window: {read_lines(windows)}")
for line in read_lines(windows):
    if not TIME_SPENT_LINE.match(line):
        fail(f"Windows report line not in time-spent form: {line!r}")
app_lines = read_lines(applications)
if not any("xterm" in l for l in app_lines):
    fail(f"the Applications report does not list xterm: {app_lines}")

total = None
for node in walk(app):
    if node.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC) and \
            node.get_name().startswith("Total Time: "):
        total = node
        break
if total is None or not re.match(r"^Total Time: \d\d+:\d\d:\d\d$", total.get_name()):
    fail("the status bar's total time cannot be read: "
         + (total.get_name() if total is not None else "no label"))

# The caret: a reader moves it, the keyboard moves it, and it reads the line under it.
text = windows.get_text_iface()
second_line = text.get_text_at_offset(0, Atspi.TextBoundaryType.LINE_START).end_offset
text.set_caret_offset(second_line)
if text.get_caret_offset() != second_line:
    fail(f"the caret went to {text.get_caret_offset()}, not {second_line}")
if focus(windows):
    caret_listener = Atspi.EventListener.new(on_caret_moved)
    caret_listener.register("object:text-caret-moved")
    key("ctrl+Home", "Down")
    moved = wait_for(lambda: text.get_caret_offset() == second_line, 5)
    if not moved:
        fail(f"Ctrl+Home, Down left the caret at {text.get_caret_offset()}, not {second_line}")
    # What a reader does on each caret move: read the line under the caret.
    pump_events(1.5)
    caret_listener.deregister("object:text-caret-moved")
    spoken = [source.get_text_iface().get_text_at_offset(
        offset, Atspi.TextBoundaryType.LINE_START).content.rstrip("\n")
        for source, offset in heard_carets if source.get_name() == "Windows"]
    expected = read_lines(windows, 2)[1]
    if not spoken or spoken[-1] != expected:
        fail(f"the caret moves told a reader {spoken}, ending on {expected!r} expected")
else:
    fail("the Windows report cannot take the focus")

# ---- Pause, Refresh and the sort ----
pause = find(app, (Atspi.Role.CHECK_BOX,), "Pause")
refresh = find(app, (Atspi.Role.PUSH_BUTTON,), "Refresh")
if pause is None or refresh is None:
    fail("no 'Pause' check box or 'Refresh' button")
else:
    if has_state(refresh, Atspi.StateType.ENABLED):
        fail("Refresh is enabled before pausing")
    do_action(pause, "Toggle", "Press")
    if not wait_for(lambda: has_state(pause, Atspi.StateType.CHECKED), 5):
        fail("the Toggle action did not check Pause")
    if not wait_for(lambda: has_state(refresh, Atspi.StateType.ENABLED), 5):
        fail("Pause toggled through the accessibility bus left Refresh disabled")
    do_action(refresh, "Press")

by_access = find(app, (Atspi.Role.RADIO_BUTTON,), "Sort by Last Access")
by_time = find(app, (Atspi.Role.RADIO_BUTTON,), "Sort by Time Spent")
if by_access is None or by_time is None:
    fail("no sort radio buttons")
else:
    do_action(by_access, "Toggle", "Press")
    if not wait_for(lambda: all(LAST_ACCESS_LINE.match(l) for l in read_lines(windows)), 5):
        fail(f"the Windows report did not turn to last-access order: {read_lines(windows)}")
    do_action(by_time, "Toggle", "Press")
    if not wait_for(lambda: all(TIME_SPENT_LINE.match(l) for l in read_lines(windows)), 5):
        fail(f"the Windows report did not turn back to time order: {read_lines(windows)}")
if pause is not None:
    do_action(pause, "Toggle", "Press")
    if not wait_for(lambda: not has_state(refresh, Atspi.StateType.ENABLED), 5):
        fail("unpausing through the accessibility bus left Refresh enabled")

# ---- Every control the keyboard reaches has a name of its own on its page ----
for page in ("Windows", "Applications", "Days", "Points", "Settings", "About"):
    show_page(page)
    time.sleep(0.3)
    names = {}
    for node in walk(app):
        s = states(node)
        if not (s.contains(Atspi.StateType.FOCUSABLE) and s.contains(Atspi.StateType.SHOWING)
                and s.contains(Atspi.StateType.ENABLED)):
            continue
        # Tabs, list items and table cells are read as parts of their list or table (a cell
        # with its column's header), where equal values are no fault.
        if node.get_role() in (Atspi.Role.PAGE_TAB, Atspi.Role.LIST_ITEM, Atspi.Role.TABLE_CELL,
                               Atspi.Role.FRAME):
            continue
        name = node.get_name().strip()
        what = f"{page}: {node.get_role_name()}"
        if not name:
            parent = node.get_parent()
            fail(f"{what} without a name (in {parent.get_role_name()} '{parent.get_name()}', "
                 f"child {node.get_index_in_parent()})")
            continue
        if name in names:
            fail(f"{what} and {names[name]} share the name '{name}'")
        names[name] = what

# ---- The times and totals: Tab stops that read their caption and value, whole ----
show_page("Points")
time.sleep(0.3)


def value_label(caption):
    for node in walk(app):
        if node.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC) and \
                node.get_name().startswith(caption + ": "):
            return node
    return None


values = {}
for caption, pattern in (("Economized time", r"\d\d+:\d\d:\d\d"), ("Wasted time", r"\d\d+:\d\d:\d\d"),
                         ("Start time", r"\d\d:\d\d"), ("Stop time", r"\d\d:\d\d")):
    node = value_label(caption)
    if node is None:
        fail(f"no label reads '{caption}: ...'")
        continue
    values[caption] = node
    value = node.get_name()[len(caption) + 2:]
    if not re.fullmatch(pattern, value):
        fail(f"'{caption}' reads {value!r}")
    if not has_state(node, Atspi.StateType.FOCUSABLE):
        fail(f"'{caption}' is not a Tab stop")
if "Economized time" in values and "Wasted time" in values:
    economized = values["Economized time"]
    if economized.get_name() != "Economized time: 100:00:00":
        fail(f"the economized time reads {economized.get_name()!r}, not 100:00:00")
    if focus(economized) is not True:
        fail("the economized time cannot take the focus")
    # Three hour digits take more room than two; the caption after it makes room in turn.
    wide = economized.get_extents(Atspi.CoordType.SCREEN)
    narrow = values["Wasted time"].get_extents(Atspi.CoordType.SCREEN)
    caption_after = find(app, (Atspi.Role.LABEL, Atspi.Role.STATIC), "Wasted Time:", showing=True)
    if wide.width <= narrow.width:
        fail(f"100:00:00 is {wide.width} pixels wide, no wider than 00:00:00 ({narrow.width})")
    if caption_after is not None and \
            wide.x + wide.width > caption_after.get_extents(Atspi.CoordType.SCREEN).x:
        fail("the economized time runs into 'Wasted Time:'")

# ---- Names for the parts around the controls, and the link ----
for page in ("Windows", "About"):
    show_page(page)
    time.sleep(0.3)
    for node in walk(app):
        if node.get_role() == Atspi.Role.SCROLL_BAR and has_state(node, Atspi.StateType.SHOWING) \
                and not node.get_name().strip():
            fail(f"{page}: a scroll bar without a name")
for role, name in ((Atspi.Role.STATUS_BAR, "Status bar"), (Atspi.Role.IMAGE, "Dwellmark logo")):
    if find(app, (role,), name) is None:
        fail(f"no {Atspi.role_get_name(role) if hasattr(Atspi, 'role_get_name') else role} "
             f"named {name!r}")
link = find(app, (Atspi.Role.LINK,), showing=True)
if link is None or not has_state(link, Atspi.StateType.FOCUSABLE):
    fail("the product link is not a focusable link")

# ---- Add a rule and delete it ----
show_page("Points")
title_box = find(app, TEXT_ROLES, "Partial Window Title", showing=True)
add = find(app, (Atspi.Role.PUSH_BUTTON,), "Add", showing=True)
rules = find(app, (Atspi.Role.LIST,), "Point rules", showing=True)
if title_box is None or add is None or rules is None:
    fail("no 'Partial Window Title' box, 'Add' button or 'Point rules' list")
else:
    title_box.get_editable_text_iface().set_text_contents(probe_title)
    do_action(add, "Press")
    if not wait_for(lambda: rules.get_child_count() == 1, 5):
        fail(f"Add gave {rules.get_child_count()} rules, expected 1")
    else:
        rule = rules.get_child_at_index(0).get_name()
        if rule != f"10pts 1min pos: {probe_title}":
            fail(f"the new rule reads {rule!r}")
        # To the list by the keyboard: from the title box past the two spin boxes and Add.
        focus(title_box)
        key("Tab", "Tab", "Tab", "Tab")
        if not wait_for(lambda: has_state(rules, Atspi.StateType.FOCUSED), 5):
            fail("four Tabs from the title box did not reach the rule list")
        key("Home", "space", "Delete")
        if not wait_for(lambda: rules.get_child_count() == 0, 5):
            fail(f"Delete left {rules.get_child_count()} rules")

# ---- Find a window ----
find_box = find(app, TEXT_ROLES, "Find and activate window")
if find_box is None:
    fail("no find box named 'Find and activate window'")
else:
    find_box.get_editable_text_iface().set_text_contents(probe_title)
    if not focus(find_box):
        fail("the find box cannot take the focus")
    key("Return")

    def probe_active():
        out = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return out.stdout.strip() == probe_window

    if not wait_for(probe_active, 10):
        fail("Enter in the find box did not bring the probe window to the front")

sys.exit(1 if failures else 0)
