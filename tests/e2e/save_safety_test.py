#!/usr/bin/env python3
"""A table file is never lost.

Saves killed at random moments: `eep --from-image` writes one of two memory
images as a table file over and over, and each run is killed with SIGKILL
after a random delay within the time a whole save takes (seeded, so a failure
can be repeated with the seed it prints). After every run the file must be
exactly the old or the new table file, and read back whole (--check).

Saves ended by a signal the program can catch (SIGTERM, SIGINT, SIGHUP,
SIGQUIT) at random moments leave the old or the new file and never a
temporary file.

Saves that fail: a write refused by the file size limit (EFBIG, no root
needed) and a full file system (a 64 KiB tmpfs, when this user may mount one)
must report "Write Failed; File Not Changed", exit 1, and leave the old file
and no temporary file behind.

Usage: save_safety_test.py PATH/TO/eep
"""

import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from deadlines import deadline
from eep_session import SAMPLE

EEP = ""

PROCESS_DEADLINE_SECONDS = deadline(20.0)
KILLS = 60
SEED = int(os.environ.get("EEP_SAVE_SEED", "358"))
WRITE_FAILED = "Write Failed; File Not Changed"

# A second table, different in every section from the sample.
OTHER_TABLE = (
    "QM-358\r\n"
    "other\r\n"
    " Rev_Frq  \xb3 Send_Frq \xb3 MODE  \xb3 POWER\r\n"
    " 007.1000 \xb3 007.1000 \xb3 LSB   \xb3  LOW\r\n"
    "\r\n"
    "Channel \xb3 Low_Edge \xb3 High_Edge\r\n"
    "  003   \xb3 007.0000 \xb3 007.2000\r\n"
    "\r\n"
    "Channel \xb3 Rev_Frq  \xb3 Send_Frq \xb3 MODE  \xb3 POWER\r\n"
    + "".join(f"  {n:03d}   \xb3 {3 + n % 25:03d}.{n * 37 % 10000:04d} \xb3 "
              f"{3 + n % 25:03d}.{n * 37 % 10000:04d} \xb3 USB   \xb3 HIGH\r\n" for n in range(0, 100, 3))
).encode("latin-1")


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def run_eep(*args, cwd, **options):
    return subprocess.run([EEP, *args], cwd=cwd, capture_output=True, timeout=PROCESS_DEADLINE_SECONDS,
                          env=dict(os.environ, EEP_HOME=cwd), **options)


