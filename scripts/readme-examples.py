#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the examples of README.md and docs/*.md to files, so that the tests
build and run exactly what the documents print, and lists the ones to run.

An example is a fenced code block right after a line of the form

    <!-- example: NAME -->

NAME may name a subfolder (csharp/Host.cs). The example that runs others
says where it runs and which examples it uses:

    <!-- example: NAME run=WHERE uses=OTHER,OTHER -->

WHERE is one of the places the tests run examples: linux (natively, against
the install prefix), windows (under Wine, against the unpacked zip), csharp
(the C# check, under Mono), sox (the check of the rewrite into plain PCM),
vendored (the projects that build WavDecoder as their own part,
tests/consumer/consumer-test.cmake STEP=vendored), visual-studio (the Visual
Studio commands, with clang-cl standing in, scripts/check-visual-studio.cmake),
debian (with the Debian packages installed, scripts/check-debian.cmake) and
readme-route (the plain configure, build and ctest in a copy of the sources,
as an unprivileged user: the test command's readme-route step).
Every example must run or be used by one that runs, so that none can quietly
drop out of the tests; a name given twice (in any of the documents), a
marker not followed by a fence, a use of a name no document has, or an
unknown WHERE is an error too.

    readme-examples.py write OUTDIR DOC... [-- NAME...]
        writes every example to OUTDIR/NAME; each NAME after -- must exist
    readme-examples.py runs WHERE DOC...
        prints a line "NAME OTHER..." for each example that runs at WHERE
    readme-examples.py check DOC...
        only the checks above
"""
import os
import re
import sys

MARKER = re.compile(r"^<!-- example: (\S+)((?: \w+=\S+)*) -->\s*$")
FENCE = re.compile(r"^(```+|~~~+)")
PLACES = {"linux", "windows", "csharp", "sox", "vendored", "visual-studio", "debian", "readme-route"}


class Example:
    def __init__(self, name, document, text, run, uses):
        self.name, self.document, self.text, self.run, self.uses = name, document, text, run, uses


def fail(message):
    sys.exit(f"readme-examples.py: {message}")


def read_examples(document, found):
    with open(document, encoding="utf-8") as source:
        lines = source.readlines()
    i = 0
    while i < len(lines):
        marker = MARKER.match(lines[i])
        i += 1
        if not marker:
            if lines[i - 1].startswith("<!-- example"):
                fail(f"{document}: a marker that is not NAME [run=WHERE] [uses=A,B]: {lines[i - 1].strip()}")
            continue
        name = marker.group(1)
        options = dict(option.split("=", 1) for option in marker.group(2).split())
        unknown = set(options) - {"run", "uses"}
        if unknown:
            fail(f"{document}: the example {name} has unknown options {sorted(unknown)}")
        run = options.get("run")
        if run is not None and run not in PLACES:
            fail(f"{document}: the example {name} runs at {run}, none of {sorted(PLACES)}")
        uses = options["uses"].split(",") if "uses" in options else []
        fence = FENCE.match(lines[i]) if i < len(lines) else None
        if not fence:
            fail(f"{document}: the example {name} is not followed by a fenced block")
        if name in found:
            fail(f"{document}: the example {name} is given twice (also in {found[name].document})")
        body = []
        i += 1
        while i < len(lines) and not lines[i].startswith(fence.group(1)):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            fail(f"{document}: the example {name} has no closing fence")
        found[name] = Example(name, document, "".join(body), run, uses)
        i += 1


def examples(documents):
    found = {}
    for document in documents:
        read_examples(document, found)
    used = set()
    for example in found.values():
        for other in example.uses:
            if other not in found:
                fail(f"{example.document}: the example {example.name} uses {other}, which no document has")
        if example.run:
            used.update([example.name] + example.uses)
    for example in found.values():
        if example.name not in used:
            fail(f"{example.document}: the example {example.name} is never run: no example that runs uses it")
    return found


def main(argv):
    if len(argv) < 3 or argv[1] not in ("write", "runs", "check"):
        sys.exit(__doc__)
    command, rest = argv[1], argv[2:]
    if command == "write":
        out, rest = rest[0], rest[1:]
        documents, names = (rest[:rest.index("--")], rest[rest.index("--") + 1:]) if "--" in rest else (rest, [])
        found = examples(documents)
        for name in names:
            if name not in found:
                fail(f"no example named {name}")
        for example in found.values():
            path = os.path.join(out, example.name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            # Bytes as the document has them: LF line endings, UTF-8.
            with open(path, "w", encoding="utf-8", newline="\n") as target:
                target.write(example.text)
    elif command == "runs":
        where, documents = rest[0], rest[1:]
        if where not in PLACES:
            fail(f"{where} is none of {sorted(PLACES)}")
        for example in examples(documents).values():
            if example.run == where:
                print(" ".join([example.name] + example.uses))
    else:
        examples(rest)


if __name__ == "__main__":
    main(sys.argv)
