"""Deadlines of the end-to-end tests, stretched for slow builds.

EEP_TEST_TIME_SCALE, a number (1 when unset or not above 0), multiplies every
deadline: the sanitized build sets it, as its programs run several times
slower. Only the time a test waits for something to happen is stretched,
never a moment the test chooses to act at.
"""

import math
import os


def _scale():
    try:
        value = float(os.environ.get("EEP_TEST_TIME_SCALE", "1"))
    except ValueError:
        return 1.0
    return value if math.isfinite(value) and value > 0 else 1.0


SCALE = _scale()


def deadline(seconds):
    """How long to wait for what takes at most `seconds` in a plain build."""
    return seconds * SCALE
