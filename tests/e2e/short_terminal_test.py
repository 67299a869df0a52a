#!/usr/bin/env python3
"""The screen program on the default 80x24 terminal, and on smaller ones.

Runs the built eep in a tmux pane under an interactive shell (EEP_HOME a fresh
folder, COM1 on pgm6sim, drive D: on /proc/self so that opening D:\\MEM
fails with a read fault) and checks:
- at 80x24, the main screen, every menu, the edit and option panels, the
  file panel, the critical error panel, the help viewer and its search
  panel, a write and a read: the 24 rows show screen rows 0-22, and in the
  last row the key-hint line where row 23 is bare desktop, else row 23 (the
  help viewer's frame: its function-key bar is hidden, its keys still work).
  Each picture is compared with the same screen on 25 rows, cursor included;
- at 60x20, the request to enlarge the terminal: Ctrl-C ends eep; with an
  unsaved edit the request says that Ctrl-C keeps it in a rescue copy,
  other keys do nothing, once the terminal is large enough the program goes
  on where it was, and Ctrl-C ends it with the tables in rescue/.
Every wait polls the pane until a condition holds or a deadline passes.

Usage: short_terminal_test.py PATH/TO/eep PATH/TO/pgm6sim
"""

import os
import shutil
import sys
import unittest

from eep_session import HEADING, QUESTION, SAMPLE, EepSession
from linked_simulator import LinkedSimulator, read_text
from tmux_pane import process_ended

PGM6SIM = ""
DESKTOP_ROW = "░" * 80
MAIN_HINT = " F1 Help  F2 Save  F3 Open  Del Blank Channel  ◄─┘ Edit  Alt-X Exit  F10 Menu"
FIELD_HINT = " F1 Help  Tab Next Field  Shift-Tab Previous Field"
LIST_HINT = " F1 Help  Del Blank Channel  ◄─┘ Edit  ESC Exit"
ENLARGE = "Please enlarge the terminal to 80x24 (it is 60x20)."
MAY_QUIT = "Alt-X or Ctrl-C: Exit"
# What the quit keys do with an unsaved table, over the 59 columns of a
# 60-column request.
KEEPING = ["Alt-X or Ctrl-C: Exit, keeping the unsaved tables in a", "rescue copy"]


def short_view(full, cursor):
    """What 24 rows show of a 25-row screen, and where the cursor is
    (None: hidden), from the 25-row pane's lines and (flag, x, y)."""
    bare = full[23] == DESKTOP_ROW
    rows = full[:23] + [full[24] if bare else full[23]]
    flag, x, y = cursor
    if flag != "1" or (y == 23 and bare) or (y == 24 and not bare):
        return rows, None
    return rows, (x, min(y, 23))


