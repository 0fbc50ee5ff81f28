#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the accessibility tree of the program with process id argv[1], as the desktop's
assistive technologies see it: one line per object, "role<TAB>name<TAB>x y width height"
(screen coordinates), depth first. Text fields give their text as the name. Exits 1 while the
program has no accessible application on the bus."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def name_of(node):
    name = node.get_name() or ""
    if not name and "Text" in node.get_interfaces():
        name = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    return name.replace("\t", " ").replace("\n", " ")


def walk(node, out, depth=0):
    if depth > 40:
        return
    try:
        role = node.get_role_name()
        box = node.get_extents(Atspi.CoordType.SCREEN)
        out.append(f"{role}\t{name_of(node)}\t{box.x} {box.y} {box.width} {box.height}")
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, out, depth + 1)
    except Exception:  # an object that went away while being read
        pass


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        out = []
        walk(app, out)
        print("\n".join(out))
        return 0
    return 1


sys.exit(main())
