#!/usr/bin/python3
"""The adaptor pane used as a screen reader user uses it, through AT-SPI.

Run by pane_screen_reader_test.sh, which starts the X server, the session
and accessibility buses, velto-simd with the demo scenario and velto-prefs
with the pane. Controls are found by role and accessible name, never by
where they are on screen; what the pane did is read back from the
simulated driver's call log.

  --drive atspi  every action through AT-SPI: the Action interface presses
                 buttons, the Table interface selects rows, the EditableText
                 interface types the WEP key;
  --drive keys   the same actions with key events only (Tab, Space, arrows,
                 Return, typed characters, sent by xdotool), AT-SPI only
                 telling where the focus is, as a screen reader says it.

Both first read the adaptor's values (MAC address, firmware, driver version)
and, after each join, the current network's name and the status message, as
a screen reader reads them: a label's accessible name is the value shown,
its description and the label it is labelled by are the field's title, and
a changed value is announced by a name-change event.
"""

import argparse
import json
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

WEP_KEY = "0a1b2c3d4e"  # Lighthouse's key in the demo scenario
SET_SSID, START_SCAN, SET_WEP_KEY, GET_LINK_QUALITY = 12, 21, 23, 29  # driver methods (veltoMethods.h)
VALUE_FIELDS = (
    "Current network name",
    "Current network type",
    "Current channel",
    "Link state",
    "Status message",
    "MAC address",
    "Primary firmware version",
    "Secondary firmware version",
    "Driver version",
)


class Failure(Exception):
    pass


def hexname(name):
    return name.encode().hex()


class Pane:
    def __init__(self, simctl, xdotool):
        self.simctl = simctl
        self.xdotool = xdotool
        self.heard = []  # (description of the source, name read then) of every name change
        self.acted = 0  # the length of heard at the last action
        pyatspi.Registry.registerEventListener(self._name_changed, "object:property-change:accessible-name")
        self.app = self.wait(lambda: self._application(), 20, "velto-prefs on the accessibility bus")
        # The application asks the registry which events are listened to when
        # it starts, and may have asked before this listener was registered
        # (then it sends no name changes at all); registered anew, the
        # registry tells the running application.
        pyatspi.Registry.deregisterEventListener(self._name_changed, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self._name_changed, "object:property-change:accessible-name")

    # ------------------------------------------------------------- waiting

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait(self, condition, seconds, what):
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                result = condition()
            except Exception:  # an object went while it was read
                result = None
            if result:
                return result
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for " + what)
            time.sleep(0.05)

    def _name_changed(self, event):
        try:
            self.heard.append((event.source.description, event.source.name))
        except Exception as e:
            self.heard.append(("?", repr(e)))

    def acting(self):
        """Name changes heard from here on answer the action about to start."""
        self.pump()
        self.acted = len(self.heard)

    def announced(self, label, description, value):
        """A name change of the label was heard since the last action, and the
        label now reads `value`: what a reader says on such an event. (The
        event carries no name: the name read in the listener may already be
        a later one.)"""
        self.pump()
        return label.name == value and any(heard[0] == description for heard in self.heard[self.acted :])

    # ---------------------------------------------------- the driver's side

    def ctl(self, *args):
        return subprocess.run([self.simctl, *args], check=True, capture_output=True, text=True).stdout

    def calls(self, method, input_hex=None):
        found = []
        for line in self.ctl("calls").splitlines():
            call = json.loads(line)
            if call["method"] == method and (input_hex is None or input_hex in call.get("input", "")):
                found.append(call)
        return found

    def state(self):
        return json.loads(self.ctl("state"))

    # ------------------------------------------------------ the pane's side

    def _application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "velto-prefs":
                return app
        return None

    def find_all(self, predicate, root=None):
        found = []

        def walk(node):
            if node is None:
                return
            if predicate(node):
                found.append(node)
            for child in node:
                walk(child)

        walk(root or self.app)
        return found

    def find(self, role, name=None, description=None, root=None):
        def matches(node):
            return (
                node.getRole() == role
                and (name is None or node.name == name)
                and (description is None or node.description == description)
            )

        found = self.find_all(matches, root)
        return found[0] if len(found) == 1 else None

    def control(self, role, name, seconds=10, root=None):
        return self.wait(lambda: self.find(role, name, root=root), seconds, "%s \"%s\"" % (role, name))

    @staticmethod
    def has_state(node, state):
        return node.getState().contains(state)

    def value(self, description, title):
        """The value label a reader finds by its title: its description is the
        title's long form, and it is labelled by the title label beside it."""
        label = self.wait(
            lambda: self.find(pyatspi.ROLE_LABEL, description=description), 10, "the value label " + description
        )
        titles = [
            relation.getTarget(i).name
            for relation in label.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())
        ]
        if title not in titles:
            raise Failure("%s is labelled by %s, not by \"%s\"" % (description, titles, title))
        return label

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure("%s has no press action (only %s)" % (node.name, names))
        self.acting()
        action.doAction(names.index("Press"))

    def rows(self, table):
        cells = table.queryTable()
        return [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]

    def focused(self):
        found = self.find_all(lambda n: self.has_state(n, pyatspi.STATE_FOCUSED))
        return found[-1] if found else None

    def give_window_focus(self):
        """There is no window manager here to give the pane's window the
        keyboard when it opens or when a dialog over it closes, as a desktop
        does: it is given it by hand."""
        subprocess.run(
            [self.xdotool, "search", "--sync", "--onlyvisible", "--class", "velto-prefs", "windowfocus", "--sync"],
            check=True,
            capture_output=True,
        )

    def key(self, *keys):
        self.acting()
        subprocess.run([self.xdotool, "key", "--delay", "40", *keys], check=True)

    def type(self, text):
        subprocess.run([self.xdotool, "type", "--delay", "40", text], check=True)


