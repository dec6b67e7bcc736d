# SPDX-License-Identifier: MIT
"""The suites' clock for the Python drivers, as support/Watchdog.h has it
for the suites' programs: a limit is what a step takes here natively,
optimised, with ample room, times the build's factor
(WAVDECODER_BUILD_TIMEOUT_FACTOR, which CTest hands every test) and the
environment's multiplier (WAVDECODER_TEST_TIMEOUT_MULTIPLIER, an emulator's
or a slow machine's), each 1 where it is not set, and never under
SHORTEST seconds."""

import math
import os
import sys

SHORTEST = 10  # seconds: a program that a loaded machine leaves waiting for a few seconds is no hang


def _factor(name):
    value = os.environ.get(name, "")
    if value == "":
        return 1.0
    try:
        factor = float(value)
    except ValueError:
        factor = 0.0
    if not math.isfinite(factor) or factor <= 0:
        sys.exit(f"{name}={value} is not a positive number")
    return factor


def bound(native):
    """The limit here, in seconds, on a step that takes `native` seconds natively, room included."""
    multiplier = _factor("WAVDECODER_BUILD_TIMEOUT_FACTOR") * _factor("WAVDECODER_TEST_TIMEOUT_MULTIPLIER")
    return max(native * multiplier, SHORTEST)
