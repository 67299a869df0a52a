#!/usr/bin/env python3
"""The text-mode toolkit on a real terminal.

Runs toolkit_demo (a panel with a list box, a string field with a history,
a nested dialog and the error panel) in an 80x25 tmux pane under an
interactive shell, drives it with send-keys and reads the pane back with
capture-pane. It checks what the windows draw, that every window removed
gives back exactly the cells and colours it covered, what the keys did to
the caller's values, and that each way out leaves the terminal as it was.
Every wait polls the pane until a condition holds or a deadline passes.

Usage: toolkit_test.py PATH/TO/toolkit_demo
"""

import os
import signal
import sys
import tempfile
import time
import unittest

from tmux_pane import Pane, process_ended

DEMO = ""

DESKTOP = "░" * 8

# The panel as first drawn, columns 8 to 71 of rows 3 to 19: the list has
# the focus, ROW 00 is selected and the thumb is at the top of the bar.
OUTER = [
    "┌────────────────────────────OUTER─────────────────────────────╖",
    "│  Rows               Call                                     ║",
    "│ ►ROW 00        ↑    ∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙▐↓▌              ║",
    "│ │ROW 01        ▓                                             ║",
    "│ │ROW 02        ░                                             ║",
    "│ │ROW 03        ░                                             ║",
    "│ │ROW 04        ░                                             ║",
    "│ │ROW 05        ░                                             ║",
    "│ │ROW 06        ░                                             ║",
    "│ │ROW 07        ░                                             ║",
    "│ │ROW 08        ░                                             ║",
    "│ │ROW 09        ░                                             ║",
    "│ │ROW 10        ░                                             ║",
    "│ │ROW 11        ↓                                             ║",
    "│ ESC cell: ←                                                  ║",
    "│ Tab field  Enter open/keep  F5 error  Esc quit               ║",
    "╘══════════════════════════════════════════════════════════════╝",
]
LIST_HELP = "LIST BOX: Next field<TAB>, Previous<ShftTAB>, ↑↓<PgUp><PgDn><Home><End>"
FIELD_HELP = "STRING INPUT: Next field<TAB>, Previous<ShftTAB>, History list<↓>"

# Rows 8 to 14, columns 24 to 55.
INNER_ROW_03 = [
    "┌────────────INNER─────────────╖",
    "│                              ║",
    "│       Selected: ROW 03       ║",
    "│                              ║",
    "│         <Esc> closes         ║",
    "│                              ║",
    "╘══════════════════════════════╝",
]

# Rows 9 to 12, columns 24 to 54.
ERROR = [
    "┌────────────ERROR────────────╖",
    "│Something went wrong         ║",
    "│ <Press ANY key to continue> ║",
    "╘═════════════════════════════╝",
]


def block(lines, top, left, width, height):
    return [line[left:left + width] for line in lines[top:top + height]]


def outside(lines, top, left, width, height):
    """The pane's text with a box blanked out, to compare what lies around it."""
    return [line[:left] + "#" * width + line[left + width:] if top <= row < top + height else line
            for row, line in enumerate(lines)]


def field_text(lines):
    """The string field's 24 cells on row 5."""
    return lines[5][30:54]


