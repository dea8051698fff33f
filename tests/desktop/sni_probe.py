#!/usr/bin/python3
"""Reads and drives StatusNotifierItems on the session bus, for sni_tray_test.sh.

    sni_probe.py host              exit 0 when a watcher with a host is on the bus
    sni_probe.py items             the registered items, one "service/path" a line
    sni_probe.py icon ITEM         the item's IconName
    sni_probe.py tooltip ITEM      the item's tooltip title, newlines as "|"
    sni_probe.py labels ITEM       the exported menu (com.canonical.dbusmenu),
                                   one line per item, two spaces per submenu
                                   level, "---" for a separator, "[x] " before a
                                   checked item, "(off) " before a disabled one
    sni_probe.py open ITEM         tells the menu it is about to show
    sni_probe.py click ITEM LABEL  clicks the item of that label (as printed by
                                   labels, without its marks)

Labels are shown as a panel shows them: dbusmenu's "_" mnemonic marks removed
("__" is one "_"), a tab as a tab.
"""
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"


def watcher_props(bus):
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    return watcher.GetAll(WATCHER, dbus_interface=PROPS)


def item_object(bus, item):
    service, _, path = item.partition("/")
    return bus.get_object(service, "/" + path)


def item_prop(bus, item, name):
    return item_object(bus, item).Get(ITEM, name, dbus_interface=PROPS)


def menu_object(bus, item):
    service = item.partition("/")[0]
    return bus.get_object(service, item_prop(bus, item, "Menu"))


def shown_label(label):
    out, i = [], 0
    while i < len(label):
        if label[i] == "_":
            if label[i + 1 : i + 2] == "_":
                out.append("_")
                i += 1
        else:
            out.append(label[i])
        i += 1
    return "".join(out)


def walk(node, depth, visit):
    ident, props, children = node
    if depth >= 0:
        visit(int(ident), props, depth)
    for child in children:
        walk(child, depth + 1, visit)


def layout(bus, item):
    _, root = menu_object(bus, item).GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    return root


def main(argv):
    bus = dbus.SessionBus()
    command = argv[1]
    if command == "host":
        return 0 if bool(watcher_props(bus)["IsStatusNotifierHostRegistered"]) else 1
    if command == "items":
        for item in watcher_props(bus)["RegisteredStatusNotifierItems"]:
            print(item)
        return 0
    item = argv[2]
    if command == "icon":
        print(item_prop(bus, item, "IconName"))
    elif command == "tooltip":
        _icon, _pixmaps, title, _text = item_prop(bus, item, "ToolTip")
        print(str(title).replace("\n", "|"))
    elif command == "labels":
        def show(_ident, props, depth):
            if props.get("type") == "separator":
                line = "---"
            else:
                line = shown_label(str(props.get("label", "")))
                if int(props.get("toggle-state", 0)) == 1:
                    line = "[x] " + line
                if not bool(props.get("enabled", True)):
                    line = "(off) " + line
            if bool(props.get("visible", True)):
                print("  " * depth + line)

        walk(layout(bus, item), -1, show)
    elif command == "open":
        menu_object(bus, item).AboutToShow(0, dbus_interface=MENU)
    elif command == "click":
        found = []
        walk(layout(bus, item), -1,
             lambda ident, props, _d: found.append(ident)
             if shown_label(str(props.get("label", ""))) == argv[3] else None)
        if len(found) != 1:
            print("%d items labelled %r" % (len(found), argv[3]), file=sys.stderr)
            return 1
        menu_object(bus, item).Event(found[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                                     dbus_interface=MENU)
    else:
        print("unknown command " + command, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except dbus.DBusException as error:
        print(error, file=sys.stderr)
        sys.exit(1)
