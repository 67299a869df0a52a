#!/usr/bin/env python3
"""The terminal backend on a real terminal.

Runs terminal_probe in an 80x25 tmux pane under an interactive shell with job
control (so Ctrl-Z from outside really stops it), reads the pane back with
capture-pane, and checks the modes the pane is left in after every way out:
alternate screen off, cursor visible, autowrap on, and the tty modes exactly
as before (stty -g). Nothing sleeps for a fixed time: every wait polls the
pane until a condition holds or a deadline passes.

Usage: terminal_test.py PATH/TO/terminal_probe
"""

import os
import signal
import sys
import tempfile
import time
import unittest

from tmux_pane import Pane, process_ended, process_stopped

PROBE = ""


class TerminalBackend(unittest.TestCase):
    def setUp(self):
        # A server of its own per test: a server still shutting down from the
        # previous test would refuse the new session.
        self.server = f"eep-terminal-test-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.pane = Pane(self.server, "probe")
        self.addCleanup(self.pane.kill)
        self.pane.type_line("ulimit -c 0; S0=$(stty -g)")

    # ---- helpers ---------------------------------------------------------

    def start_probe(self):
        pid_file = os.path.join(self.directory.name, f"pid{time.monotonic_ns()}")
        self.pane.type_line(f"{PROBE} {pid_file}")
        self.wait_for_probe_screen()
        with open(pid_file) as file:
            return int(file.read())

    def wait_for_probe_screen(self):
        self.pane.wait_for(lambda: self.pane.lines()[0].startswith("EEP terminal probe")
                           and self.pane.flags()[0] == "1", "the probe's screen")

    def finish(self, pid, expected_status):
        """Waits for the probe to end and checks it left the terminal as it found it."""
        self.pane.wait_for(lambda: process_ended(pid), "the probe to end")
        status, same = self.pane.report_exit(pid)
        self.assertEqual(status, expected_status)
        self.assertTrue(same, "tty modes differ from before the probe")
        self.assert_restored()

    def assert_restored(self):
        alternate, cursor, wrap = self.pane.flags()[:3]
        self.assertEqual((alternate, cursor, wrap), ("0", "1", "1"),
                         "alternate screen, cursor visible, autowrap")

    # ---- tests -----------------------------------------------------------

    def test_paints_the_screen_takes_control_keys_and_quits(self):
        pid = self.start_probe()
        lines = self.pane.lines()
        self.assertEqual(lines[2], "  ┌────┐")
        self.assertEqual(lines[3], "  │BOX │")
        self.assertEqual(lines[4], "  └────┘")
        self.assertEqual(lines[6], "ESC:←", "a cell holding ESC shows its glyph")
        # The last cell is written and nothing scrolled.
        self.assertEqual(lines[24], "last row".ljust(79) + "Z")
        self.assertEqual(self.pane.flags(), ["1", "1", "0", "4", "8"])

        for key, code in (("C-c", "2E03"), ("C-z", "2C1A")):
            self.pane.press(key)
            self.pane.wait_for(lambda: self.pane.lines()[8] == f"KEY {code}", f"{key} as a key")
            self.assertFalse(process_ended(pid))
        self.pane.press("q")
        self.finish(pid, 0)

    def test_every_exit_path_restores_the_terminal(self):
        # exit() without stopping the session, end_program, std::terminate.
        for key, status in (("x", 4), ("e", 5), ("t", 128 + signal.SIGABRT)):
            with self.subTest(key=key):
                pid = self.start_probe()
                self.pane.press(key)
                self.finish(pid, status)

    def test_signals_from_outside_restore_the_terminal_and_end_the_probe(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                       signal.SIGPIPE, signal.SIGSEGV, signal.SIGBUS):
            with self.subTest(signal=number.name):
                pid = self.start_probe()
                os.kill(pid, number)
                self.finish(pid, 128 + number)

    def test_ctrl_z_from_outside_gives_the_terminal_back_until_fg(self):
        pid = self.start_probe()
        os.kill(pid, signal.SIGTSTP)
        self.pane.wait_for(lambda: process_stopped(pid) and self.pane.last_line() == "$",
                           "the probe to stop and the shell to prompt")
        self.assert_restored()
        self.pane.type_line("fg")
        self.wait_for_probe_screen()
        self.assertEqual(self.pane.lines()[6], "ESC:←")
        self.pane.press("q")
        self.finish(pid, 0)

    def test_a_sequence_split_while_the_probe_is_busy_is_one_key(self):
        pid = self.start_probe()
        # w and the ESC of an arrow arrive together; the probe works on the w
        # for a second and reads the rest of the arrow only after the escape
        # delay, though it arrived long before.
        self.pane.press("-H", "77", "1b")
        self.pane.wait_for(lambda: self.pane.lines()[8] == "KEY 1177", "the probe to take w")
        self.pane.press("-H", "4f", "41")
        self.pane.wait_for(lambda: self.pane.lines()[8] != "KEY 1177", "the probe to take the rest")
        self.assertEqual(self.pane.lines()[8], "KEY 48E0", "Up (the grey form), not Esc, O and A")
        self.pane.press("q")
        self.finish(pid, 0)

    def test_resizing_asks_for_room_then_repaints_top_left(self):
        pid = self.start_probe()
        self.pane.resize(60, 20)
        self.pane.wait_for(lambda: self.pane.lines()[0].startswith(
            "Please enlarge the terminal to 80x24"), "the request to enlarge")
        self.pane.press("q")  # dropped: the user cannot see what it would act on
        # Resized before the probe read it, the key would act on the new screen.
        self.pane.wait_for(lambda: self.pane.unread_input() == 0, "the probe to read the key")

        self.pane.resize(100, 30)
        self.wait_for_probe_screen()
        lines = self.pane.lines()
        self.assertEqual(lines[24], "last row".ljust(79) + "Z")
        self.assertTrue(all(len(line) <= 80 for line in lines[:25]), "columns beyond 80 are cleared")
        self.assertTrue(all(line == "" for line in lines[25:30]), "rows beyond 25 are cleared")
        self.assertEqual(lines[8], "KEY ----")
        self.assertFalse(process_ended(pid))

        self.pane.resize(80, 25)
        self.pane.press("q")
        self.finish(pid, 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
