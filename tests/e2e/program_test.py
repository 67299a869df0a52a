#!/usr/bin/env python3
"""The screen program on a real terminal.

Runs the built eep in an 80x25 tmux pane under an interactive shell, with
EEP_HOME pointed at a fresh directory, drives it with typed keys and reads the
pane back with capture-pane: the start-up screen, a channel edit, a menu, the
exit question, the arrow keys in the critical error panel, and after the end
the closing message on a terminal that is back as it was (main screen, cursor
visible, tty modes unchanged). Every wait polls the pane until a condition
holds or a deadline passes.

Usage: program_test.py PATH/TO/eep
"""

import os
import re
import sys
import tempfile
import unittest

from eep_session import CLOSING, QUESTION
from tmux_pane import Pane

EEP = ""



class ScreenProgram(unittest.TestCase):
    def setUp(self):
        self.server = f"eep-program-test-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.home = tempfile.TemporaryDirectory()
        self.pane = Pane(self.server)
        # The marker tells this prompt from the first one: keys typed before
        # the clear would be wiped from the screen.
        self.pane.type_line(f"ulimit -c 0; cd {self.home.name}; export EEP_HOME={self.home.name}; "
                            f"E={EEP}; S0=$(stty -g); clear; echo READY")
        self.pane.wait_for(lambda: self.pane.lines()[:2] == ["READY", "$"], "a cleared shell")

    def tearDown(self):
        self.pane.kill()
        self.home.cleanup()

    # ---- helpers ---------------------------------------------------------

    def start(self, environment=""):
        """Starts eep; the shell reports its status and tty modes once it ends."""
        self.pane.type_line(f'{environment} "$E"; echo "EXIT=$? SAME=$([ "$(stty -g)" = "$S0" ] && echo yes || echo no)"')
        self.pane.wait_for(lambda: self.pane.shows("EEPROM Programmer Software")
                           and self.pane.flags()[0] == "1", "the start-up screen")

    def finish(self):
        """Waits for the end and checks the closing message and the terminal."""
        pattern = re.compile(r"^EXIT=(\d+) SAME=(yes|no)$")

        def result():
            lines = self.pane.lines()
            return next(((i, m) for i, m in enumerate(map(pattern.match, lines)) if m), None)

        self.pane.wait_for(lambda: result() is not None, "the program to end")
        index, match = result()
        self.assertEqual(match.group(1), "0", "exit status")
        self.assertEqual(match.group(2), "yes", "tty modes differ from before the program")
        lines = self.pane.lines()
        self.assertEqual(lines[index - 1], CLOSING, "the closing message, just before the shell's line")
        self.assertEqual(sum(line == CLOSING for line in lines), 1)
        self.assertEqual(self.pane.flags()[:2], ["0", "1"], "main screen back, cursor visible")

    def row(self, y):
        return self.pane.lines()[y]

    # ---- tests -----------------------------------------------------------

    def test_edit_a_channel_use_a_menu_and_leave(self):
        with open(os.path.join(self.home.name, "EEP.CFG"), "w") as config:
            config.write("Default Com Port: COM2\r\n")
        self.start()
        self.assertTrue(self.row(0).startswith("  File  Radio  Options  Help"))
        self.assertTrue(self.row(24).startswith(" F1 Help  F2 Save  F3 Open  Del Blank Channel  ◄─┘ Edit"))
        self.assertIn("UNTITLED", self.row(1))
        self.assertIn("│Com Port: COM2│", self.row(5), "EEP.CFG read from EEP_HOME")

        self.pane.press("Enter")
        self.pane.wait_for(lambda: self.pane.shows("Recv_Frq.:"), "the channel edit panel")
        self.pane.type("14.2")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: "  000   │ 014.2000 │" in self.row(3), "the edited row in the list")

        self.pane.press("M-f")
        self.pane.wait_for(lambda: self.pane.shows("Save as..."), "the File menu")
        self.pane.press("Escape")
        self.pane.wait_for(lambda: not self.pane.shows("Save as...")
                           and self.row(2).startswith("░│ Channel │"), "the File menu to close")

        self.pane.press("F10")
        self.pane.wait_for(lambda: "File management commands." in self.row(24), "the menu bar")
        self.pane.press("Escape")
        self.pane.wait_for(lambda: self.row(24).startswith(" F1 Help"), "the key-hint line back")

        self.pane.press("M-x")
        self.pane.wait_for(lambda: self.pane.shows(QUESTION), "the unsaved-changes question")
        self.pane.press("n")
        self.pane.wait_for(lambda: not self.pane.shows(QUESTION), "No to keep the program running")
        self.assertIn("014.2000", self.row(3))
        self.pane.press("M-x")
        self.pane.wait_for(lambda: self.pane.shows(QUESTION), "the question again")
        self.pane.press("y")
        self.finish()

    def test_the_arrow_keys_move_the_critical_error_panels_focus(self):
        # The panel moves its focus on the grey cursor keys only, which are
        # what a terminal's arrow keys are. D: on /proc/self makes D:\MEM a
        # read fault that offers Retry (focused) and Cancel.
        self.start("EEP_DRIVE_D=/proc/self")
        self.pane.press("F3")
        self.pane.wait_for(lambda: self.pane.shows("OPEN FILE"), "the file panel")
        self.pane.type("D:\\MEM")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: self.pane.shows('"Read Fault"'), "the critical error panel")
        self.pane.press("Right", "Enter")
        self.pane.wait_for(lambda: self.pane.shows("File Not Found or Cannot Open File"),
                           "Right, then Enter on Cancel")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: self.row(24).startswith(" F1 Help"), "the main screen")
        self.pane.press("M-x")
        self.finish()

    def test_untouched_table_leaves_without_a_question(self):
        self.start()
        self.assertIn("│Com Port: COM1│", self.row(5), "no EEP.CFG: COM1")
        self.pane.press("M-x")
        self.finish()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
