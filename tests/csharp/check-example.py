# SPDX-License-Identifier: MIT
"""The C# host of docs/hosts.md, as printed, against the library built here.

Writes the documents' csharp/ examples to a temporary folder outside the
checkout, compiles the program there with the documents' own command, puts
the library beside it under its Runtime-only name (libWavDecoder.so.1, with
no libWavDecoder.so link: the name the dllmap resolves), and runs it under
Mono on these files:

- the example file, by its path in the checkout;
- a copy named "café 音.wav" (outside ASCII, and beyond Latin-1), which
  opens only if the path reaches the module as the UTF-32 that Linux's
  wchar_t is;
- a WAVE_FORMAT_EXTENSIBLE file, which the module refuses;
- a copy of the example whose RIFF and data sizes are 0xFFFFFFFF, as a
  writer on a pipe leaves them: the module holds the size at 0x7FFFFFFF and
  reports 536,870,911 frames, which the program must recognise and say;
- a copy whose "data" chunk states 1.75 GiB: Mono runs with its address
  space limited to 1 GiB, so only a buffer capped by the file's length
  survives, and the program must say that the file holds fewer bytes;
- a sparse file with 2.5 GiB of samples, more than the module delivers.

Each file's verdict, properties, byte count and CRC-32 must be wavinfo's
(--json, on the same library), each file not read whole must be named on
standard error in words, and the program must exit 1. Run once more with no
library beside it (its dllmap naming that missing file by its path, so that
no library installed on the machine is found instead), it must say so in
words, with no stack trace, and exit 2.

    python3 check-example.py EXTRACT LIBRARY WAVINFO EXAMPLE_WAV MCS MONO DOCUMENT...
"""
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import fixtures  # noqa: E402  (the long and restated files, as the document checks write them)
from timeouts import bound  # noqa: E402

extract, library, wavinfo, example, mcs, mono = sys.argv[1:7]
DOCUMENTS = sys.argv[7:]  # README.md and docs/*.md, where the examples are
CONFIG = "WavInfoSharp.exe.config"
SOURCES = ["csharp/WavInfoSharp.cs", "csharp/" + CONFIG, "csharp/build.sh"]
# seconds: a hung compiler or runtime fails the test instead of stalling it
# (Mono's compiler takes 2 s natively)
WATCHDOG = bound(60)
PROPERTIES = ["frequency", "bits", "channels", "frames", "bytes", "crc32"]
ADDRESS_SPACE = 1 << 30  # bytes: ample for Mono and the example's buffer, not for 1.75 GiB more


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=WATCHDOG, **options)
    print("$", " ".join(command), f"(exit {done.returncode})")
    print(done.stdout + done.stderr, end="")
    return done


def extensible(path):
    """16-bit stereo PCM in a WAVE_FORMAT_EXTENSIBLE record (tag 0xFFFE)."""
    samples = bytes(range(256)) * 4
    pcm_guid = struct.pack("<IHH8s", 1, 0, 0x10, b"\x80\x00\x00\xaa\x00\x38\x9b\x71")
    fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 2, 44100, 44100 * 4, 4, 16, 22, 16, 3) + pcm_guid
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def name_only_here(folder):
    """Points the dllmap of the copy in `folder` at libWavDecoder.so.1 in
    that folder, by its path. Mono looks for a bare name beside the program
    and then wherever dlopen looks, the system's folders included: there it
    finds the library of the Debian package while one is installed (the test
    command's debian step installs it for a while, and a user may keep it),
    and the run meant to find no library found one and exited 0. A path is
    looked for there alone, so the copy has no library whatever the machine
    holds."""
    config = os.path.join(folder, CONFIG)
    with open(config, encoding="utf-8") as source:
        text = source.read()
    printed = 'target="libWavDecoder.so.1"'
    if text.count(printed) != 1:
        sys.exit(f"the documents' {CONFIG} should map WavDecoder to {printed} once")
    here = quoteattr(os.path.join(os.path.abspath(folder), "libWavDecoder.so.1"))
    with open(config, "w", encoding="utf-8") as out:
        out.write(text.replace(printed, "target=" + here))


def fields(line):
    """The program's line "PATH: accepted yes, opened yes, frequency 22050, ..."."""
    _, _, pairs = line.rpartition(": ")
    values = dict(pair.split(" ", 1) for pair in pairs.split(", "))
    got = {"accepted": values.pop("accepted") == "yes", "opened": values.pop("opened") == "yes"}
    got.update({key: value if key == "crc32" else int(value) for key, value in values.items()})
    return got


