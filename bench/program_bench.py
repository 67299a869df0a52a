#!/usr/bin/env python3
"""Whole-program figures for `make bench`.

- Start-up: eep is started on a fresh 80x25 pseudo-terminal (xterm, UTF-8)
  and timed from just before it is spawned until the last row of its first
  frame has arrived; then Alt-X ends it. Peak memory is the high-water mark
  of the resident set (VmHWM, read just before Alt-X: the rusage of a child
  would count the spawning Python before the exec), for that run and for a
  run that also opens and closes the help viewer.
- Terminal bytes: the first frame and a one-row move of the main list, from
  the writer benchmark of eep_bench (its JSON output), beside the bytes the
  real program sent for its first frame.
- Transfers: the headless `eep --write` and `eep --read` of all 128 pages
  through pgm6sim with --wire-time, against the time the bytes need on the
  9600 baud 8E2 line (12 bits a byte) as the simulator models it: every byte
  the PC sends waits for its echo, so both directions count one after the
  other. A write page is 37 bytes out, 37 echoed and a 7-byte reply; a read
  page is the box's 37 bytes, then a 7-byte acknowledgement and its echo.

Prints a table and exits 1 when a figure misses its target.

With --reference, bench/line_reference (the bytes of a transfer and nothing
else) is timed on the same simulated line, to tell what eep adds from what
the simulation costs on this machine. Each byte the simulator passes on costs
a wake-up or two of the processes involved; on a busy or virtual machine that
alone can put the line above the target, and then eep is held to the target
against the bytes alone instead of the floor.

Usage: program_bench.py --eep PATH --pgm6sim PATH [--reference PATH] [--benchmark-json FILE] [--runs N]
"""

import argparse
import fcntl
import json
import os
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(SOURCE, "share", "SAMPLE.TXT")

DEADLINE_SECONDS = 10.0
TRANSFER_DEADLINE_SECONDS = 60.0

START_TARGET_MS = 20.0
MEMORY_TARGET_MB = 8.0
RATIO_TARGET = 1.05

BYTE_SECONDS = 12 / 9600
PAGES = 128
FRAME = 37          # a page: STX, 2 + 32 characters, ETX, BCC
SHORT_FRAME = 7     # count 1 and one data byte: the reply and the acknowledgement
WRITE_FLOOR = PAGES * (2 * FRAME + SHORT_FRAME) * BYTE_SECONDS
READ_FLOOR = PAGES * (FRAME + 2 * SHORT_FRAME) * BYTE_SECONDS

LAST_ROW = b"\x1b[25H"                # the cursor sent to row 25, the last row of a frame
HINT_END = b" Menu"                   # the end of the main screen's key-hint line
HELP_SHOWN = "Back-track".encode()   # the help viewer's frame
ALT_X = b"\x1bx"
F1 = b"\x1bOP"
ESC = b"\x1b"


