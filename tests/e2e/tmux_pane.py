"""A tmux pane under an interactive shell, for the end-to-end tests.

Each Pane runs its own tmux server (so a test never meets another test's
sessions) with one session running a plain interactive sh. The tests type
into it with send-keys and read it back with capture-pane; nothing sleeps for
a fixed time: wait_for polls until a condition holds or a deadline passes.
"""

import fcntl
import os
import re
import struct
import subprocess
import termios
import time

from deadlines import deadline

SHELL = "env PS1='$ ' ENV= HISTFILE=/dev/null sh -i"
POLL_SECONDS = 0.02


class Pane:
    """One tmux session on a private server, running an interactive shell."""

    def __init__(self, server, name="eep", columns=80, rows=25, deadline_seconds=10.0):
        self.server = server
        self.name = name
        self.deadline_seconds = deadline(deadline_seconds)
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", name, SHELL)
        self.wait_for(self.at_prompt, "the shell prompt")

    def tmux(self, *args):
        environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        environment.pop("TMUX", None)
        done = subprocess.run(["tmux", "-u", "-L", self.server, "-f", "/dev/null", *args],
                              capture_output=True, text=True, env=environment)
        if done.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def lines(self):
        """The visible rows as text, one string per row."""
        return self.tmux("capture-pane", "-p", "-t", self.name).split("\n")[:-1]

    def styled(self):
        """The visible rows with their colours as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e", "-t", self.name)

    def shows(self, text):
        return any(text in line for line in self.lines())

    def last_line(self):
        shown = [line for line in self.lines() if line.strip()]
        return shown[-1].strip() if shown else ""

    def at_prompt(self):
        return self.last_line() == "$"

    def flags(self):
        """Alternate screen on, cursor visible, autowrap on, cursor column, cursor row."""
        return self.tmux("display", "-p", "-t", self.name,
                         "#{alternate_on} #{cursor_flag} #{wrap_flag} #{cursor_x} #{cursor_y}").split()

    def shell_pid(self):
        return int(self.tmux("display", "-p", "-t", self.name, "#{pane_pid}"))

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def type_line(self, text):
        self.type(text)
        self.press("Enter")

    def press(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", self.name, "-x", str(columns), "-y", str(rows))

    def unread_input(self):
        """How many bytes typed into the pane its program has not read yet."""
        tty = self.tmux("display", "-p", "-t", self.name, "#{pane_tty}").strip()
        descriptor = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(descriptor, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(descriptor)

    def wait_for(self, condition, what, extra=lambda: ""):
        until = time.monotonic() + self.deadline_seconds
        while time.monotonic() < until:
            if condition():
                return
            time.sleep(POLL_SECONDS)
        screen = "\n".join(self.lines())
        raise AssertionError(f"timed out waiting for {what}; the pane shows:\n{screen}\n{extra()}")

    def report_exit(self, tag):
        """Asks the shell for the last exit status and whether the tty modes
        still equal the ones saved in $S0; returns (status, same).

        The line may be typed before the shell has prompted again (or while
        earlier typed-ahead lines leave prompts side by side): the terminal
        then echoes it first and the answer lands after a "$ " on its row."""
        self.type_line(f'echo "EXIT=$? SAME=$([ "$(stty -g)" = "$S0" ] && echo yes || echo no) RUN={tag}"')
        pattern = re.compile(rf"(?:^|\$ )EXIT=(\d+) SAME=(yes|no) RUN={re.escape(str(tag))}$")

        def found():
            return next((m for m in map(pattern.search, self.lines()) if m), None)

        self.wait_for(lambda: found() is not None, "the exit status line")
        match = found()
        return int(match.group(1)), match.group(2) == "yes"

    def kill(self):
        """Ends the server and removes the socket file it would leave behind."""
        try:
            socket = self.tmux("display", "-p", "#{socket_path}").strip()
        except AssertionError:
            socket = ""
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True)
        if socket and os.path.exists(socket):
            os.unlink(socket)


def process_state(pid):
    """The state letter of /proc/PID/stat, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def process_ended(pid):
    """True once the process is gone or a zombie."""
    return process_state(pid) in (None, "Z")


def process_stopped(pid):
    return process_state(pid) == "T"


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(name))
    return found