def step(text):
    print("pane_screen_reader_test:", text, flush=True)


def read_adaptor(pane):
    """The adaptor information reads as the simulator reports it."""
    mac = pane.state()["mac"].upper()
    label = pane.value("MAC address", "MAC address:")
    pane.wait(lambda: label.name == mac, 10, "the MAC address %s (the label reads \"%s\")" % (mac, label.name))
    for description, title in (
        ("Primary firmware version", "Primary firmware:"),
        ("Secondary firmware version", "Secondary firmware:"),
        ("Driver version", "Driver version:"),
    ):
        name = pane.value(description, title).name
        if not name or name == "None":
            raise Failure("%s reads \"%s\"" % (description, name))
        step("%s %s" % (title, name))
    step("MAC address: " + label.name)


def joined(pane, network):
    """The driver joined `network`, and the network name label says so: read
    as a reader reads it, and announced by a name change."""
    pane.wait(lambda: pane.calls(SET_SSID, hexname(network)), 10, "the join of " + network)
    pane.wait(lambda: pane.state()["ssid"] == network and pane.state()["associated"], 10, "the card on " + network)
    label = pane.value("Current network name", "Network:")
    pane.wait(lambda: label.name == network, 10, "the network name %s (it reads \"%s\")" % (network, label.name))
    pane.wait(
        lambda: pane.announced(label, "Current network name", network),
        5,
        "the name change to %s (heard %s; before the action %s)" % (network, pane.heard[pane.acted :], pane.heard[: pane.acted]),
    )
    link = pane.value("Link state", "Link:").name
    signal = pane.control(pyatspi.ROLE_PROGRESS_BAR, "Signal level").queryValue().currentValue
    if signal <= 0:
        raise Failure("the signal bar reads %s on %s" % (signal, network))
    step("network: %s, link: %s, signal: %d %%" % (label.name, link, signal))


def scanned(pane, table):
    pane.wait(lambda: pane.calls(START_SCAN), 10, "the scan")
    scan = pane.control(pyatspi.ROLE_PUSH_BUTTON, "Scan for networks")
    pane.wait(lambda: pane.has_state(scan, pyatspi.STATE_SENSITIVE), 10, "the scan's end")
    expected = ["Harbour", "Lighthouse", "Deckchair"]  # strongest first
    pane.wait(lambda: pane.rows(table) == expected, 10, "the networks in range %s" % expected)
    step("networks in range: " + ", ".join(pane.rows(table)))


def status_message(pane):
    return pane.wait(lambda: pane.find(pyatspi.ROLE_LABEL, description="Status message"), 5, "the status message")