class SaveSafety(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="eep-save-")
        self.dir = self.folder.name
        other = os.path.join(self.dir, "other.txt")
        with open(other, "wb") as file:
            file.write(OTHER_TABLE)
        # The two images, and the exact table files eep writes for them.
        self.images, self.texts = [], []
        for index, table in enumerate((SAMPLE, other)):
            image = os.path.join(self.dir, f"{index}.img")
            text = os.path.join(self.dir, f"{index}.txt")
            self.assert_ok(run_eep("--to-image", table, image, cwd=self.dir))
            self.assert_ok(run_eep("--from-image", image, text, cwd=self.dir))
            self.assert_ok(run_eep("--check", text, cwd=self.dir))
            self.images.append(image)
            self.texts.append(read_bytes(text))
        self.assertNotEqual(self.texts[0], self.texts[1])

    def tearDown(self):
        self.folder.cleanup()

    def assert_ok(self, done):
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def assert_whole(self, path, allowed, what):
        data = read_bytes(path)
        self.assertIn(data, allowed, f"{what}: the file is neither the old nor the new table file")
        check = run_eep("--check", path, cwd=os.path.dirname(path))
        self.assertEqual(check.stdout, b"OK\n", f"{what}: {check.stderr.decode(errors='replace')}")

    def test_save_killed_at_any_moment_leaves_the_old_or_the_new_file(self):
        work = os.path.join(self.dir, "work")
        os.mkdir(work)
        target = os.path.join(work, "HF.TXT")
        shutil.copyfile(os.path.join(self.dir, "0.txt"), target)

        # How long one whole save takes here, so the kills spread over it.
        durations = []
        for index in (1, 0, 1, 0):
            started = time.monotonic()
            self.assert_ok(run_eep("--from-image", self.images[index], target, "--force", cwd=work))
            durations.append(time.monotonic() - started)
        span = max(durations)

        generator = random.Random(SEED)
        current = read_bytes(target)
        outcomes = {"old": 0, "new": 0}
        cut_short = set()
        for run in range(KILLS):  # each run saves the table the file does not hold
            new = self.texts[1] if current == self.texts[0] else self.texts[0]
            image = self.images[self.texts.index(new)]
            delay = generator.uniform(0, span)
            process = subprocess.Popen([EEP, "--from-image", image, target, "--force"], cwd=work,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, EEP_HOME=work))
            try:
                process.wait(timeout=delay)
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGKILL)
            process.wait(timeout=PROCESS_DEADLINE_SECONDS)
            what = f"run {run} (seed {SEED}, kill after {delay * 1000:.2f} ms)"
            self.assert_whole(target, (current, new), what)
            data = read_bytes(target)
            outcomes["new" if data == new and new != current else "old"] += 1
            current = data
            leftovers = [name for name in os.listdir(work) if name != "HF.TXT"]
            for name in leftovers:
                # A save cut short may leave its temporary file; never anything else.
                self.assertTrue(name.startswith(".HF.TXT."), f"{what}: stray file {name}")
            cut_short.update(leftovers)
        print(f"\n{KILLS} saves killed: {outcomes['old']} left the old file, {outcomes['new']} the new one, "
              f"{len(cut_short)} were cut short while writing", file=sys.stderr)

    def test_save_ended_by_a_signal_leaves_no_temporary_file(self):
        work = os.path.join(self.dir, "signals")
        os.mkdir(work)
        target = os.path.join(work, "HF.TXT")
        shutil.copyfile(os.path.join(self.dir, "0.txt"), target)
        started = time.monotonic()
        self.assert_ok(run_eep("--from-image", self.images[1], target, "--force", cwd=work))
        span = time.monotonic() - started

        generator = random.Random(SEED + 1)
        current = read_bytes(target)
        ended = 0
        for run in range(KILLS):
            new = self.texts[1] if current == self.texts[0] else self.texts[0]
            image = self.images[self.texts.index(new)]
            number = generator.choice((signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT))
            delay = generator.uniform(0, span)
            process = subprocess.Popen([EEP, "--from-image", image, target, "--force"], cwd=work,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, EEP_HOME=work),
                                       preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
            try:
                process.wait(timeout=delay)
            except subprocess.TimeoutExpired:
                process.send_signal(number)
            status = process.wait(timeout=PROCESS_DEADLINE_SECONDS)
            what = f"run {run} (seed {SEED + 1}, {signal.Signals(number).name} after {delay * 1000:.2f} ms)"
            self.assertIn(status, (0, -number), what)
            ended += status == -number
            self.assert_whole(target, (current, new), what)
            current = read_bytes(target)
            self.assertEqual(os.listdir(work), ["HF.TXT"], f"{what}: a file was left behind")
        print(f"\n{KILLS} saves signalled: {ended} ended by the signal", file=sys.stderr)

    def failing_save(self, folder, limit_bytes=None):
        """Saves the other table over the sample in folder; the run, and the folder before it."""
        target = os.path.join(folder, "HF.TXT")
        shutil.copyfile(os.path.join(self.dir, "0.txt"), target)
        before = sorted(os.listdir(folder))

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))

        done = run_eep("--from-image", self.images[1], target, "--force", cwd=self.dir,
                       preexec_fn=limit if limit_bytes is not None else None)
        return target, before, done

    def assert_refused(self, folder, target, before, done, reason):
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(errors="replace").strip(), f"eep: {target}: {WRITE_FAILED} ({reason})")
        self.assertEqual(read_bytes(target), self.texts[0], "the old file is kept")
        self.assertEqual(sorted(os.listdir(folder)), before, "no temporary file is left")
        self.assert_whole(target, (self.texts[0],), "after the failed save")

    def test_write_beyond_the_file_size_limit_keeps_the_old_file(self):
        folder = os.path.join(self.dir, "limited")
        os.mkdir(folder)
        # Room for a little of the new file, not all of it.
        target, before, done = self.failing_save(folder, limit_bytes=len(self.texts[1]) // 2)
        self.assert_refused(folder, target, before, done, "File too large")

    def test_full_file_system_keeps_the_old_file(self):
        folder = os.path.join(self.dir, "small")
        os.mkdir(folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here: " + mounted.stderr.decode(errors="replace").strip())
        try:
            target = os.path.join(folder, "HF.TXT")
            shutil.copyfile(os.path.join(self.dir, "0.txt"), target)
            # Fill the file system up.
            filler = os.path.join(folder, "filler")
            with open(filler, "wb", buffering=0) as file:
                try:
                    while True:
                        file.write(b"\0" * 1024)
                except OSError:
                    pass
            before = sorted(os.listdir(folder))
            done = run_eep("--from-image", self.images[1], target, "--force", cwd=self.dir)
            self.assert_refused(folder, target, before, done, "No space left on device")
        finally:
            subprocess.run(["umount", folder], capture_output=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EEP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
