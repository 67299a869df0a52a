#!/usr/bin/env python3
"""The program under valgrind, end to end.

Runs the built eep under `valgrind --error-exitcode=1 --leak-check=full`:
- the screen program in a tmux pane, with COM1 on the simulator: edit a
  channel, save the table as a new file, open it again, write it to the radio,
  change the channel, read the radio back (the change is undone), and leave;
- the command line: --check, --to-image, --from-image, and the headless
  --write and --read against the simulator.
Every run must end with its own status and valgrind must report no error.
Exits with 77 (skipped) when valgrind is not installed.

Usage: valgrind_test.py PATH/TO/eep PATH/TO/pgm6sim
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from deadlines import deadline
from eep_session import HEADING, QUESTION, SAMPLE
from linked_simulator import LinkedSimulator, read_text
from tmux_pane import Pane

EEP = ""
PGM6SIM = ""
SKIPPED = 77

DEADLINE_SECONDS = 60.0

VALGRIND = ["valgrind", "--error-exitcode=1", "--leak-check=full", "--track-fds=no", "--quiet"]


class UnderValgrind(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="eep-valgrind-")
        self.home = self.folder.name
        self.simulator = LinkedSimulator(PGM6SIM, self.home, "--image", os.path.join(self.home, "radio.img"),
                                         "--auto-ptt=300", deadline_seconds=DEADLINE_SECONDS)
        self.server = f"eep-valgrind-test-{os.getpid()}-{self.id().rsplit('.', 1)[1]}"
        self.pane = None

    def tearDown(self):
        if self.pane:
            self.pane.kill()
        self.simulator.stop()
        self.folder.cleanup()

    def valgrind_log(self, name):
        return os.path.join(self.home, f"valgrind-{name}.log")

    def assert_clean(self, name, status, expected_status=0):
        log = read_text(self.valgrind_log(name))
        self.assertEqual(status, expected_status, f"{name}: exit status; valgrind says:\n{log}")
        # Valgrind notes the ioctls that make a port exclusive, which it has
        # no wrapper for; they take no argument, so nothing is missed.
        reported = re.sub(r"==\d+== Warning: noted but unhandled ioctl 0x540[cd] with no size/direction hints.\n"
                          r"==\d+== +This could cause spurious value errors to appear.\n"
                          r"==\d+== +See README_MISSING_SYSCALL_OR_IOCTL for guidance on writing a proper wrapper.\n",
                          "", log)
        self.assertEqual(reported.strip(), "", f"{name}: valgrind reported:\n{log}")

    def run_eep(self, name, *args, expected_status=0):
        done = subprocess.run([*VALGRIND, f"--log-file={self.valgrind_log(name)}", EEP, *args], cwd=self.home,
                              capture_output=True, timeout=deadline(DEADLINE_SECONDS),
                              env=dict(os.environ, EEP_HOME=self.home))
        self.assert_clean(name, done.returncode, expected_status)
        return done

    def test_command_line(self):
        image = os.path.join(self.home, "sample.img")
        copy = os.path.join(self.home, "COPY.TXT")
        self.assertEqual(self.run_eep("check", "--check", SAMPLE).stdout, b"OK\n")
        self.run_eep("to-image", "--to-image", SAMPLE, image)
        self.run_eep("from-image", "--from-image", image, copy)
        self.run_eep("write", "--write", copy, "--port", self.simulator.link)
        read = os.path.join(self.home, "READ.TXT")
        self.run_eep("read", "--read", read, "--port", self.simulator.link)
        with open(copy, "rb") as a, open(read, "rb") as b:
            self.assertEqual(a.read(), b.read(), "the tables written come back")
        # A failure on the way out is as clean as success.
        self.run_eep("check-missing", "--check", os.path.join(self.home, "missing.txt"), expected_status=2)

    def test_screen_program_edit_save_open_write_read(self):
        pane = self.pane = Pane(self.server, deadline_seconds=DEADLINE_SECONDS)
        log = self.valgrind_log("screen")
        pane.type_line(f"ulimit -c 0; cd {self.home}; export EEP_HOME={self.home} EEP_COM1={self.simulator.link}; "
                       f"clear; echo READY")
        pane.wait_for(lambda: pane.lines()[:2] == ["READY", "$"], "a cleared shell")
        command = " ".join(VALGRIND) + f" --log-file={log} {EEP}"
        pane.type_line(f'{command}; echo "EXIT=$?"')
        valgrind_says = lambda: "valgrind log:\n" + read_text(log)
        pane.wait_for(lambda: pane.shows(HEADING), "the start-up screen", valgrind_says)

        def row(y):
            return pane.lines()[y]

        # Edit channel 000.
        pane.press("Enter")
        pane.wait_for(lambda: pane.shows("Recv_Frq.:"), "the channel panel", valgrind_says)
        pane.type("14.2")
        pane.press("Enter")
        pane.wait_for(lambda: "  000   │ 014.2000 │" in row(3), "the edited row", valgrind_says)

        # Save under a new name, then open it again.
        pane.press("M-f")
        pane.wait_for(lambda: pane.shows("Save as..."), "the File menu", valgrind_says)
        pane.press("a")
        pane.wait_for(lambda: pane.shows("SAVE FILE AS"), "the SAVE FILE AS panel", valgrind_says)
        pane.type("VG.TXT")
        pane.press("Enter")
        pane.wait_for(lambda: "VG.TXT" in row(1) and not pane.shows("SAVE FILE AS"), "the saved name in the title",
                      valgrind_says)
        saved = os.path.join(self.home, "vg.txt")  # a new file is made in lower case
        self.assertTrue(os.path.exists(saved))
        pane.press("F3")
        pane.wait_for(lambda: pane.shows("OPEN FILE"), "the OPEN FILE panel", valgrind_says)
        pane.type("VG.TXT")
        pane.press("Enter")
        pane.wait_for(lambda: not pane.shows("OPEN FILE") and "014.2000" in row(3), "the file opened", valgrind_says)

        # Write it to the radio.
        pane.press("M-r")
        pane.wait_for(lambda: pane.shows("Read all channels from the radio"), "the Radio menu", valgrind_says)
        pane.press("w")
        pane.wait_for(lambda: self.simulator.logged("write: all 128 pages stored") == 1
                      and not pane.shows("WRITE") and "014.2000" in row(3), "the write to end",
                      lambda: valgrind_says() + read_text(self.simulator.log))
        self.assertFalse(pane.shows("ERROR"))

        # Change the channel, then read the radio: the change is undone.
        pane.press("Enter")
        pane.wait_for(lambda: pane.shows("Recv_Frq.:"), "the channel panel", valgrind_says)
        pane.type("7.1")
        pane.press("Enter")
        pane.wait_for(lambda: "  000   │ 007.1000 │" in row(3), "the changed row", valgrind_says)
        pane.press("M-r")
        pane.wait_for(lambda: pane.shows("Read all channels from the radio"), "the Radio menu", valgrind_says)
        pane.press("r")
        pane.wait_for(lambda: self.simulator.logged("read: all 128 pages acknowledged") == 1
                      and not pane.shows("READ") and "  000   │ 014.2000 │" in row(3), "the read to end",
                      lambda: valgrind_says() + read_text(self.simulator.log))
        self.assertFalse(pane.shows("ERROR"))

        pane.press("M-x")
        pane.wait_for(lambda: pane.shows(QUESTION), "the unsaved-changes question", valgrind_says)
        pane.press("y")
        pattern = re.compile(r"^EXIT=(\d+)$")
        pane.wait_for(lambda: any(map(pattern.match, pane.lines())), "eep to end", valgrind_says)
        status = int(next(m for m in map(pattern.match, pane.lines()) if m).group(1))
        self.assert_clean("screen", status)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    if shutil.which("valgrind") is None:
        print("valgrind is not installed; skipped")
        sys.exit(SKIPPED)
    PGM6SIM = os.path.abspath(sys.argv.pop(2))
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