def sheet_for(pane, network):
    # The sheet is there, hidden, while it is not asked for.
    sheet = pane.control(pyatspi.ROLE_DIALOG, "Network properties")
    pane.wait(lambda: pane.has_state(sheet, pyatspi.STATE_SHOWING), 10, "the properties sheet")
    name = pane.control(pyatspi.ROLE_TEXT, "Network name", root=sheet)
    pane.wait(
        lambda: name.queryText().getText(0, -1) == network,
        5,
        "the sheet for %s (it is for \"%s\")" % (network, name.queryText().getText(0, -1)),
    )
    if pane.calls(SET_SSID, hexname(network)):
        raise Failure(network + " joined before its key was given")
    return sheet


def key_joined(pane, network):
    pane.wait(lambda: pane.calls(SET_WEP_KEY, WEP_KEY), 10, "the key " + WEP_KEY)
    joined(pane, network)
    if not pane.state()["decryptionGood"]:
        raise Failure("the key given does not decrypt " + network)


def quiet_when_nothing_changes(pane):
    """Status ticks that find the same values announce nothing: a reader
    would otherwise repeat them every second."""
    pane.pump()
    ticks = len(pane.calls(GET_LINK_QUALITY))
    del pane.heard[:]
    pane.wait(lambda: len(pane.calls(GET_LINK_QUALITY)) >= ticks + 3, 10, "three status ticks")
    pane.pump()
    chatter = [heard for heard in pane.heard if heard[0] in VALUE_FIELDS]
    if chatter:
        raise Failure("unchanged values announced again: %s" % chatter)


IN_RANGE = ("Networks in range", "Connect to the selected network in range")
PREFERRED = ("Preferred networks", "Connect to the selected preferred network")


def drive_atspi(pane):
    table = pane.control(pyatspi.ROLE_TABLE, "Networks in range")

    def choose(network, where=IN_RANGE):
        rows = pane.control(pyatspi.ROLE_TABLE, where[0])
        connect = pane.control(pyatspi.ROLE_PUSH_BUTTON, where[1])
        rows.queryTable().addRowSelection(pane.rows(rows).index(network))
        pane.wait(lambda: pane.has_state(connect, pyatspi.STATE_SENSITIVE), 5, "Connect for " + network)
        pane.press(connect)

    step("scan")
    pane.ctl("reset-calls")
    scan = pane.control(pyatspi.ROLE_PUSH_BUTTON, "Scan for networks")
    pane.wait(lambda: pane.has_state(scan, pyatspi.STATE_SENSITIVE), 10, "Scan")
    pane.press(scan)
    scanned(pane, table)

    step("connect to Harbour")
    choose("Harbour")
    joined(pane, "Harbour")

    step("a refused join is said in the status message")
    pane.ctl("fail", str(SET_SSID), "0x1002", "1")
    choose("Deckchair")
    message = status_message(pane)
    pane.wait(lambda: message.name == "Could not join Deckchair.", 10, "the failure (it reads \"%s\")" % message.name)
    pane.wait(lambda: pane.announced(message, "Status message", "Could not join Deckchair."), 5, "the failure announced")
    step("status message: " + message.name)

    step("connect to Lighthouse: the sheet asks for its key")
    pane.ctl("reset-calls")
    choose("Lighthouse")
    sheet = sheet_for(pane, "Lighthouse")
    field = pane.control(pyatspi.ROLE_TEXT, "WEP key", root=sheet)
    field.queryEditableText().insertText(0, WEP_KEY, len(WEP_KEY))
    pane.wait(lambda: field.queryText().getText(0, -1) == WEP_KEY, 5, "the key in its field")
    pane.press(pane.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=sheet))
    key_joined(pane, "Lighthouse")
    quiet_when_nothing_changes(pane)

    step("back to Harbour from the preferred networks")
    pane.ctl("reset-calls")
    pane.press(pane.control(pyatspi.ROLE_PUSH_BUTTON, "Show or hide preferred networks"))
    preferred = pane.control(pyatspi.ROLE_TABLE, "Preferred networks")
    pane.wait(lambda: pane.has_state(preferred, pyatspi.STATE_SHOWING), 5, "the preferred networks shown")
    pane.wait(lambda: sorted(pane.rows(preferred)) == ["Deckchair", "Harbour", "Lighthouse"], 5, "the three preferred")
    choose("Harbour", PREFERRED)
    joined(pane, "Harbour")


