"""The built eep in a tmux pane under an interactive shell, for the
end-to-end tests of the screen program: the texts they look for, and a test
case that starts eep on a cleared screen (EEP_HOME a fresh folder) and
checks how it ends. Every wait polls the pane until a condition holds or a
deadline passes."""

import os
import tempfile
import unittest

from tmux_pane import Pane, children, process_ended

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE = os.path.join(SOURCE, "share", "SAMPLE.TXT")

CLOSING = "Thank-you for using Qelmar products!"
HEADING = "EEPROM Programmer Software"
QUESTION = "Channel Table Not Saved.  Are You Sure?"


class EepSession(unittest.TestCase):
    """A test case with one pane (opened by open_pane), EEP_HOME a fresh
    folder, and the program under test in `eep` (set by the script)."""

    eep = ""
    prefix = "eep"

    def setUp(self):
        self.server = f"{self.prefix}-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.home = tempfile.TemporaryDirectory(prefix=f"{self.prefix}-")
        self.simulator = None
        self.pane = None
        self.runs = 0

    def tearDown(self):
        if self.pane:
            self.pane.kill()
        if self.simulator:
            self.simulator.stop()
        self.home.cleanup()

    def open_pane(self, columns=80, rows=25, environment=""):
        self.pane = Pane(self.server, columns=columns, rows=rows)
        self.pane.type_line(f"ulimit -c 0; cd {self.home.name}; export EEP_HOME={self.home.name} {environment}; "
                            f"E={self.eep}; S0=$(stty -g)")

    def start(self, arguments="", prefix="", wait=False):
        """Starts eep on a cleared screen (after the words of prefix, such as
        an environment setting); waits for the main screen when asked; its
        process id."""
        self.runs += 1
        marker = f"BEFORE-{self.runs}"
        self.pane.type_line(f"clear; echo {marker}")
        self.pane.wait_for(lambda: self.pane.lines()[:2] == [marker, "$"], "a cleared shell")
        shell = self.pane.shell_pid()
        self.pane.type_line(f'{prefix} "$E" {arguments}')
        if wait:
            self.wait_for_main_screen()
        self.pane.wait_for(lambda: children(shell), "eep to start")
        self.pid = children(shell)[0]
        return self.pid

    def wait_for_main_screen(self):
        self.pane.wait_for(lambda: self.pane.shows(HEADING) and self.pane.flags()[0] == "1"
                           and self.pane.lines()[24].startswith(" F1 Help"), "the main screen")

    def finish(self, expected_status=0):
        """Waits for the end; checks the status, the tty modes, the main
        screen and the cursor, and after a plain end the closing message."""
        self.pane.wait_for(lambda: process_ended(self.pid), "eep to end")
        # The status is asked for afterwards: a shell drops the rest of a
        # command line whose program ended by SIGINT.
        status, same = self.pane.report_exit(self.runs)
        self.assertEqual(status, expected_status, "exit status")
        self.assertTrue(same, "tty modes differ from before eep")
        self.assertEqual(self.pane.flags()[:2], ["0", "1"], "main screen back, cursor visible")
        lines = self.pane.lines()
        self.assertIn(f"BEFORE-{self.runs}", lines, "the main screen shows what it showed before")
        self.assertFalse(any(HEADING in line for line in lines), "nothing of eep's screen is left")
        if expected_status == 0:
            self.assertEqual(sum(line == CLOSING for line in lines), 1, "the closing message")

    def open_panel(self, keys, *texts):
        """Presses the keys and waits until every text shows."""
        for key in keys:
            self.pane.press(key)
        self.pane.wait_for(lambda: all(self.pane.shows(text) for text in texts), f"{texts} on the screen")

    def close_panel(self, keys):
        """Presses each key once the one before has changed the screen: an Esc
        followed at once by another key would be read as one key with Alt."""
        for key in keys:
            before = self.pane.lines()
            self.pane.press(key)
            self.pane.wait_for(lambda: self.pane.lines() != before, f"{key} to close a panel")
