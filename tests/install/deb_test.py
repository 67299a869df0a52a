"""The Debian package of `make deb`: lintian finds no error, the control
fields are right, and the package unpacked into a temporary root (never
installed on this machine) passes every check of an installed copy, its
programs stripped.

Usage: deb_test.py PACKAGE.deb SOURCE_DIR"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from installed_copy import Failure, check_installation, expect


def control_fields(package):
    text = subprocess.run(["dpkg-deb", "--field", package], check=True, capture_output=True, text=True).stdout
    fields = {}
    for line in text.splitlines():
        if line and not line[0].isspace() and ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    return fields


def changelog_version(source):
    with open(os.path.join(source, "packaging", "changelog")) as file:
        match = re.match(r"eep \(([^)]+)\)", file.readline())
    return match.group(1) if match else ""


def main():
    package, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="eep-deb-")
    try:
        lintian = subprocess.run(["lintian", "--fail-on", "error", package], capture_output=True, text=True)
        print(lintian.stdout, end="")
        expect(lintian.returncode == 0, "lintian reports errors")
        fields = control_fields(package)
        version = fields.get("Version", "")
        expect(fields.get("Package") == "eep", "package name %r" % fields.get("Package"))
        expect(os.path.basename(package) == "eep_%s_%s.deb" % (version, fields.get("Architecture")),
               "file name " + os.path.basename(package))
        expect(version == changelog_version(source),
               "version %s, but packaging/changelog is at %s" % (version, changelog_version(source)))
        expect("libc6" in fields.get("Depends", ""), "Depends: %r" % fields.get("Depends"))
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        check_installation(os.path.join(root, "usr"), source, version, stripped=True)
    except Failure as failure:
        print("deb_test: " + str(failure), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("deb_test: %s passes" % os.path.basename(package))
    return 0


if __name__ == "__main__":
    sys.exit(main())
