#!/usr/bin/env python3
"""The screen program gives the terminal back and keeps a clean screen.

Runs the built eep in a tmux pane under an interactive shell (EEP_HOME a fresh
folder) and checks:
- a terminating or fatal signal sent from outside while a dialog is open
  (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT) ends eep with that
  signal and leaves the main screen, a visible cursor and the tty modes as
  they were before it started;
- in every panel, and during a transfer, shrinking the terminal to 60x20
  shows only the request to enlarge it, and growing it back repaints exactly
  what was there; a larger terminal shows the screen at its top left;
- started in a 60x20 terminal, eep asks for room and starts once it has it;
- NO_COLOR=1 sends no colours and the same text; LANG=C shows the same screen
  in ASCII.
Every wait polls the pane until a condition holds or a deadline passes.

Usage: screen_robustness_test.py PATH/TO/eep PATH/TO/pgm6sim
"""

import os
import re
import shutil
import signal
import sys
import unittest

from eep_session import CLOSING, HEADING, SAMPLE, EepSession
from linked_simulator import LinkedSimulator
from tmux_pane import process_ended

PGM6SIM = ""
ENLARGE = "Please enlarge the terminal to 80x24"
QUIT_KEYS = ("Alt-X or Ctrl-C: Exit", "Alt-X or Ctrl-C: Exit, keeping the unsaved tables in a rescue copy")


def usb_serial_adapters_connected():
    """Whether this machine has a USB serial adapter: a tty whose device
    sits below a USB device (the one with the maker's IDs)."""
    root = "/sys/class/tty"
    for name in os.listdir(root) if os.path.isdir(root) else []:
        device = os.path.realpath(os.path.join(root, name, "device"))
        if not os.path.exists(os.path.join(root, name, "device")):
            continue
        for _ in range(6):
            if os.path.exists(os.path.join(device, "idVendor")):
                return True
            device = os.path.dirname(device)
    return False


def advice_for_a_missing_port():
    """What eep says after failing to open COM1 when EEP_COM1 names a
    device that is not there: it depends on the adapters connected."""
    if usb_serial_adapters_connected():
        return "The device comes from EEP_COM1"
    return "No USB serial adapter found"


