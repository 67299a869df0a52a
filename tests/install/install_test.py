"""`cmake --install` of the test build into a temporary prefix with a space
in its name, then every check of an installed copy.

Usage: install_test.py CMAKE BUILD_DIR SOURCE_DIR VERSION"""

import os
import shutil
import subprocess
import sys
import tempfile

from installed_copy import Failure, check_installation


def main():
    cmake, build, source, version = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="eep-install-")
    prefix = os.path.join(work, "pre fix")
    try:
        env = {name: value for name, value in os.environ.items() if name != "DESTDIR"}
        result = subprocess.run([cmake, "--install", build, "--prefix", prefix], env=env, capture_output=True,
                                text=True)
        if result.returncode != 0:
            print(result.stdout + result.stderr, file=sys.stderr)
            raise Failure("cmake --install failed")
        check_installation(prefix, source, version)
    except Failure as failure:
        print("install_test: " + str(failure), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("install_test: the installed copy in '%s' works" % prefix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
