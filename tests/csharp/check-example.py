"""The README's C# host, as printed, against the library built here.

Writes the README's csharp/ examples to a temporary folder outside the
checkout, compiles the program there with the README's own command, puts the
library beside it under its Runtime-only name (libWavDecoder.so.1, with no
libWavDecoder.so link: the name the README's dllmap resolves), and runs it
under Mono on four files:

- the example file, by its path in the checkout;
- a copy named "café 音.wav" (outside ASCII, and beyond Latin-1), which
  opens only if the path reaches the module as the UTF-32 that Linux's
  wchar_t is;
- a WAVE_FORMAT_EXTENSIBLE file, which the module refuses;
- a copy of the example whose RIFF and data sizes are 0xFFFFFFFF, as a
  writer on a pipe leaves them: 536,870,911 frames, whose buffer must be
  sized in 64 bits and capped by the file. Mono runs with its address space
  limited to 1 GiB, so that a 2 GiB buffer for the stated frames fails.

Each file's verdict, properties, byte count and CRC-32 must be wavinfo's
(--json, on the same library), and the verdicts must be the ones above.

    python3 check-example.py README SCRIPT LIBRARY WAVINFO EXAMPLE_WAV MCS MONO
"""
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

readme, extract, library, wavinfo, example, mcs, mono = sys.argv[1:]
SOURCES = ["csharp/WavInfoSharp.cs", "csharp/WavInfoSharp.exe.config", "csharp/build.sh"]
WATCHDOG = 300  # seconds: a hung compiler or runtime fails the test instead of stalling it
PROPERTIES = ["frequency", "bits", "channels", "frames", "bytes", "crc32"]
ADDRESS_SPACE = 1 << 30  # bytes: ample for Mono and the example's buffer, not for 2 GiB more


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


def streamed(path):
    """The example with the sizes a streaming writer leaves: 0xFFFFFFFF."""
    with open(example, "rb") as source:
        data = bytearray(source.read())
    data_size_at = data.index(b"data", 12) + 4
    data[4:8] = data[data_size_at:data_size_at + 4] = b"\xff\xff\xff\xff"
    with open(path, "wb") as out:
        out.write(data)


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
        if run([sys.executable, extract, readme, top] + SOURCES).returncode != 0:
            sys.exit("the README's C# examples could not be extracted")
        program = os.path.join(top, "csharp")
        shutil.copyfile(library, os.path.join(program, "libWavDecoder.so.1"))

        files = os.path.join(top, "files")
        os.mkdir(files)
        named = os.path.join(files, "café 音.wav")
        shutil.copyfile(example, named)
        refused = os.path.join(files, "extensible.wav")
        extensible(refused)
        pipe = os.path.join(files, "streamed.wav")
        streamed(pipe)
        paths = [os.path.abspath(example), named, refused, pipe]

        # The README's build command, with the mcs found at configure time;
        # no LD_LIBRARY_PATH, so that Mono finds the library as a host's would.
        environment = {key: value for key, value in os.environ.items() if key != "LD_LIBRARY_PATH"}
        environment["PATH"] = os.path.dirname(mcs) + os.pathsep + environment.get("PATH", "")
        if run(["sh", "build.sh"], cwd=program, env=environment).returncode != 0:
            sys.exit("the README's C# example does not compile")
        sharp = run([mono, "WavInfoSharp.exe"] + paths, cwd=program, env=environment,
                    preexec_fn=limit_address_space)
        oracle = run([wavinfo, "--json", "--library", library] + paths)
    finally:
        shutil.rmtree(top)

    lines = sharp.stdout.splitlines()
    reports = [json.loads(line) for line in oracle.stdout.splitlines()]
    failures = []
    if sharp.returncode != 1 or len(lines) != len(paths):
        failures.append(f"the C# program should print {len(paths)} lines and exit 1 (one file refused)")
    if len(reports) != len(paths):
        failures.append(f"wavinfo should print {len(paths)} JSON lines")
    for path, line, report in zip(paths, lines, reports):
        got = fields(line)
        want = {key: report[key] for key in ["accepted", "opened"] + PROPERTIES if key in report}
        if got != want:
            failures.append(f"{path}: the C# program reads {got}, wavinfo {want}")
    verdicts = [(report["accepted"], report["opened"]) for report in reports]
    if verdicts != [(True, True), (True, True), (False, False), (True, True)]:
        failures.append(f"the fixtures are not what they should be: {verdicts}")
    elif reports[3]["frames"] != 536870911 or reports[3]["bytes"] != reports[0]["bytes"]:
        failures.append("the streamed file should state 536870911 frames and hold the example's bytes")
    if failures:
        sys.exit("\n".join(failures))


main()
