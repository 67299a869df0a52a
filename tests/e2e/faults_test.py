#!/usr/bin/env python3
"""Every fault of the writer box, end to end.

Runs the built pgm6sim with one injected fault at the first, a middle and the
last page, and the headless `eep --write` / `eep --read` against it on its
pseudo-terminal. Each case checks the message on stderr, the exit status, and
that the table file is left as it was: a write never touches it, and a read
that fails neither creates its file nor changes an existing one (--force), and
leaves no temporary file behind. A read whose page carries only two data
bytes is not a failure: the page is taken with zeros where data is missing.

The cases are independent (a simulator, a port and a folder each) and run a
few at a time. The serial waiting time is cut to 200 ms so that the faults
that end in a time-out are quick; every wait for a process has a deadline.

Usage: faults_test.py PATH/TO/eep PATH/TO/pgm6sim
"""

import concurrent.futures
import os
import selectors
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from deadlines import deadline
from eep_session import SAMPLE

EEP = ""
PGM6SIM = ""

# Long enough that a busy machine never makes eep give up on a healthy byte
# before the planted fault: a time-out before it would test nothing.
SERIAL_TIMEOUT_MS = str(round(deadline(0.8) * 1000))
PROCESS_DEADLINE_SECONDS = deadline(30.0)
STARTUP_DEADLINE_SECONDS = deadline(10.0)
WORKERS = 4

PAGE_SIZE = 16
PAGES = (0, 63, 127)

# What each fault does to a write: the box's answer to the page, as eep reports it.
WRITE_MESSAGES = {
    "lost-byte": "Write Failed ( Time Out Error )",
    "bad-bcc": "Write Failed ( BCC Error )",
    "zero-count": "Write Failed ( Data Length Error )",
    "two-data-bytes": "Write Failed ( Bad Data )",
    "stall": "Write Failed ( STX Error )",
    "hangup": "Write Failed ( STX Error )",
}

# And to a read: the page frame as the radio sends it. None: the read succeeds.
READ_MESSAGES = {
    "lost-byte": "Read Failed ( BCC Error )",
    "bad-bcc": "Read Failed ( BCC Error )",
    "zero-count": "Read Failed ( Data Length Error )",
    "two-data-bytes": None,
    "stall": "Read Failed ( Time Out Error )",
    "hangup": "Read Failed ( Time Out Error )",
}


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def directory_state(path):
    """Every file under path with its contents, backups left out."""
    state = {}
    for name in sorted(os.listdir(path)):
        full = os.path.join(path, name)
        if os.path.isfile(full):
            state[name] = read_bytes(full)
    return state


class Simulator:
    """pgm6sim with a fault planted, on a pseudo-terminal it announces on stdout."""

    def __init__(self, folder, fault, page, image, auto_ptt):
        args = [PGM6SIM, "--quiet", "--image", image, "--fault", fault, "--fault-page", str(page)]
        if auto_ptt:
            args.append("--auto-ptt=50")
        self.process = subprocess.Popen(args, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.port = self._first_line()

    def _first_line(self):
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        until = time.monotonic() + STARTUP_DEADLINE_SECONDS
        line = b""
        while not line.endswith(b"\n"):
            left = until - time.monotonic()
            if left <= 0 or not selector.select(left):
                self.stop()
                raise AssertionError("pgm6sim announced no port")
            chunk = os.read(self.process.stdout.fileno(), 1)
            if not chunk:
                self.stop()
                raise AssertionError("pgm6sim ended: " + self.process.stderr.read().decode(errors="replace"))
            line += chunk
        selector.close()
        return line.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=STARTUP_DEADLINE_SECONDS)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()


def run_eep(args, home):
    environment = dict(os.environ, EEP_HOME=home, EEP_SERIAL_TIMEOUT_MS=SERIAL_TIMEOUT_MS)
    return subprocess.run([EEP, *args], cwd=home, env=environment, capture_output=True,
                          timeout=PROCESS_DEADLINE_SECONDS)


def last_error_line(stderr):
    lines = [line for line in stderr.decode(errors="replace").splitlines() if line.strip()]
    return lines[-1] if lines else ""


