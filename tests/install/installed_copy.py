"""Checks of an installed eep, shared by the `cmake --install` test and the
Debian package test: every file in its place, the programs run from
anywhere, find their help in share/eep, keep their settings and backups in
the user's configuration folder, never write beside themselves, and write
and read a radio through the installed simulator."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from linked_simulator import LinkedSimulator  # noqa: E402

# Files an installation holds, with the source each is a copy of (".gz":
# compressed on the way).
INSTALLED = [
    ("bin/eep", None),
    ("bin/pgm6sim", None),
    ("share/eep/QELMR358.HLP", "share/QELMR358.HLP"),
    ("share/eep/HYPE.HLP", "share/HYPE.HLP"),
    ("share/man/man1/eep.1.gz", "docs/eep.1"),
    ("share/man/man1/pgm6sim.1.gz", "docs/pgm6sim.1"),
    ("share/doc/eep/README.md", "README.md"),
    ("share/doc/eep/SAMPLE.TXT", "share/SAMPLE.TXT"),
    ("share/doc/eep/copyright", "packaging/copyright"),
    ("share/doc/eep/changelog.gz", "packaging/changelog"),
]

TIMEOUT_SECONDS = 60


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def contents(path):
    if path.endswith(".gz"):
        return subprocess.run(["gzip", "-dc", path], check=True, capture_output=True).stdout
    with open(path, "rb") as file:
        return file.read()


def tree(folder):
    """Every file and folder below folder, relative to it."""
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def run(command, env, cwd, stdin=None):
    result = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True,
                            timeout=TIMEOUT_SECONDS, stdin=subprocess.DEVNULL if stdin is None else stdin)
    return result


def files_lines(help_text):
    """The "Files:" part of eep --help: label -> path. A path too long to
    stand beside its label is on the next line, indented further."""
    places = {}
    in_files = False
    label = None
    for line in help_text.splitlines():
        if line == "Files:":
            in_files = True
        elif in_files and label is not None and line.startswith("    "):
            places[label] = line.strip()
            label = None
        elif in_files and line.startswith("  "):
            label, path = line[2:16].strip(), line[16:].strip()
            if path:
                places[label] = path
                label = None
    return places


def check_files(prefix, source, stripped):
    for installed, original in INSTALLED:
        path = os.path.join(prefix, installed)
        expect(os.path.isfile(path), installed + " is not installed")
        if original is not None:
            expect(contents(path) == contents(os.path.join(source, original)),
                   installed + " differs from " + original)
    for program in ("eep", "pgm6sim"):
        expect(os.access(os.path.join(prefix, "bin", program), os.X_OK), "bin/" + program + " is not executable")
    expect(sorted(os.listdir(os.path.join(prefix, "bin"))) == ["eep", "pgm6sim"],
           "bin holds more than the programs: " + ", ".join(sorted(os.listdir(os.path.join(prefix, "bin")))))
    expect(not any(path.endswith("eep-build-tree") for path in tree(prefix)),
           "the build-tree marker was installed")
    if stripped:
        for program in ("eep", "pgm6sim"):
            kind = subprocess.run(["file", "-b", os.path.join(prefix, "bin", program)], check=True,
                                  capture_output=True, text=True).stdout
            expect(", stripped" in kind, "bin/" + program + " is not stripped: " + kind.strip())


def check_programs(prefix, source, version, work):
    eep = os.path.join(prefix, "bin", "eep")
    pgm6sim = os.path.join(prefix, "bin", "pgm6sim")
    home = os.path.join(work, "home")
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(home)
    os.makedirs(elsewhere)
    os.symlink(eep, os.path.join(elsewhere, "eep-link"))
    # Nothing from the build tree or the caller's settings may help the copy.
    env = {"HOME": home, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    config = os.path.join(home, ".config", "eep")

    for how, command, extra in (("by path", [eep], {}),
                                ("through PATH", ["eep"], {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin"}),
                                ("through a link", ["./eep-link"], {})):
        result = run(command + ["--version"], {**env, **extra}, elsewhere)
        expect(result.returncode == 0 and result.stdout == "eep %s (QM-358)\n" % version,
               how + ": --version printed %r (%d)" % (result.stdout, result.returncode))
        result = run(command + ["--help"], {**env, **extra}, elsewhere)
        places = files_lines(result.stdout)
        expect(places.get("help") == os.path.join(prefix, "share", "eep", "QELMR358.HLP"),
               how + ": help file is %r" % places.get("help"))
        expect(places.get("help on help") == os.path.join(prefix, "share", "eep", "HYPE.HLP"),
               how + ": help on help is %r" % places.get("help on help"))
        expect(places.get("settings") == os.path.join(config, "EEP.CFG"),
               how + ": settings in %r" % places.get("settings"))

    xdg = os.path.join(work, "xdg")
    places = files_lines(run([eep, "--help"], {**env, "XDG_CONFIG_HOME": xdg}, elsewhere).stdout)
    expect(places.get("settings") == os.path.join(xdg, "eep", "EEP.CFG"),
           "XDG_CONFIG_HOME: settings in %r" % places.get("settings"))
    places = files_lines(run([eep, "--help"], {**env, "EEP_HOME": work}, elsewhere).stdout)
    expect(places.get("settings") == os.path.join(work, "EEP.CFG"), "EEP_HOME: settings in %r" % places.get("settings"))

    # A write and a read through the installed simulator, from the sample
    # table file the installation carries.
    sample = os.path.join(prefix, "share", "doc", "eep", "SAMPLE.TXT")
    before = tree(prefix)
    simulator = LinkedSimulator(pgm6sim, work, "--image", os.path.join(work, "radio.img"), "--auto-ptt=200")
    try:
        result = run([eep, "--write", sample, "--port", simulator.link], env, elsewhere)
        expect(result.returncode == 0, "headless write failed: " + result.stderr)
        result = run([eep, "--read", "back.txt", "--port", simulator.link], env, elsewhere)
        expect(result.returncode == 0, "headless read failed: " + result.stderr)
    finally:
        simulator.stop()
    images = []
    for table in (sample, os.path.join(elsewhere, "back.txt")):
        image = os.path.join(work, "image%d" % len(images))
        result = run([eep, "--to-image", table, image], env, elsewhere)
        expect(result.returncode == 0, "--to-image failed: " + result.stderr)
        images.append(contents(image))
    expect(images[0] == images[1], "the radio read back differs from the table written")
    backups = os.listdir(os.path.join(config, "backups"))
    for kind in ("-write.img", "-read.img"):
        expect(any(name.endswith(kind) for name in backups), "no " + kind + " backup in " + config)
    expect(tree(prefix) == before, "the installed programs wrote into their installation: " +
           ", ".join(sorted(tree(prefix) - before)))


def check_installation(prefix, source, version, stripped=False):
    """Raises Failure with what is wrong with the installation in prefix."""
    prefix = os.path.realpath(prefix)
    check_files(prefix, source, stripped)
    work = tempfile.mkdtemp(prefix="eep-installed-")
    try:
        check_programs(prefix, source, version, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
