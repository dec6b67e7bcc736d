# SPDX-License-Identifier: MIT
"""The package's USAGE.txt names only files the package holds, and says what
a host must know of the buffer: the 2 GiB cap and "size the buffer by the
file too"; where the package holds wavinfo, it names wavinfo --rewrite.

    python3 check-usage.py PACKAGE_DIR

PACKAGE_DIR is an install prefix (USAGE.txt under share/doc/WavDecoder) or
an unpacked zip (USAGE.txt at its top).
"""
import glob
import os
import re
import sys

top = sys.argv[1]
found = glob.glob(os.path.join(top, "USAGE.txt")) + glob.glob(os.path.join(top, "share", "doc", "*", "USAGE.txt"))
if len(found) != 1:
    sys.exit(f"{top}: wanted one USAGE.txt, found {found}")
with open(found[0], encoding="utf-8") as usage:
    text = usage.read()
# The text has a paragraph for the Windows zips and one for the Linux
# tar.gz; each package must hold every file its own paragraph names, and
# wavinfo only where it is named.
windows = os.path.exists(os.path.join(top, "bin", "WavDecoder.dll"))
other_platform = re.compile(r"\.so\b" if windows else r"\.(dll|lib|def|exe)$")
named = sorted(set(re.findall(r"\b(?:bin|lib|include)/[\w.+-]+[\w+-]", text)))
missing = [name for name in named if not other_platform.search(name) and not os.path.exists(os.path.join(top, name))]
print(f"{found[0]} names {named}")
failures = [f"USAGE.txt names {name}, which the package does not hold" for name in missing]
for words in ["Size the buffer by the file too", "at most 2 GiB", "0x7FFFFFFF / (channels x bytes per sample)"]:
    if words not in " ".join(text.split()):
        failures.append(f"USAGE.txt does not say: {words}")
# Where the package holds wavinfo, its --rewrite is the fix without loss for
# integer samples, and the text names it.
holds_wavinfo = any(os.path.exists(os.path.join(top, "bin", name)) for name in ("wavinfo", "wavinfo.exe"))
if holds_wavinfo and "--rewrite OUT.wav IN.wav" not in " ".join(text.split()):
    failures.append("USAGE.txt does not name wavinfo --rewrite, which the package holds")
if failures:
    sys.exit("\n".join(failures))
