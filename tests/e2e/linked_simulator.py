"""pgm6sim for the end-to-end tests, reached through a link to its port."""

import os
import subprocess
import time

from deadlines import deadline

POLL_SECONDS = 0.02


def read_text(path):
    """The file's text, or "" when it cannot be read."""
    try:
        with open(path, errors="replace") as file:
            return file.read()
    except OSError:
        return ""


class LinkedSimulator:
    """pgm6sim on a pseudo-terminal reached through the link folder/pgm6,
    logging to folder/pgm6sim.log; quit through its stdin."""

    def __init__(self, pgm6sim, folder, *options, deadline_seconds=10.0):
        self.link = os.path.join(folder, "pgm6")
        self.log = os.path.join(folder, "pgm6sim.log")
        self.deadline_seconds = deadline(deadline_seconds)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen([pgm6sim, "--link", self.link, *options], cwd=folder,
                                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=log)
        until = time.monotonic() + self.deadline_seconds
        while not os.path.islink(self.link):
            if time.monotonic() > until or self.process.poll() is not None:
                self.stop()
                raise AssertionError("pgm6sim made no link to its port: " + read_text(self.log))
            time.sleep(POLL_SECONDS)

    def logged(self, text):
        """How many times text stands in the simulator's log."""
        return read_text(self.log).count(text)

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=self.deadline_seconds)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.process.stdin.close()
