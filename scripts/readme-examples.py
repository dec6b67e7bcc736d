#!/usr/bin/env python3
"""Writes the examples of README.md to files, so that the tests build and run
exactly what the README prints.

An example is a fenced code block right after a line of the form

    <!-- example: NAME -->

and is written, as it stands between its fences, to OUTDIR/NAME. NAME may
name a subfolder (csharp/Host.cs). A name given twice, a marker not followed
by a fence, or a name asked for on the command line that the README lacks is
an error, so that an example cannot quietly drop out of the tests.

    readme-examples.py README.md OUTDIR [NAME...]
"""
import os
import re
import sys

# Options after the name (run=vendored: where a test runs it) are for the
# tests that run the example; writing it out ignores them.
MARKER = re.compile(r"^<!-- example: (\S+)(?: \w+=\S+)* -->\s*$")
FENCE = re.compile(r"^(```+|~~~+)")


def examples(lines):
    found = {}
    i = 0
    while i < len(lines):
        marker = MARKER.match(lines[i])
        i += 1
        if not marker:
            continue
        name = marker.group(1)
        fence = FENCE.match(lines[i]) if i < len(lines) else None
        if not fence:
            sys.exit(f"README: the example {name} is not followed by a fenced block")
        if name in found:
            sys.exit(f"README: the example {name} is given twice")
        body = []
        i += 1
        while i < len(lines) and not lines[i].startswith(fence.group(1)):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            sys.exit(f"README: the example {name} has no closing fence")
        found[name] = "".join(body)
        i += 1
    return found


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as readme:
        found = examples(readme.readlines())
    for name in argv[3:]:
        if name not in found:
            sys.exit(f"README: no example named {name}")
    for name, text in found.items():
        path = os.path.join(argv[2], name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Bytes as the README has them: LF line endings, UTF-8.
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main(sys.argv)