class ScreenRobustness(EepSession):
    prefix = "eep-robust"

    # ---- helpers ---------------------------------------------------------

    def quit(self):
        self.pane.press("M-x")
        self.finish(0)

    def survives_a_resize(self, what, same=None):
        """Shrinks the pane to 60x20 and back; the screen must come back as it was."""
        same = same or (lambda before, after: before == after)
        before = self.pane.lines()
        self.pane.resize(60, 20)
        self.pane.wait_for(lambda: self.pane.lines()[0].startswith(ENLARGE)
                           and " ".join(line for line in self.pane.lines()[1:] if line) in QUIT_KEYS,
                           f"{what}: only the request to enlarge the terminal")
        self.pane.resize(80, 25)
        self.pane.wait_for(lambda: same(before, self.pane.lines()), f"{what}: the same screen again")

    # ---- signals ---------------------------------------------------------

    def test_signals_while_a_dialog_is_open_give_the_terminal_back(self):
        self.open_pane()
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGSEGV,
                       signal.SIGABRT):
            with self.subTest(signal=number.name):
                pid = self.start(wait=True)
                self.open_panel(["M-o", "c"], "Select the PGM-6 com port:")
                os.kill(pid, number)
                self.finish(128 + number)

    # ---- resizing --------------------------------------------------------

    def test_every_panel_comes_back_whole_after_a_resize(self):
        table = os.path.join(self.home.name, "HF.TXT")
        shutil.copyfile(SAMPLE, table)
        self.open_pane(environment=f"EEP_COM1={self.home.name}/no-such-port")
        self.start("HF.TXT", wait=True)
        self.survives_a_resize("the main screen")
        panels = [
            # name, keys that open it, text that shows it is open, keys that close it
            # (an error panel shows its message, then beeps, then asks for a key)
            ("the File menu", ["M-f"], "Save as...", ["Escape"]),
            ("the Radio menu", ["M-r"], "Read all channels from the radio", ["Escape"]),
            ("the menu bar", ["F10"], "File management commands.", ["Escape"]),
            ("the channel panel", ["Enter"], "Recv_Frq.:", ["Escape"]),
            ("the Blank Channel question", ["Delete"], "Blank Channel?", ["n"]),
            ("the COM PORT panel", ["M-o", "c"], "Select the PGM-6 com port:", ["Escape"]),
            ("the call channel list", ["M-o", "a"], "Call Channel", []),
            ("the call channel panel", ["Enter"], "Send_Frq.:", ["Escape", "Escape"]),
            ("the send range list", ["M-o", "r"], "Send Frq. Range", []),
            ("the send range panel", ["Enter"], "Band Number: 000", ["Escape", "Escape"]),
            ("the OPEN FILE panel", ["F3"], "OPEN FILE", ["Escape"]),
            ("the SAVE FILE AS panel", ["M-f", "a"], "SAVE FILE AS", ["Escape"]),
            ("the help viewer", ["F1"], "Back-track", ["Escape"]),
            ("the error panel", ["M-r", "w"], ("Cannot open COM1", "Press ANY key"), ["Enter"]),
            ("the second error panel", [], (advice_for_a_missing_port(), "Press ANY key"), ["Enter"]),
            ("the exit question", ["Enter", "Enter", "M-x"], "Channel Table Not Saved.", ["n"]),
        ]
        for name, keys, text, closing in panels:
            with self.subTest(panel=name):
                self.open_panel(keys, *(text if isinstance(text, tuple) else (text,)))
                self.survives_a_resize(name)
                self.close_panel(closing)
        self.pane.wait_for(lambda: self.pane.lines()[24].startswith(" F1 Help"), "the main screen again")

        # A larger terminal: the same screen at the top left, the rest blank.
        before = self.pane.lines()
        self.pane.resize(100, 30)
        self.pane.wait_for(lambda: self.pane.lines()[:25] == before
                           and all(line == "" for line in self.pane.lines()[25:]), "the screen at the top left")
        self.pane.resize(80, 25)
        self.pane.wait_for(lambda: self.pane.lines() == before, "the screen at 80x25 again")
        self.pane.press("M-x")
        self.open_panel([], "Channel Table Not Saved.")
        self.pane.press("y")
        self.finish(0)

    def test_transfers_come_back_whole_after_a_resize(self):
        # Each byte takes as long as on the real line, so a write lasts long
        # enough to be resized and stopped; the read waits for its PTT.
        self.simulator = LinkedSimulator(PGM6SIM, self.home.name, "--quiet", "--wire-time")
        self.open_pane(environment=f"EEP_COM1={self.simulator.link}")
        self.start(wait=True)

        self.open_panel(["M-r", "r"], "Press the PTT of your radio.")
        self.survives_a_resize("a read waiting for the radio")
        self.close_panel(["Escape"])
        self.pane.wait_for(lambda: not self.pane.shows("READ"), "the read to stop")

        self.open_panel(["M-r", "w"], "Writing Page 001")

        def page(lines):
            found = [re.search(r"Writing Page (\d{3})", line) for line in lines]
            return next((int(m.group(1)) for m in found if m), None)

        def same_but_the_dialog(before, after):
            # The dialog's rows change as pages go; everything around it must not.
            if len(after) != len(before) or page(after) is None or page(after) <= page(before):
                return False
            return all(b == a if not 8 <= row <= 14 else (b[:20] == a[:20] and b[60:] == a[60:])
                       for row, (b, a) in enumerate(zip(before, after)))

        self.survives_a_resize("a write", same_but_the_dialog)
        self.pane.press("Escape")  # stops the write after the page in hand
        self.pane.wait_for(lambda: not self.pane.shows("WRITE") and not self.pane.shows("ERROR"),
                           "the write to stop without a message")
        self.quit()

    def test_a_small_terminal_at_the_start_asks_for_room(self):
        self.open_pane(columns=60, rows=20)
        self.start(wait=False)
        self.pane.wait_for(lambda: self.pane.lines()[0].startswith(ENLARGE) and self.pane.flags()[0] == "1",
                           "the request to enlarge the terminal")
        self.pane.press("Enter")  # dropped: the screen it would act on is not shown
        self.pane.resize(80, 25)
        self.wait_for_main_screen()
        self.assertFalse(self.pane.shows("Recv_Frq.:"), "no key typed at the request reached the program")
        self.quit()

    # ---- environment -----------------------------------------------------

    def test_no_color_and_lang_c_show_the_same_screen(self):
        self.open_pane()
        self.start(wait=True)
        colour = self.pane.lines()
        self.assertTrue(re.search(r"\x1b\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|10[0-7])[;m]", self.pane.styled()),
                        "the ordinary run has colours")
        self.quit()

        self.start(prefix="NO_COLOR=1", wait=True)
        self.assertEqual(self.pane.lines(), colour, "the monochrome screen has the same text")
        for sequence in re.findall(r"\x1b\[([0-9;]*)m", self.pane.styled()):
            codes = [int(code) for code in sequence.split(";") if code]
            # 39 and 49 are the terminal's own colours.
            self.assertFalse([c for c in codes if c not in (39, 49) and (30 <= c <= 49 or 90 <= c <= 107)],
                             f"a colour in a monochrome screen: ESC[{sequence}m")
        self.quit()

        self.start(prefix="env -u LC_ALL -u LC_CTYPE LANG=C", wait=True)
        ascii_screen = self.pane.lines()
        self.assertEqual(len(ascii_screen), len(colour))
        for row, (plain, glyphs) in enumerate(zip(ascii_screen, colour)):
            self.assertTrue(all(" " <= c <= "~" for c in plain), f"row {row} is not plain ASCII: {plain!r}")
            self.assertEqual(len(plain), len(glyphs), f"row {row} has another length: {plain!r}")
            for column, (a, g) in enumerate(zip(plain, glyphs)):
                if g.isascii():
                    self.assertEqual(a, g, f"row {row} column {column}: {plain!r}")
        self.assertIn("+--------------------UNTITLED--------------------+", ascii_screen[1])
        self.quit()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PGM6SIM = os.path.abspath(sys.argv.pop(2))
    EepSession.eep = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