class ToolkitOnTerminal(unittest.TestCase):
    def setUp(self):
        self.server = f"eep-toolkit-test-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.pane = Pane(self.server, "demo")
        self.addCleanup(self.pane.kill)
        self.pane.type_line("ulimit -c 0; S0=$(stty -g)")
        # Typed ahead, the demo's command line would get this line's prompt
        # printed after it, on the line the demo's output then goes to.
        self.pane.wait_for(self.pane.at_prompt, "the shell to run the first line")

    # ---- helpers ---------------------------------------------------------

    def start_demo(self, *options):
        pid_file = os.path.join(self.directory.name, f"pid{time.monotonic_ns()}")
        self.pane.type_line(" ".join([DEMO, *options, pid_file]))
        self.pane.wait_for(lambda: os.path.exists(pid_file) and os.path.getsize(pid_file) > 0,
                           "the demo's process id")
        with open(pid_file) as file:
            return int(file.read())

    def cursor_at(self, column, row):
        # The cursor is placed last in a frame: once it is there, so is the frame.
        return self.pane.flags()[3:] == [str(column), str(row)]

    def shows_outer(self):
        return (self.pane.flags()[0] == "1" and self.cursor_at(11, 5)
                and block(self.pane.lines(), 3, 8, 64, 17) == OUTER)

    def wait_for_outer(self):
        self.pane.wait_for(self.shows_outer, "the OUTER panel as first drawn")
        lines = self.pane.lines()
        self.assertEqual(lines[0], " TOOLKIT DEMO")
        for row in range(1, 24):
            self.assertEqual(lines[row][:8], DESKTOP, f"desktop left of the panel, row {row}")
            self.assertEqual(lines[row][72:], DESKTOP, f"desktop right of the panel, row {row}")
        self.assertEqual(lines[24], LIST_HELP)
        # The list has the focus: the cursor shows on the selected row's text.
        self.assertEqual(self.pane.flags()[1], "1")

    def picture(self):
        """Every cell with its colours, and the cursor."""
        return self.pane.styled(), self.pane.flags()

    def wait_for_picture(self, expected, what):
        self.pane.wait_for(lambda: self.picture() == expected, what)

    def wait_for_block(self, top, left, expected, what):
        width = len(expected[0])
        self.pane.wait_for(lambda: block(self.pane.lines(), top, left, width, len(expected)) == expected, what)

    def finish(self, pid, expected_status, expected_output=None):
        """Waits for the demo to end; checks its output and the terminal it left."""
        self.pane.wait_for(lambda: process_ended(pid), "the demo to end")
        status, same = self.pane.report_exit(pid)
        self.assertEqual(status, expected_status)
        self.assertTrue(same, "tty modes differ from before the demo")
        self.assertEqual(self.pane.flags()[:3], ["0", "1", "1"], "alternate screen, cursor visible, autowrap")
        if expected_output is not None:
            printed = [line for line in self.pane.lines() if line.startswith("FIELD=")]
            self.assertEqual(printed, [expected_output])

    # ---- tests -----------------------------------------------------------

    def test_nested_dialogs_list_field_and_error_panel(self):
        pid = self.start_demo()
        self.wait_for_outer()

        # The list: three rows down, the thumb follows.
        self.pane.press("Down", "Down", "Down")
        self.pane.wait_for(lambda: self.pane.lines()[8][8:26] == "│ ►ROW 03        ▓" and self.cursor_at(11, 8),
                           "ROW 03 selected")
        self.assertEqual([line[8:26] for line in self.pane.lines()[5:8]],
                         ["│ │ROW 00        ↑", "│ │ROW 01        ░", "│ │ROW 02        ░"])
        resting = self.picture()
        resting_text = self.pane.lines()

        # A dialog over a dialog. Enter means nothing to it: only Esc closes
        # it, so if Enter had closed it, the Esc after it would end the demo
        # and the panel would never come back.
        self.pane.press("Enter")
        self.wait_for_block(8, 24, INNER_ROW_03, "the INNER dialog showing ROW 03")
        self.assertEqual(self.pane.flags()[1], "0", "the cursor is hidden in INNER")
        self.assertEqual(outside(self.pane.lines(), 8, 24, 32, 7), outside(resting_text, 8, 24, 32, 7),
                         "nothing around INNER changed")
        self.pane.press("Enter", "Escape")
        self.wait_for_picture(resting, "the panel back exactly as before INNER, colours and cursor included")

        # The error panel eats the key that closes it: End must not reach
        # the list (the row printed at the end shows it did not).
        self.pane.press("F5")
        self.wait_for_block(9, 24, ERROR, "the ERROR panel")
        self.assertEqual(self.pane.flags()[1], "0", "the cursor is hidden in the ERROR panel")
        self.pane.press("End")
        self.wait_for_picture(resting, "the panel back exactly as before the ERROR panel")

        # The field: typed text replaces the empty text; Enter keeps it in the
        # history and gives the focus back to the list.
        self.pane.press("Tab")
        self.pane.wait_for(lambda: self.pane.lines()[24] == FIELD_HELP and self.cursor_at(30, 5),
                           "the field's help line and the cursor at its first cell")
        self.pane.type_line("CQ DX")
        self.pane.wait_for(lambda: self.pane.lines()[24] == LIST_HELP, "the focus back on the list")
        self.assertEqual(field_text(self.pane.lines()), "CQ DX" + "∙" * 19, "the field at rest")

        # The first typed character replaces the old text; Down offers the
        # history in a panel of its own, and Enter there puts its entry back.
        self.pane.press("Tab")
        self.pane.wait_for(lambda: self.pane.lines()[24] == FIELD_HELP, "the field's help line")
        self.pane.press("-l", "QRZ")
        self.pane.wait_for(lambda: field_text(self.pane.lines()) == "QRZ" + "░" * 21, "QRZ typed over CQ DX")
        self.pane.press("Down")
        self.pane.wait_for(lambda: "HISTORY" in self.pane.lines()[8] and self.pane.lines()[9][22:29] == "►CQ DX ",
                           "the HISTORY panel offering CQ DX")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: "HISTORY" not in self.pane.lines()[8]
                           and field_text(self.pane.lines()) == "CQ DX".ljust(24), "the entry back in the field")
        self.assertEqual(self.pane.lines()[8][8:17], "│ ►ROW 03", "the list under HISTORY given back")

        self.pane.press("M-x")
        self.finish(pid, 0, "FIELD=CQ DX ROW=4 ROW 03")

    def test_growing_boxes_leave_the_same_screen(self):
        pid = self.start_demo("--exploding")
        self.wait_for_outer()
        resting = self.picture()
        self.pane.press("Enter")
        self.wait_for_block(8, 24, ["┌────────────INNER─────────────╖",
                                    "│                              ║",
                                    "│       Selected: ROW 00       ║"], "the INNER dialog showing ROW 00")
        self.pane.press("Escape")
        self.wait_for_picture(resting, "the panel back exactly as before INNER")
        self.pane.press("Escape")
        self.finish(pid, 0, "FIELD= ROW=1 ROW 00")

    def test_sigterm_in_a_nested_dialog_restores_the_terminal(self):
        pid = self.start_demo()
        self.wait_for_outer()
        self.pane.press("Enter")
        self.wait_for_block(8, 24, ["┌────────────INNER─────────────╖"], "the INNER dialog")
        os.kill(pid, signal.SIGTERM)
        self.finish(pid, 128 + signal.SIGTERM)
        self.assertFalse(any("FIELD=" in line for line in self.pane.lines()),
                         "the demo was ended, not left through its own way out")

    def test_a_small_terminal_asks_for_room_then_paints_the_panel(self):
        self.pane.resize(60, 20)
        pid = self.start_demo()
        self.pane.wait_for(lambda: self.pane.lines()[0].startswith("Please enlarge the terminal to 80x24"),
                           "the request to enlarge")
        # Dropped: the user cannot see what it would act on (Enter would open
        # INNER). The resize waits until the demo has read it, or the key
        # could be taken after it.
        self.pane.press("Enter")
        self.pane.wait_for(lambda: self.pane.unread_input() == 0, "the demo to read Enter")
        self.pane.resize(80, 25)
        self.wait_for_outer()
        self.assertFalse(process_ended(pid))
        self.pane.press("M-x")
        self.finish(pid, 0, "FIELD= ROW=1 ROW 00")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