def backups(home):
    folder = os.path.join(home, "backups")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def write_case(fault, page):
    """Problems found with a write that meets `fault` at `page`, as text; empty when none."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="eep-fault-") as home:
        table = os.path.join(home, "HF.TXT")
        shutil.copyfile(SAMPLE, table)
        radio = os.path.join(home, "radio.img")
        before = directory_state(home)
        simulator = Simulator(home, fault, page, radio, auto_ptt=False)
        try:
            done = run_eep(["--write", table, "--port", simulator.port], home)
        finally:
            simulator.stop()
        expected = "eep: " + WRITE_MESSAGES[fault]
        if done.returncode != 1:
            problems.append(f"exit status {done.returncode}, expected 1")
        if last_error_line(done.stderr) != expected:
            problems.append(f"stderr ends {last_error_line(done.stderr)!r}, expected {expected!r}")
        if read_bytes(table) != read_bytes(SAMPLE):
            problems.append("the table file changed")
        after = directory_state(home)
        after.pop("radio.img", None)
        before.pop("radio.img", None)
        if after != before:
            problems.append(f"files now {sorted(after)}, before {sorted(before)}")
        if page > 0:
            # The pages before the fault reached the radio, in order.
            stored = read_bytes(radio) if os.path.exists(radio) else b""
            image = radio_image_of(SAMPLE, home)
            if stored[:page * PAGE_SIZE] != image[:page * PAGE_SIZE]:
                problems.append("the radio does not hold the pages written before the fault")
    return problems


def radio_image_of(table, home):
    image = os.path.join(home, "expected.img")
    done = run_eep(["--to-image", table, image], home)
    if done.returncode != 0:
        raise AssertionError("eep --to-image failed: " + done.stderr.decode(errors="replace"))
    data = read_bytes(image)
    os.unlink(image)
    return data


def read_case(fault, page, existing):
    """Problems with a read that meets `fault` at `page`; existing: the output file is there already."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="eep-fault-") as home:
        radio = os.path.join(home, "radio.img")
        image = radio_image_of(SAMPLE, home)
        with open(radio, "wb") as file:
            file.write(image)
        table = os.path.join(home, "READ.TXT")
        if existing:
            shutil.copyfile(SAMPLE, table)
        before = directory_state(home)
        simulator = Simulator(home, fault, page, radio, auto_ptt=True)
        try:
            args = ["--read", table, "--port", simulator.port] + (["--force"] if existing else [])
            done = run_eep(args, home)
        finally:
            simulator.stop()
        message = READ_MESSAGES[fault]
        if message is None:
            problems += short_page_taken(done, home, table, image, page)
            return problems
        expected = "eep: " + message
        if done.returncode != 1:
            problems.append(f"exit status {done.returncode}, expected 1")
        if last_error_line(done.stderr) != expected:
            problems.append(f"stderr ends {last_error_line(done.stderr)!r}, expected {expected!r}")
        after = directory_state(home)
        if after != before:
            problems.append(f"files now {sorted(after)}, before {sorted(before)}"
                            + ("; the table file changed" if after.get("READ.TXT") != before.get("READ.TXT") else ""))
        if backups(home):
            problems.append(f"a failed read left backups {backups(home)}")
    return problems


def short_page_taken(done, home, table, image, page):
    """The read went through; its image is the radio's with the short page filled up by zeros."""
    problems = []
    if done.returncode != 0:
        problems.append(f"exit status {done.returncode}, expected 0; stderr: {done.stderr.decode(errors='replace')}")
        return problems
    kept = backups(home)
    if len(kept) != 1:
        return problems + [f"backups {kept}, expected one"]
    got = read_bytes(os.path.join(home, "backups", kept[0]))
    start = page * PAGE_SIZE
    expected = image[:start + 2] + bytes(PAGE_SIZE - 2) + image[start + PAGE_SIZE:]
    if got != expected:
        problems.append("the image read is not the radio's with the short page zero-filled")
    check = run_eep(["--check", table], home)
    if check.returncode != 0:
        problems.append("the table file read back fails --check: " + check.stderr.decode(errors="replace"))
    return problems


class Faults(unittest.TestCase):
    def run_cases(self, cases):
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            futures = {name: pool.submit(function, *args) for name, function, args in cases}
        for name, future in futures.items():
            with self.subTest(case=name):
                problems = future.result()
                self.assertFalse(problems, f"{name}: " + "; ".join(problems))

    def test_every_fault_on_a_write_reports_and_keeps_the_file(self):
        self.run_cases([(f"write {fault} at page {page}", write_case, (fault, page))
                        for fault in WRITE_MESSAGES for page in PAGES])

    def test_every_fault_on_a_read_reports_and_keeps_the_file(self):
        # The first and last pages replace an existing file (--force); the
        # middle one would create a new file.
        self.run_cases([(f"read {fault} at page {page}", read_case, (fault, page, page != PAGES[1]))
                        for fault in READ_MESSAGES for page in PAGES])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PGM6SIM = os.path.abspath(sys.argv.pop(2))
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
