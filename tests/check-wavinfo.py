#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one wavinfo command and holds its exit status and both of its
outputs to what is expected, all three at once: a right status with wrong
words fails, and so do right words with a wrong status.

    check-wavinfo.py --status N --stdout RE --stderr RE [--stdout-to pipe|full|closed]
                     [--samples WAV BYTES] [--raw-is OUT WAV] -- COMMAND...
    check-wavinfo.py imports PROGRAM PE_SCRIPT
    check-wavinfo.py manual PAGE MANDOC COMMAND...

Each RE must match the whole of its output (Python's re.fullmatch, with "."
matching line ends too), after Windows' CR LF line ends become LF. Lines
that Wine itself writes to standard error are not the program's and are
dropped first.

--stdout-to full  standard output is a file the command may not grow
                  (RLIMIT_FSIZE 0): every write fails, as on a full disk
--stdout-to closed  standard output is a pipe whose reader has gone
--samples WAV BYTES  first writes WAV: 8-bit mono, BYTES random sample
                  bytes; "{crc32}" in the patterns stands for their CRC-32
                  as Python's zlib computes it. WAV is removed afterwards.
--raw-is OUT WAV  afterwards OUT must hold WAV's bytes from offset 44 on
                  (the samples of a canonical file)

`imports` checks that a Windows program imports only DLLs that Windows
itself has: no zlib DLL, no C runtime of a compiler.

`manual` checks the manual page: `mandoc -T lint` finds nothing in it, and
every option that COMMAND (wavinfo --help) lists is an entry of its OPTIONS
section.
"""
import argparse
import importlib.util
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "python"))
from timeouts import bound  # noqa: E402

WINE_LINE = re.compile(r"^(wine: |[0-9a-f]{4}:(err|fixme|warn|trace):).*\n?", re.M)
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def write_samples(path, count):
    samples = os.urandom(count)
    header = b"RIFF" + struct.pack("<I", 36 + count) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8)
    header += b"data" + struct.pack("<I", count)
    with open(path, "wb") as file:
        file.write(header + samples)
    return f"{zlib.crc32(samples):08x}"


# seconds: a hung wavinfo fails the test instead of stalling it (a run takes
# 0.05 s natively, 0.5 s under Wine)
WATCHDOG = bound(2)


def run(command, stdout_to):
    """(status, stdout, stderr) of the command, its standard input empty."""
    if stdout_to == "pipe":
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=WATCHDOG)
        return done.returncode, done.stdout, done.stderr
    if stdout_to == "full":
        # A file of the driver's own that the command may not grow: every
        # write fails as on a full disk, and no device of the machine's is
        # opened for it.
        def no_room():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        with tempfile.TemporaryDirectory(prefix="wavdecoder-full-") as folder:
            with open(os.path.join(folder, "stdout"), "wb") as full:
                done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE,
                                      timeout=WATCHDOG, preexec_fn=no_room)
        # The limit is the process's, for every file it writes: a build with
        # gcov's counters cannot write its own at the end either, and says so
        # in lines of its own, which are no part of what wavinfo says.
        said = b"".join(line for line in done.stderr.splitlines(keepends=True)
                        if not line.startswith(b"libgcov profiling error:"))
        return done.returncode, b"", said
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=writer, stderr=subprocess.PIPE,
                              timeout=WATCHDOG)
    finally:
        os.close(writer)
    return done.returncode, b"", done.stderr


def text(output):
    return output.decode("utf-8", "replace").replace("\r\n", "\n")


def check_command(arguments):
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout", required=True)
    parser.add_argument("--stderr", required=True)
    parser.add_argument("--stdout-to", choices=("pipe", "full", "closed"), default="pipe")
    parser.add_argument("--samples", nargs=2, metavar=("WAV", "BYTES"))
    parser.add_argument("--raw-is", nargs=2, metavar=("OUT", "WAV"))
    parser.add_argument("command", nargs="+")
    options = parser.parse_args(arguments)

    stdout_pattern, stderr_pattern = options.stdout, options.stderr
    if options.samples:
        crc = write_samples(options.samples[0], int(options.samples[1]))
        stdout_pattern = stdout_pattern.replace("{crc32}", crc)
        stderr_pattern = stderr_pattern.replace("{crc32}", crc)
    if options.raw_is and os.path.exists(options.raw_is[0]):
        os.remove(options.raw_is[0])
    try:
        status, stdout, stderr = run(options.command, options.stdout_to)
    finally:
        if options.samples:
            os.remove(options.samples[0])
    stdout, stderr = text(stdout), WINE_LINE.sub("", text(stderr))

    failures = []
    if status != options.status:
        failures.append(f"exit status {status}, wanted {options.status}")
    for name, found, pattern in (("stdout", stdout, stdout_pattern), ("stderr", stderr, stderr_pattern)):
        if not re.fullmatch(pattern, found, re.S):
            failures.append(f"{name} does not match {pattern!r}")
    if options.raw_is:
        out, wav = options.raw_is
        with open(wav, "rb") as file:
            wanted = file.read()[44:]
        written = open(out, "rb").read() if os.path.exists(out) else None
        if written != wanted:
            failures.append(f"{out} does not hold the {len(wanted)} sample bytes of {wav}")
    print(f"$ {' '.join(options.command)}\nexit status {status}\n--- stdout\n{stdout}--- stderr\n{stderr}---")
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


def check_imports(program, pe_script):
    spec = importlib.util.spec_from_file_location("pe_image", pe_script)
    pe_image = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(pe_image)
    with open(program, "rb") as file:
        dlls = sorted(pe_image.Image(file.read()).imports())
    print(f"{program} imports from {', '.join(dlls)}")
    others = [dll for dll in dlls if dll.lower() not in SYSTEM_DLLS]
    if others:
        print(f"FAILED: {', '.join(others)} would have to lie beside the program")
        return 1
    return 0


def check_manual(page, mandoc, *command):
    failures = []
    lint = subprocess.run([mandoc, "-T", "lint", page], capture_output=True, text=True, timeout=WATCHDOG)
    if lint.returncode != 0 or lint.stdout or lint.stderr:
        failures.append(f"mandoc -T lint {page}:\n{lint.stdout}{lint.stderr}")
    rendered = subprocess.run([mandoc, "-T", "ascii", page], capture_output=True, text=True,
                              timeout=WATCHDOG).stdout
    rendered = re.sub(".\b", "", rendered)  # bold and underline are overstruck
    section = re.search(r"^OPTIONS\n(.*?)^\S", rendered, re.M | re.S)
    entries = set()
    for line in (section.group(1) if section else "").splitlines():
        # An entry's tag, indented once: "-h, --help" or "--raw OUT".
        if re.match(r" {7}-", line):
            entries.update(re.findall(r"(?<!\S)-[-a-z]*", line))
    status, usage, _ = run(list(command), "pipe")
    listed = set()
    for line in text(usage).splitlines():
        if re.match(r"  -", line):
            listed.update(re.findall(r"(?<!\S)-[-a-z]*", line.split("  ")[1]))
    if status != 0 or not listed:
        failures.append(f"{' '.join(command)} exits {status} and lists {sorted(listed)}")
    missing = sorted(listed - entries)
    if missing:
        failures.append(f"the manual's OPTIONS lack {', '.join(missing)}")
    print(f"--help lists {', '.join(sorted(listed))}; the manual's OPTIONS have {', '.join(sorted(entries))}")
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["imports"]:
        sys.exit(check_imports(*sys.argv[2:]))
    if sys.argv[1:2] == ["manual"]:
        sys.exit(check_manual(*sys.argv[2:]))
    sys.exit(check_command(sys.argv[1:]))
