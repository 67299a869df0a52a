#!/usr/bin/env python3
"""Rearranging channels with the keys a terminal sends.

Runs the built eep in an 80x25 tmux pane on a copy of the sample table file
and drives the channel list and the Send Frq. Range list with the keys as
tmux sends them: Ctrl-Up and Ctrl-Down (CSI 1;5A/B), Ctrl-U and Ctrl-D,
Ctrl-C, Ctrl-Ins (CSI 2;5~), Ctrl-V, Shift-Ins (CSI 2;2~), Shift-Del
(CSI 3;2~), Ins, Ctrl-Y and Alt-Backspace (ESC DEL). Each step waits for the
rows it should give; the table saved at the end must read back (--check) with
every row numbered for its slot. No fixed sleeps: every wait polls the pane
until its condition holds or a deadline passes.

Usage: rearrange_test.py PATH/TO/eep
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from eep_session import QUESTION, SAMPLE
from tmux_pane import Pane

EEP = ""
BLANK = " " * 8


def channels_of(path):
    """The channel section of a table file, its used rows in file order:
    [(number, receive frequency)]."""
    with open(path, "rb") as file:
        lines = file.read().decode("cp437").split("\r\n")
    start = max(i for i, line in enumerate(lines) if line.startswith("Channel │ Rev_Frq"))
    matches = (re.match(r"  (\d{3})   │ (.{8}) │", line) for line in lines[start + 1:])
    return [(int(m.group(1)), m.group(2)) for m in matches if m]


def row_text(number, frequency):
    """How a channel or band row begins in the list."""
    return f"  {number:03d}   │ {frequency} │"


class Rearranging(unittest.TestCase):
    def setUp(self):
        self.server = f"eep-rearrange-test-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.home = tempfile.TemporaryDirectory()
        self.table = os.path.join(self.home.name, "hf.txt")
        shutil.copyfile(SAMPLE, self.table)
        self.pane = Pane(self.server)
        self.pane.type_line(f"ulimit -c 0; cd {self.home.name}; export EEP_HOME={self.home.name}; "
                            f"E={EEP}; clear; echo READY")
        self.pane.wait_for(lambda: self.pane.lines()[:2] == ["READY", "$"], "a cleared shell")
        self.pane.type_line('"$E" hf.txt; echo "EXIT=$?"')
        self.pane.wait_for(lambda: self.pane.shows(row_text(0, "001.8400")), "the sample table in the list")

    def tearDown(self):
        self.pane.kill()
        self.home.cleanup()

    def press(self, key, *rows, what=None):
        """Presses key and waits until the list shows every (number, frequency)."""
        self.pane.press(key)
        self.wait_rows(*rows, what=what or key)

    def wait_rows(self, *rows, what):
        self.pane.wait_for(lambda: all(self.pane.shows(row_text(n, f)) for n, f in rows), what)

    def answer(self, text, key):
        """Waits for a question or message, answers it and waits for it to go."""
        self.pane.wait_for(lambda: self.pane.shows(text), text)
        self.pane.press(key)
        self.pane.wait_for(lambda: not self.pane.shows(text), f"{text} to close")

    def leave(self, asks):
        self.pane.press("M-x")
        if asks:
            self.answer(QUESTION, "y")
        self.pane.wait_for(lambda: any(line == "EXIT=0" for line in self.pane.lines()), "the program to end")


    def test_channel_list_keys_then_save(self):
        self.press("C-Down", (0, "003.6000"), (1, "001.8400"))
        self.press("C-Up", (0, "001.8400"), (1, "003.6000"))
        self.press("C-d", (0, "003.6000"), (1, "001.8400"))
        self.press("C-u", (0, "001.8400"), (1, "003.6000"))

        # Copy the first row, paste it onto the last: the pasted row is 099.
        self.pane.press("C-c")
        self.press("End", (99, BLANK))
        self.press("C-v", (99, "001.8400"))
        # Ctrl-Ins and Shift-Ins: the second row onto the one before last.
        self.press("Home", (0, "001.8400"))
        self.pane.press("Down")
        self.pane.press("C-IC")
        self.press("End", (99, "001.8400"))
        self.pane.press("Up")
        self.pane.press("S-IC")
        self.wait_rows((98, "003.6000"), what="Shift-Ins pastes the copied row")

        # The last row is in use: Ins is refused; Shift-Del cuts it.
        self.pane.press("Home")
        self.pane.press("IC")
        self.answer("Channel 099 In Use.  Cannot Insert", "Escape")
        self.press("End", (99, "001.8400"))
        self.pane.press("S-DC")
        self.answer("Blank Channel?", "y")
        self.wait_rows((99, BLANK), what="the cut row blank")

        # Ins opens a gap at the top, Ctrl-Y closes it, Alt-Backspace undoes
        # both, one at a time.
        self.pane.press("Home")
        self.press("IC", (0, BLANK), (1, "001.8400"), (2, "003.6000"))
        self.press("C-y", (0, "001.8400"), (1, "003.6000"))
        self.press("M-BSpace", (0, BLANK), (1, "001.8400"))
        self.press("M-BSpace", (0, "001.8400"), (1, "003.6000"))

        self.pane.press("F2")
        self.answer("File Exists.  Overwrite?", "y")
        self.leave(asks=False)

        # The sample's rows where they were, and the pasted one numbered 098.
        self.assertEqual(channels_of(self.table), channels_of(SAMPLE) + [(98, "003.6000")])
        check = subprocess.run([EEP, "--check", self.table], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_send_range_list_has_its_own_clipboard_and_history(self):
        self.pane.press("C-c")  # a channel row: the band list cannot paste it
        self.pane.press("M-o")
        self.pane.wait_for(lambda: self.pane.shows("Send Range..."), "the Options menu")
        self.pane.press("r")
        self.pane.wait_for(lambda: self.pane.shows("Send Frq. Range"), "the Send Frq. Range list")
        self.wait_rows((0, "001.8000"), what="the first band")

        self.press("C-Down", (0, "003.5000"), (1, "001.8000"))
        self.pane.press("C-v")
        self.answer("Nothing To Paste", "Escape")
        self.pane.press("IC")
        self.answer("Band 009 In Use.  Cannot Insert", "Escape")
        self.press("M-BSpace", (0, "001.8000"), (1, "003.5000"))
        self.pane.press("M-BSpace")
        self.answer("Nothing To Undo", "Escape")

        self.pane.press("Escape")
        self.pane.wait_for(lambda: not self.pane.shows("Send Frq. Range"), "the list to close")
        self.leave(asks=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
