#!/usr/bin/env python3
"""The help viewer under a small stack.

Every F2 in the viewer opens the contents as one level more. Runs the built
eep in an 80x25 tmux pane with the stack limited (ulimit -s) and presses F2
far more often than that stack holds levels: the viewer must stop at its
budget of levels with "not enough free memory" instead of overflowing the
stack, and go on working. Every wait polls the pane until a condition holds or
a deadline passes.

Usage: help_depth_test.py PATH/TO/eep STACK_KB
"""

import os
import re
import sys
import tempfile
import unittest

from tmux_pane import Pane

EEP = ""
STACK_KB = 0

# Far past the levels the stack holds without the budget (about one
# kilobyte each); each F2 refused past the budget shows the error panel, with
# its quarter-second beep, and the next one closes it.
PRESSES = 250
BUDGET = 100
REFUSED = "not enough free memory"


class DeepHelp(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.pane = Pane(f"eep-help-depth-test-{os.getpid()}", deadline_seconds=90)
        self.addCleanup(self.pane.kill)
        self.pane.type_line(f"ulimit -c 0; ulimit -s {STACK_KB}; cd {self.home.name}; "
                            f"export EEP_HOME={self.home.name}; clear; echo READY")
        self.pane.wait_for(lambda: self.pane.lines()[:2] == ["READY", "$"], "a cleared shell")

    def test_levels_past_what_the_stack_holds_stop_at_the_budget(self):
        self.pane.type_line(f'"{EEP}"; echo "EXIT=$?"')
        self.pane.wait_for(lambda: self.pane.shows("EEPROM Programmer Software"), "the start-up screen")
        self.pane.press("F1")
        self.pane.wait_for(lambda: self.pane.shows("2Contns"), "the help viewer")

        # One tmux command for all of them: the keys arrive as fast as the
        # program takes them.
        self.pane.press(*["F2"] * PRESSES)
        self.pane.wait_for(lambda: self.pane.shows(REFUSED) or self.ended(), "the budget to be reached")
        self.assertFalse(self.ended(), "eep ended:\n" + "\n".join(self.pane.lines()))

        # Back along the levels, out of the viewer, and out of the program.
        self.pane.press(*["BSpace"] * BUDGET, "Escape")
        self.pane.wait_for(lambda: self.ended() or (self.pane.shows("EEPROM Programmer Software")
                                                    and not self.pane.shows("2Contns")),
                           "the main screen after every key")
        self.assertFalse(self.ended(), "eep ended:\n" + "\n".join(self.pane.lines()))
        self.pane.press("M-x")
        self.pane.wait_for(self.ended, "eep to end")
        self.assertEqual(self.exit_status(), 0)

    def exit_status(self):
        for line in self.pane.lines():
            match = re.fullmatch(r"EXIT=(\d+)", line.strip())
            if match:
                return int(match.group(1))
        return None

    def ended(self):
        return self.exit_status() is not None or self.pane.shows("Segmentation fault")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    EEP = os.path.abspath(sys.argv.pop(1))
    STACK_KB = int(sys.argv.pop(1))
    unittest.main(verbosity=2)
