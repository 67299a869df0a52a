#!/usr/bin/env python3
"""Unsaved tables outlive the ways eep ends without the user dropping them.

Runs the built eep in a tmux pane (EEP_HOME a fresh folder), edits a
channel and then ends it from outside: SIGHUP (a closed terminal, a dropped
ssh session) and SIGTERM, and a help file cut short while the help viewer
shows it (the unrecoverable-error screen). Each time the edited tables are
in a table file in EEP_HOME/rescue/, stderr names it once the terminal is
back, and the next start asks once whether to open it. Every wait polls the
pane until a condition holds or a deadline passes.

Usage: rescue_test.py PATH/TO/eep
"""

import os
import re
import shutil
import signal
import sys
import tempfile
import unittest

from eep_session import HEADING
from tmux_pane import Pane, children, process_ended

EEP = ""

QUESTION = "Open The Rescued Channel Table?"
KEPT = re.compile(r"eep: the unsaved tables are kept in (\S+)")


class Rescue(unittest.TestCase):
    def setUp(self):
        self.server = f"eep-rescue-{os.getpid()}-{self.id().rsplit('.', 1)[1][5:25]}"
        self.work = tempfile.mkdtemp(prefix="eep-rescue-")
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.pane = Pane(self.server, deadline_seconds=20.0)
        self.runs = 0

    def tearDown(self):
        self.pane.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, eep):
        """Starts eep on a cleared screen; its process id."""
        self.runs += 1
        marker = f"BEFORE-{self.runs}"
        self.pane.type_line(f"ulimit -c 0; cd {self.work}; export EEP_HOME={self.home}; S0=$(stty -g); "
                            f"clear; echo {marker}")
        self.pane.wait_for(lambda: self.pane.lines()[:2] == [marker, "$"], "a cleared shell")
        shell = self.pane.shell_pid()
        self.pane.type_line(f"'{eep}'")
        self.pane.wait_for(lambda: self.pane.shows(HEADING) or self.pane.shows(QUESTION), "eep to start")
        self.pane.wait_for(lambda: children(shell), "eep's process")
        return children(shell)[0]

    def edit_channel(self):
        self.pane.press("Enter")
        self.pane.wait_for(lambda: self.pane.shows("Recv_Frq.:"), "the channel edit panel")
        self.pane.type("14.2")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: "  000   │ 014.2000 │" in self.pane.lines()[3], "the edited row in the list")

    def ended_keeping_the_tables(self, pid, status):
        """Waits for the end; checks the status, the terminal and the copy named on stderr."""
        self.pane.wait_for(lambda: process_ended(pid), "eep to end")
        self.assertEqual(self.pane.report_exit(self.runs), (status, True), "exit status, tty modes as before")
        self.assertEqual(self.pane.flags()[:2], ["0", "1"], "main screen back, cursor visible")
        # -J joins the lines the path wrapped over at the pane's edge.
        text = self.pane.tmux("capture-pane", "-p", "-J", "-t", self.pane.name)
        match = KEPT.search(text)
        self.assertIsNotNone(match, "\n".join(self.pane.lines()))
        copy = match.group(1)
        self.assertTrue(copy.startswith(os.path.join(self.home, "rescue", "UNTITLED-")), copy)
        with open(copy, encoding="cp437") as table:
            self.assertIn("014.2000", table.read())
        return copy

    def test_signals_keep_the_tables_and_the_next_start_offers_them(self):
        copies = []
        for number in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=number.name):
                pid = self.start(EEP)
                if self.pane.shows(QUESTION):  # the copy of the run before
                    self.pane.press("n")
                    self.pane.wait_for(lambda: self.pane.shows(HEADING), "the main screen")
                self.edit_channel()
                os.kill(pid, number)
                copies.append(self.ended_keeping_the_tables(pid, 128 + number))
        self.assertNotEqual(copies[0], copies[1])

        # The newest copy is offered once; Yes opens it as the table file.
        pid = self.start(EEP)
        self.pane.wait_for(lambda: self.pane.shows(QUESTION), "the rescue question")
        self.pane.press("y")
        self.pane.wait_for(lambda: "  000   │ 014.2000 │" in self.pane.lines()[3], "the rescued table")
        self.assertIn("UNTITLED-", self.pane.lines()[1], "titled by the copy")
        self.pane.press("M-x")
        self.pane.wait_for(lambda: process_ended(pid), "eep to end")
        self.assertEqual(self.pane.report_exit(self.runs), (0, True))
        pid = self.start(EEP)
        self.pane.wait_for(lambda: self.pane.shows(HEADING), "the main screen")
        self.assertFalse(self.pane.shows(QUESTION), "asked only once")
        self.pane.press("M-x")
        self.pane.wait_for(lambda: process_ended(pid), "eep to end")

    def test_help_file_cut_short_ends_on_the_error_screen_after_keeping_the_tables(self):
        # A copy of the program of its own, so that its help file can be cut.
        own = os.path.join(self.work, "bin")
        os.mkdir(own)
        source = os.path.dirname(EEP)
        for name in ("eep", "QELMR358.HLP", "HYPE.HLP", "eep-build-tree"):
            shutil.copy2(os.path.join(source, name), own)
        pid = self.start(os.path.join(own, "eep"))
        self.edit_channel()
        self.pane.press("F1")
        self.pane.wait_for(lambda: self.pane.shows("Contents"), "the help viewer")
        os.truncate(os.path.join(own, "QELMR358.HLP"), 100)
        self.pane.press("PageDown")
        self.ended_keeping_the_tables(pid, 3)
        self.assertTrue(self.pane.shows('Unrecoverable Error: "Help System Assertion Failed"'))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