class ShortTerminal(EepSession):
    prefix = "eep-short"

    # ---- helpers ---------------------------------------------------------

    def cursor(self):
        flag, x, y = self.pane.flags()[1], *self.pane.flags()[3:5]
        return flag, int(x), int(y)

    def last_row(self):
        return self.pane.lines()[23]

    def wait_for_main_screen(self):
        self.pane.wait_for(lambda: self.pane.shows(HEADING) and self.pane.flags()[0] == "1"
                           and self.last_row() == MAIN_HINT, "the main screen with its key-hint line")

    def shows_what_25_rows_show(self, what):
        """The 24 rows and the cursor are the 25-row screen with its last row
        in place of row 23 where that is bare desktop: the pane is grown to
        25 rows, read, and shrunk back to the same picture."""
        short, cursor = self.pane.lines(), self.cursor()
        self.assertEqual(len(short), 24)
        self.pane.resize(80, 25)
        expected = lambda: short_view(self.pane.lines(), self.cursor())
        self.pane.wait_for(lambda: len(self.pane.lines()) == 25
                           and expected() == (short, None if cursor[0] != "1" else cursor[1:]),
                           f"{what}: the 25-row screen to match the 24 rows",
                           lambda: f"24 rows:\n" + "\n".join(short) + f"\ncursor {cursor}")
        self.pane.resize(80, 24)
        self.pane.wait_for(lambda: self.pane.lines() == short and self.cursor() == cursor,
                           f"{what}: the same 24 rows again")

    # ---- 80x24 -----------------------------------------------------------

    def test_every_screen_at_80x24(self):
        shutil.copyfile(SAMPLE, os.path.join(self.home.name, "HF.TXT"))
        self.simulator = LinkedSimulator(PGM6SIM, self.home.name, "--auto-ptt=1000",
                                         "--image", os.path.join(self.home.name, "radio.img"))
        self.open_pane(80, 24, f"EEP_COM1={self.simulator.link} EEP_DRIVE_D=/proc/self")
        self.start("HF.TXT")
        self.wait_for_main_screen()
        self.assertEqual(self.pane.lines()[0].rstrip(), "  File  Radio  Options  Help")
        self.shows_what_25_rows_show("the main screen")

        panels = [
            # name, keys that open it, texts that show it is open, its last row, keys that close it
            ("the File menu", ["M-f"], ("Save as...",), " F1 Help │ Create a new channel table.", ["Escape"]),
            ("the Radio menu", ["M-r"], ("Write",),
             " F1 Help │ Read all channels from the radio into the channel table.", ["Escape"]),
            ("the Options menu", ["M-o"], ("Send Range...",),
             " F1 Help │ Specify the com port that the PGM-6 is connected to.", ["Escape"]),
            ("the Help menu", ["M-h"], ("Table of Contents",), " F1 Help │ Explain the online help system.",
             ["Escape"]),
            ("the channel panel", ["Enter"], ("Recv_Frq.:",), FIELD_HINT, ["Escape"]),
            ("the call channel list", ["M-o", "a"], ("Call Channel",), LIST_HINT, []),
            ("the call channel panel", ["Enter"], ("Send_Frq.:",), FIELD_HINT, ["Escape", "Escape"]),
            ("the send range list", ["M-o", "r"], ("Send Frq. Range",), LIST_HINT, []),
            ("the send range panel", ["Enter"], ("Band Number: 000",), FIELD_HINT, ["Escape", "Escape"]),
            ("the COM PORT panel", ["M-o", "c"], ("Select the PGM-6 com port:",), FIELD_HINT, ["Escape"]),
            ("the OPEN FILE panel", ["F3"], ("OPEN FILE",), FIELD_HINT, []),
        ]
        for name, keys, texts, last_row, closing in panels:
            with self.subTest(panel=name):
                self.open_panel(keys, *texts)
                self.pane.wait_for(lambda: self.last_row() == last_row, f"{name}: its last row")
                self.shows_what_25_rows_show(name)
                self.close_panel(closing)

        # The file panel is open: a name on D: that cannot be read.
        self.pane.type("D:\\MEM")
        self.open_panel(["Enter"], "Critical Error #11", '"Read Fault"', "Retry")
        self.shows_what_25_rows_show("the critical error panel")
        self.close_panel(["Escape"])  # Cancel: the file is not opened
        self.open_panel([], "File Not Found or Cannot Open File")
        self.close_panel(["Enter"])
        self.wait_for_main_screen()

        # The help viewer's window takes rows 0-23: its frame is the last row,
        # its function-key bar is hidden, and its keys still work.
        self.open_panel(["F1"], "Back-track")
        self.assertIn("Back-track", self.last_row())
        self.shows_what_25_rows_show("the help viewer")
        self.pane.press("F3")
        self.pane.wait_for(lambda: self.pane.lines()[1].split() == ["│", "Index", "↑"], "F3: the index")
        self.open_panel(["F6"], "SEARCH", "Search For:")
        self.shows_what_25_rows_show("the help viewer's search panel")
        self.close_panel(["Escape"])
        self.pane.press("F2")
        self.pane.wait_for(lambda: self.pane.lines()[1].split() == ["│", "Contents", "↑"], "F2: the contents")
        self.assertFalse(any(line.startswith("1Help") for line in self.pane.lines()), "no function-key bar")
        self.close_panel(["Escape"])
        self.wait_for_main_screen()

        # A write and a read against the simulator.
        self.open_panel(["M-r", "w"])
        self.pane.wait_for(lambda: self.simulator.logged("write: all 128 pages stored") == 1
                           and not self.pane.shows("WRITE"), "the write to end",
                           lambda: read_text(self.simulator.log))
        self.wait_for_main_screen()
        self.assertFalse(self.pane.shows("ERROR"))
        self.open_panel(["M-r", "r"], "Press the PTT of your radio.")
        self.assertEqual(self.last_row(), MAIN_HINT)
        self.pane.wait_for(lambda: self.simulator.logged("read: all 128 pages acknowledged") == 1
                           and not self.pane.shows("READ"), "the read to end",
                           lambda: read_text(self.simulator.log))
        self.wait_for_main_screen()
        self.assertFalse(self.pane.shows("ERROR"))
        self.shows_what_25_rows_show("the main screen after the read")

        self.pane.press("M-x")
        self.pane.wait_for(lambda: process_ended(self.pid) or self.pane.shows(QUESTION), "Alt-X to end or to ask")
        if not process_ended(self.pid):
            self.pane.press("y")
        self.finish()

    # ---- smaller than 80x24 ----------------------------------------------

    def request(self):
        return self.pane.lines()[:2]

    def test_a_small_terminal_quits_keeping_unsaved_tables(self):
        self.open_pane(60, 20)
        self.start()
        self.pane.wait_for(lambda: self.request() == [ENLARGE, MAY_QUIT] and self.pane.flags()[0] == "1"
                           and all(line == "" for line in self.pane.lines()[2:]), "the request to enlarge")
        self.pane.press("C-c")
        self.finish()
        self.assertFalse(os.path.exists(os.path.join(self.home.name, "rescue")), "nothing to keep")

        self.pane.resize(80, 24)
        self.start()
        self.wait_for_main_screen()
        self.open_panel(["Enter"], "Recv_Frq.:")
        self.pane.type("14.2")
        self.pane.press("Enter")
        self.pane.wait_for(lambda: "  000   │ 014.2000 │" in self.pane.lines()[3], "the edited row")

        self.pane.resize(60, 20)
        self.pane.wait_for(lambda: self.pane.lines()[:3] == [ENLARGE] + KEEPING, "the request saying what Ctrl-C keeps")
        for key in ("Enter", "Escape"):
            self.pane.press(key)
            self.pane.wait_for(lambda: self.pane.unread_input() == 0, f"eep to read {key}")
        self.assertFalse(process_ended(self.pid), "other keys do nothing there")

        self.pane.resize(80, 24)
        self.wait_for_main_screen()
        self.assertIn("  000   │ 014.2000 │", self.pane.lines()[3])
        self.assertFalse(self.pane.shows(QUESTION), "no key typed at the request reached the program")

        self.pane.resize(60, 20)
        self.pane.wait_for(lambda: self.pane.lines()[:3] == [ENLARGE] + KEEPING, "the request again")
        self.pane.press("C-c")
        self.finish()
        copies = os.listdir(os.path.join(self.home.name, "rescue"))
        self.assertEqual(len(copies), 1, copies)
        with open(os.path.join(self.home.name, "rescue", copies[0]), encoding="cp437") as table:
            self.assertIn("014.2000", table.read())
        joined = self.pane.tmux("capture-pane", "-p", "-J", "-t", self.pane.name)
        self.assertIn("eep: the unsaved tables are kept in " + os.path.join(self.home.name, "rescue", copies[0]),
                      joined)

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PGM6SIM = os.path.abspath(sys.argv.pop(2))
    EepSession.eep = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