class Run:
    """eep on a pseudo-terminal of its own, which it finds on its stdin and stdout."""

    def __init__(self, eep, home, *args):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
                       "LANG": "C.UTF-8", "EEP_HOME": home, "HOME": home}
        self.output = b""
        self.started = time.perf_counter()
        # A session of its own: no controlling terminal, so eep draws on the
        # pseudo-terminal it was given and never on the one running make.
        self.pid = os.posix_spawn(eep, [eep, *args], environment, setsid=True,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, slave, 0), (os.POSIX_SPAWN_DUP2, slave, 1),
                                                (os.POSIX_SPAWN_DUP2, slave, 2)])
        os.close(slave)

    def wait_for(self, *markers, after=0):
        """Reads until the markers show up in turn beyond offset `after`; the time the last arrived."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not self.shown(markers, after):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise RuntimeError(f"eep never showed {markers!r}")
            self.output += os.read(self.master, 65536)
        return time.perf_counter()

    def shown(self, markers, after):
        for marker in markers:
            found = self.output.find(marker, after)
            if found < 0:
                return False
            after = found + len(marker)
        return True

    def main_screen(self, after=0):
        return self.wait_for(LAST_ROW, HINT_END, after=after)

    def send(self, data):
        os.write(self.master, data)

    def peak_memory(self):
        """The high-water mark of the resident set so far, in bytes."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        raise RuntimeError("no VmHWM in /proc/PID/status")

    def finish(self):
        """Waits for the end, reading what eep still writes."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                break
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
                raise RuntimeError("eep did not end")
            if select.select([self.master], [], [], 0.05)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    pass
        os.close(self.master)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise RuntimeError(f"eep ended with status {status:#x}")


def start_up(eep, runs):
    times, peaks, frame_bytes = [], [], []
    with tempfile.TemporaryDirectory(prefix="eep-bench-") as home:
        for _ in range(runs):
            run = Run(eep, home)
            shown = run.main_screen()
            times.append(shown - run.started)
            frame_bytes.append(len(run.output))
            peaks.append(run.peak_memory())
            run.send(ALT_X)
            run.finish()
        run = Run(eep, home)
        run.main_screen()
        mark = len(run.output)
        run.send(F1)
        run.wait_for(HELP_SHOWN, after=mark)
        mark = len(run.output)
        run.send(ESC)
        run.main_screen(after=mark)
        help_peak = run.peak_memory()
        run.send(ALT_X)
        run.finish()
    return times, peaks, help_peak, frame_bytes


class Simulator:
    def __init__(self, pgm6sim, folder, *options):
        self.link = os.path.join(folder, "pgm6")
        self.process = subprocess.Popen([pgm6sim, "--quiet", "--wire-time", "--link", self.link,
                                         "--image", os.path.join(folder, "radio.img"), *options],
                                        cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not os.path.islink(self.link):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise RuntimeError("pgm6sim made no link to its port")
            time.sleep(0.01)

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=DEADLINE_SECONDS)


def timed(program, home, *args):
    started = time.perf_counter()
    done = subprocess.run([program, *args], cwd=home, env=dict(os.environ, EEP_HOME=home),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TRANSFER_DEADLINE_SECONDS)
    elapsed = time.perf_counter() - started
    if done.returncode != 0:
        raise RuntimeError(f"{program} {' '.join(args)} failed: {done.stderr.decode(errors='replace')}")
    return elapsed


def on_line(pgm6sim, direction, program, *args):
    """Times program on a fresh simulated line; in args, PORT stands for the line and HOME/ for a scratch folder."""
    with tempfile.TemporaryDirectory(prefix="eep-bench-") as home:
        # For a read the radio sends as soon as the port is set up and quiet.
        simulator = Simulator(pgm6sim, home, *(["--auto-ptt=0"] if direction == "read" else []))
        try:
            return timed(program, home, *[simulator.link if a == "PORT" else
                                          os.path.join(home, a[5:]) if a.startswith("HOME/") else a for a in args])
        finally:
            simulator.stop()


def transfers(eep, pgm6sim, reference):
    """Seconds for eep's write and read, and for the reference's (None without one)."""
    figures = {
        "write": on_line(pgm6sim, "write", eep, "--write", SAMPLE, "--port", "PORT"),
        "read": on_line(pgm6sim, "read", eep, "--read", "HOME/READ.TXT", "--port", "PORT"),
    }
    for direction in ("write", "read"):
        figures["reference " + direction] = (on_line(pgm6sim, direction, reference, direction, "PORT")
                                             if reference else None)
    return figures


def writer_bytes(path):
    if not path:
        return None
    with open(path) as file:
        for benchmark in json.load(file)["benchmarks"]:
            if benchmark["name"].startswith("BM_TerminalBytes"):
                return benchmark
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--eep", required=True)
    parser.add_argument("--pgm6sim", required=True)
    parser.add_argument("--benchmark-json")
    parser.add_argument("--reference", help="bench/line_reference, timed beside eep on the same line")
    parser.add_argument("--runs", type=int, default=30)
    options = parser.parse_args()
    eep = os.path.abspath(options.eep)

    print("\nWhole program (bench/program_bench.py)", flush=True)
    times, peaks, help_peak, frame_bytes = start_up(eep, options.runs)
    reference = os.path.abspath(options.reference) if options.reference else None
    figures = transfers(eep, os.path.abspath(options.pgm6sim), reference)
    terminal = writer_bytes(options.benchmark_json)

    missed = []
    rows = []

    def row(name, figure, target="", ok=True):
        rows.append((name, figure, target, "" if ok else "MISSED"))
        if not ok:
            missed.append(name)

    median_ms = statistics.median(times) * 1000
    row("start to first frame", f"{median_ms:.1f} ms median ({min(times) * 1000:.1f}-{max(times) * 1000:.1f} ms, "
        f"{len(times)} runs)", f"< {START_TARGET_MS:.0f} ms", median_ms < START_TARGET_MS)
    peak_mb = max(peaks) / 2**20
    row("peak memory, start and Alt-X", f"{peak_mb:.1f} MB", f"< {MEMORY_TARGET_MB:.0f} MB", peak_mb < MEMORY_TARGET_MB)
    help_mb = help_peak / 2**20
    row("peak memory, with the help viewer", f"{help_mb:.1f} MB", f"< {MEMORY_TARGET_MB:.0f} MB",
        help_mb < MEMORY_TARGET_MB)
    if terminal:
        row("first frame (writer)", f"{terminal['first_paint_bytes']:.0f} bytes")
        row("moving the list selection one row", f"{terminal['one_row_move_bytes']:.0f} bytes")
    row("eep's first frame on a terminal, with set-up", f"{statistics.median(frame_bytes):.0f} bytes")
    for direction, floor in (("write", WRITE_FLOOR), ("read", READ_FLOOR)):
        elapsed = figures[direction]
        least = figures["reference " + direction]
        ratio = elapsed / floor
        if least is None or least / floor <= RATIO_TARGET:
            row(f"{direction} 128 pages", f"{elapsed:.2f} s, floor {floor:.2f} s, ratio {ratio:.3f}",
                f"<= {RATIO_TARGET:.2f}", ratio <= RATIO_TARGET)
        else:
            # The simulated line alone misses the target here: what eep adds
            # is measured against the bytes alone on the same line.
            row(f"{direction} 128 pages", f"{elapsed:.2f} s, floor {floor:.2f} s, ratio {ratio:.3f}")
        if least is not None:
            row("  the bytes alone (line_reference)", f"{least:.2f} s, ratio {least / floor:.3f}")
            if least / floor > RATIO_TARGET:
                row("  eep over the bytes alone", f"ratio {elapsed / least:.3f}", f"<= {RATIO_TARGET:.2f}",
                    elapsed / least <= RATIO_TARGET)
    widths = [max(len(r[i]) for r in rows) for i in range(3)]
    for name, figure, target, flag in rows:
        print(f"  {name:<{widths[0]}}  {figure:<{widths[1]}}  {target:<{widths[2]}}  {flag}".rstrip())
    if any(least is not None and least / floor > RATIO_TARGET
           for least, floor in ((figures["reference write"], WRITE_FLOOR), (figures["reference read"], READ_FLOOR))):
        print("  (the simulated line itself is slower than the wire here, through load or timer latency; "
              "eep is then held to the bytes alone)")
    if missed:
        print("Missed targets: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