def main():
    top = tempfile.mkdtemp(prefix="wavdecoder-csharp-")
    try:
        if run([sys.executable, extract, "write", top] + DOCUMENTS + ["--"] + SOURCES).returncode != 0:
            sys.exit("the documents' C# examples could not be written out")
        program = os.path.join(top, "csharp")
        bare = os.path.join(top, "no-library")
        shutil.copytree(program, bare)
        name_only_here(bare)
        shutil.copyfile(library, os.path.join(program, "libWavDecoder.so.1"))

        files = os.path.join(top, "files")
        os.mkdir(files)
        named = os.path.join(files, "café 音.wav")
        shutil.copyfile(example, named)
        refused = os.path.join(files, "extensible.wav")
        extensible(refused)
        streamed = os.path.join(files, "streamed.wav")
        fixtures.restated(example, streamed, 0xFFFFFFFF, 0xFFFFFFFF)
        stated = os.path.join(files, "stated.wav")
        fixtures.restated(example, stated, 0x70000000, 0x70000024)
        long = os.path.join(files, "long.wav")
        fixtures.long_wav(long)
        paths = [os.path.abspath(example), named, refused, streamed, stated, long]

        # The documents' build command, with the mcs found at configure time;
        # no LD_LIBRARY_PATH, so that Mono finds the library as a host's would.
        environment = {key: value for key, value in os.environ.items() if key != "LD_LIBRARY_PATH"}
        environment["PATH"] = os.path.dirname(mcs) + os.pathsep + environment.get("PATH", "")
        if run(["sh", "build.sh"], cwd=program, env=environment).returncode != 0:
            sys.exit("the C# example does not compile")
        shutil.copyfile(os.path.join(program, "WavInfoSharp.exe"), os.path.join(bare, "WavInfoSharp.exe"))
        sharp = run([mono, "WavInfoSharp.exe"] + paths, cwd=program, env=environment,
                    preexec_fn=limit_address_space)
        missing = run([mono, "WavInfoSharp.exe", paths[0]], cwd=bare, env=environment)
        # The long file's samples are not read: its properties are the point.
        oracle = run([wavinfo, "--json", "--library", library] + paths[:-1])
        oracle_long = run([wavinfo, "--json", "--no-samples", "--library", library, long])
    finally:
        shutil.rmtree(top)

    lines = sharp.stdout.splitlines()
    reports = [json.loads(line) for line in (oracle.stdout + oracle_long.stdout).splitlines()]
    failures = []
    if sharp.returncode != 1 or len(lines) != len(paths):
        failures.append(f"the C# program should print {len(paths)} lines and exit 1 (files not read whole)")
    if len(reports) != len(paths):
        failures.append(f"wavinfo should print {len(paths)} JSON lines")
    for path, line, report in zip(paths, lines, reports):
        got = fields(line)
        want = {key: report[key] for key in ["accepted", "opened"] + PROPERTIES if key in report}
        if report.get("frames") == 536870911:  # held: the program reads no samples
            want = {key: value for key, value in want.items() if key not in ("bytes", "crc32")}
        if got != want:
            failures.append(f"{path}: the C# program reads {got}, wavinfo {want}")
    verdicts = [(report["accepted"], report["opened"]) for report in reports]
    if verdicts != [(True, True), (True, True), (False, False), (True, True), (True, True), (True, True)]:
        failures.append(f"the fixtures are not what they should be: {verdicts}")
    elif ([reports[i]["frames"] for i in (3, 5)] != [536870911] * 2 or reports[3]["bytes"] != reports[0]["bytes"]
          or reports[4]["bytes"] != reports[0]["bytes"]):
        failures.append("the streamed and long files should state 536870911 frames, the restated one hold the example")
    said = {path: [line for line in sharp.stderr.splitlines() if path in line] for path in paths}
    for path, words in [(refused, "not a PCM WAVE file"), (streamed, "2 GiB"), (stated, "holds 132300 of"),
                        (long, "2 GiB")]:
        if not any(words in line for line in said[path]):
            failures.append(f"the C# program should say of {path}: {words}")
    for path in paths[:2]:
        if said[path]:
            failures.append(f"the C# program should read {path} whole, but said {said[path]}")
    if (missing.returncode != 2 or "cannot load the WavDecoder library" not in missing.stderr
            or "Unhandled" in missing.stderr or "  at " in missing.stderr):
        failures.append("with no library the C# program should say so in words, with no stack trace, and exit 2")
    if failures:
        sys.exit("\n".join(failures))


main()
