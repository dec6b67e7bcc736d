# SPDX-License-Identifier: MIT
"""wavinfo's fix line, run as printed, on files that sox writes and the
module refuses: extensible integer PCM, float, the encodings sox decodes
(A-law, mu-law, IMA and MS ADPCM, GSM 6.10) and other kinds of sound file
(AIFF, FLAC, Ogg Vorbis, big-endian RIFF).

For each kind of file below, this writes it with sox, checks that wavinfo
refuses it and prints a fix line of the expected command, runs that line
through the shell in the file's folder (wavinfo and sox on PATH), and opens
what it wrote through the module: it must open with the rate, bits and
channels expected. Where the fix is wavinfo --rewrite, the module's Decode
must also deliver the original's sample bytes exactly, as this script's own
reading of the original (RIFF's rules: a pad byte after an odd body) finds
them.

    python3 check-fix.py WAVINFO LIBRARY SOX
"""
import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile

wavinfo, library, sox = (os.path.abspath(argument) for argument in sys.argv[1:4])
WATCHDOG = 120  # seconds: a hung program fails the test instead of stalling it
# The file's name, sox's arguments for it, the fix's program, and the rate,
# bits and channels the fixed file must open with.
KINDS = [
    ("extensible-24.wav", ["-b", "24", "-c", "2", "-r", "48000"], "wavinfo", (48000, 24, 2)),
    ("extensible-6ch.wav", ["-b", "16", "-c", "6", "-r", "44100"], "wavinfo", (44100, 16, 6)),
    ("extensible-32.wav", ["-e", "signed-integer", "-b", "32", "-c", "1", "-r", "96000"], "wavinfo", (96000, 32, 1)),
    ("float-32.wav", ["-e", "floating-point", "-b", "32", "-c", "2", "-r", "44100"], "sox", (44100, 24, 2)),
    ("float-64.wav", ["-e", "floating-point", "-b", "64", "-c", "1", "-r", "22050"], "sox", (22050, 32, 1)),
    ("a-law.wav", ["-e", "a-law", "-c", "1", "-r", "8000"], "sox", (8000, 16, 1)),
    ("ima-adpcm.wav", ["-e", "ima-adpcm", "-c", "1", "-r", "8000"], "sox", (8000, 16, 1)),
    ("ms-adpcm.wav", ["-e", "ms-adpcm", "-c", "2", "-r", "11025"], "sox", (11025, 16, 2)),
    ("u-law.wav", ["-e", "u-law", "-c", "1", "-r", "8000"], "sox", (8000, 16, 1)),
    ("gsm.wav", ["-e", "gsm-full-rate", "-c", "1", "-r", "8000"], "sox", (8000, 16, 1)),
    ("tone.aiff", ["-b", "16", "-c", "2", "-r", "44100"], "sox", (44100, 16, 2)),
    ("tone.flac", ["-b", "24", "-c", "2", "-r", "48000"], "sox", (48000, 24, 2)),
    ("tone.ogg", ["-c", "2", "-r", "44100"], "sox", (44100, 16, 2)),
    ("big-endian.wav", ["-B", "-b", "16", "-c", "2", "-r", "44100"], "sox", (44100, 16, 2)),
]
SECONDS = 0.25

module = ctypes.CDLL(library)
for name, result, args in [("OpenFile", ctypes.c_bool, [ctypes.c_wchar_p]), ("GetFrequency", ctypes.c_int32, []),
                           ("GetBit", ctypes.c_uint16, []), ("GetChannel", ctypes.c_uint8, []),
                           ("Decode", ctypes.c_int32, [ctypes.c_void_p, ctypes.c_int32]),
                           ("CloseFile", ctypes.c_int32, [])]:
    function = getattr(module, "ZOLNDecoder_" + name)
    function.restype, function.argtypes = result, args


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=WATCHDOG, **options)
    print("$", command if isinstance(command, str) else " ".join(command), f"(exit {done.returncode})")
    print(done.stdout + done.stderr, end="")
    return done


def samples_of(path):
    """The body of the first "data" chunk, by RIFF's rules."""
    with open(path, "rb") as file:
        data = file.read()
    position = 12
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        if chunk == b"data":
            return data[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    return None


failures = []
top = tempfile.mkdtemp(prefix="wavdecoder-fix-")
try:
    environment = dict(os.environ, PATH=os.pathsep.join(
        [os.path.dirname(wavinfo), os.path.dirname(sox), os.environ.get("PATH", "")]))
    for name, options, program, want in KINDS:
        original = os.path.join(top, name)
        fixed = os.path.join(top, os.path.splitext(name)[0] + "-pcm.wav")
        if run([sox, "-n"] + options + [original, "synth", str(SECONDS), "sine", "440", "vol", "0.5"]).returncode:
            sys.exit(f"sox cannot write {name}")
        report = run([wavinfo, name], cwd=top, env=environment)
        fixes = [line[len("  fix          "):] for line in report.stdout.splitlines() if line.startswith("  fix ")]
        if report.returncode != 1 or len(fixes) != 1 or not fixes[0].startswith(program + " "):
            failures.append(f"{name}: wavinfo exits {report.returncode} with fix lines {fixes}, wanted one of {program}")
            continue
        if run(fixes[0], shell=True, cwd=top, env=environment).returncode != 0:
            failures.append(f"{name}: the fix line fails: {fixes[0]}")
            continue
        if not module.ZOLNDecoder_OpenFile(fixed):
            failures.append(f"{name}: the module does not open what the fix line wrote")
            continue
        got = (module.ZOLNDecoder_GetFrequency(), module.ZOLNDecoder_GetBit(), module.ZOLNDecoder_GetChannel())
        delivered = b""
        if program == "wavinfo":
            capacity = os.path.getsize(fixed)
            buffer = ctypes.create_string_buffer(capacity)
            count = module.ZOLNDecoder_Decode(buffer, capacity)
            delivered = buffer.raw[:max(count, 0)]
        module.ZOLNDecoder_CloseFile()
        print(f"{name}: fixed by {program}, opens with (rate, bits, channels) {got}")
        if got != want:
            failures.append(f"{name}: the fixed file opens with {got}, wanted {want}")
        if program == "wavinfo" and delivered != samples_of(original):
            failures.append(f"{name}: Decode of the rewritten file differs from the original's sample bytes")
finally:
    shutil.rmtree(top)
if failures:
    sys.exit("\n".join(failures))