def drive_keys(pane):
    table = pane.control(pyatspi.ROLE_TABLE, "Networks in range")

    def focus_on(what, matches, presses=40):
        """Tab until the focus is where `matches` says (a screen reader says
        each stop); Shift+Tab never needed: the chain goes round."""
        stops = []
        for _ in range(presses):
            node = pane.focused()
            if node is not None and matches(node):
                return node
            stops.append("%s \"%s\"" % (node.getRoleName(), node.name) if node is not None else "nothing")
            pane.key("Tab")
            time.sleep(0.05)
        raise Failure("Tab never reached %s; the focus went to %s" % (what, ", ".join(stops)))

    def choose(network, table=table):
        def in_table(node):
            return node == table or (node.getRole() == pyatspi.ROLE_TABLE_CELL and node.parent == table)

        focus_on(table.name, in_table)
        rows = pane.rows(table)
        target = rows.index(network)
        for _ in range(len(rows) + 1):
            selected = list(table.queryTable().getSelectedRows())
            if selected == [target]:
                break
            pane.key("Down" if not selected or selected[0] < target else "Up")
            pane.wait(lambda: list(table.queryTable().getSelectedRows()) != selected, 3, "the selection to move")
        else:
            raise Failure("the arrows never selected " + network)

    pane.give_window_focus()
    pane.wait(lambda: pane.focused() is not None, 10, "the keyboard focus in the pane")
    step("scan (Tab to Scan, Space)")
    pane.ctl("reset-calls")
    scan = pane.control(pyatspi.ROLE_PUSH_BUTTON, "Scan for networks")
    pane.wait(lambda: pane.has_state(scan, pyatspi.STATE_SENSITIVE), 10, "Scan")
    focus_on("Scan", lambda node: node.name == "Scan for networks")
    pane.key("space")
    scanned(pane, table)

    step("connect to Harbour (arrows, Return)")
    choose("Harbour")
    pane.key("Return")
    joined(pane, "Harbour")

    step("connect to Lighthouse (arrows, Return), type its key in the sheet, Return, Return")
    pane.ctl("reset-calls")
    choose("Lighthouse")
    pane.key("Return")
    sheet = sheet_for(pane, "Lighthouse")
    field = pane.control(pyatspi.ROLE_TEXT, "WEP key", root=sheet)
    pane.wait(lambda: pane.has_state(field, pyatspi.STATE_FOCUSED), 5, "the focus in the key field")
    pane.type(WEP_KEY)
    pane.wait(lambda: field.queryText().getText(0, -1) == WEP_KEY, 5, "the key in its field")
    # Return in the key field moves to OK; Return there presses it.
    pane.key("Return")
    ok = pane.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=sheet)
    pane.wait(lambda: pane.has_state(ok, pyatspi.STATE_FOCUSED), 5, "the focus on OK")
    pane.key("Return")
    key_joined(pane, "Lighthouse")

    step("back to Harbour from the preferred networks (Tab, Space, arrows, Tab, Space)")
    pane.ctl("reset-calls")
    pane.wait(lambda: not pane.has_state(sheet, pyatspi.STATE_SHOWING), 5, "the sheet to close")
    pane.give_window_focus()
    focus_on("the preferred networks button", lambda node: node.name == "Show or hide preferred networks")
    pane.key("space")
    preferred = pane.control(pyatspi.ROLE_TABLE, "Preferred networks")
    pane.wait(lambda: pane.has_state(preferred, pyatspi.STATE_SHOWING), 5, "the preferred networks shown")
    choose("Harbour", preferred)
    focus_on("the preferred network's Connect", lambda node: node.name == PREFERRED[1])
    pane.key("space")
    joined(pane, "Harbour")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--simctl", required=True)
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--drive", choices=("atspi", "keys"), required=True)
    args = parser.parse_args()
    try:
        pane = Pane(args.simctl, args.xdotool)
        read_adaptor(pane)
        (drive_atspi if args.drive == "atspi" else drive_keys)(pane)
    except Failure as failure:
        print("pane_screen_reader_test: FAILED (%s): %s" % (args.drive, failure), file=sys.stderr)
        return 1
    step("passed (%s)" % args.drive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
