# SPDX-License-Identifier: MIT
"""README's sox command, as printed, on the files it is there for.

sox writes two kinds of files that the module refuses: IEEE float (format
tag 3) and WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE, which sox writes for more
than 16 bits or more than two channels). For each, this writes such a file
as float.wav with sox, checks that the module refuses it, runs README's
command (rewrite-as-pcm.sh) in that folder, and checks that the module
opens the pcm.wav it writes, with the rate, channels and frames of the
original.

    python3 check-rewrite.py EXTRACT LIBRARY SOX DOCUMENT...
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

extract, library, sox = sys.argv[1:4]
DOCUMENTS = sys.argv[4:]  # README.md and docs/*.md, where the command is
WATCHDOG = 120  # seconds: a hung sox fails the test instead of stalling it
# sox's arguments for each kind of file the module refuses, and what it then holds.
KINDS = [
    ("float, 32-bit stereo", ["-e", "floating-point", "-b", "32", "-c", "2", "-r", "44100"], 2, 44100),
    ("extensible, 24-bit 6 channels", ["-b", "24", "-c", "6", "-r", "48000"], 6, 48000),
    ("extensible, 16-bit 4 channels", ["-b", "16", "-c", "4", "-r", "22050"], 4, 22050),
]
SECONDS = 0.25

wav = ctypes.CDLL(library)
for name, result, args in [("TestFile", ctypes.c_bool, [ctypes.c_wchar_p]),
                           ("OpenFile", ctypes.c_bool, [ctypes.c_wchar_p]),
                           ("GetFrequency", ctypes.c_int32, []), ("GetChannel", ctypes.c_uint8, []),
                           ("GetSampleLength", ctypes.c_int32, []), ("CloseFile", ctypes.c_int32, [])]:
    function = getattr(wav, "ZOLNDecoder_" + name)
    function.restype, function.argtypes = result, args


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=WATCHDOG, **options)
    print("$", " ".join(command), f"(exit {done.returncode})")
    print(done.stdout + done.stderr, end="")
    return done


failures = []
top = tempfile.mkdtemp(prefix="wavdecoder-rewrite-")
try:
    if run([sys.executable, extract, "write", top] + DOCUMENTS + ["--", "rewrite-as-pcm.sh"]).returncode != 0:
        sys.exit("README's sox command could not be written out")
    environment = dict(os.environ, PATH=os.path.dirname(sox) + os.pathsep + os.environ.get("PATH", ""))
    for kind, options, channels, rate in KINDS:
        original, rewritten = os.path.join(top, "float.wav"), os.path.join(top, "pcm.wav")
        for path in (original, rewritten):
            if os.path.exists(path):
                os.remove(path)
        if run([sox, "-n"] + options + [original, "synth", str(SECONDS), "sine", "440"]).returncode != 0:
            sys.exit(f"sox cannot write the {kind} file")
        if wav.ZOLNDecoder_TestFile(original):
            failures.append(f"{kind}: the module accepts sox's file, which this check needs refused")
            continue
        if run(["sh", "-e", "rewrite-as-pcm.sh"], cwd=top, env=environment).returncode != 0:
            failures.append(f"{kind}: README's sox command fails")
            continue
        if not wav.ZOLNDecoder_OpenFile(rewritten):
            failures.append(f"{kind}: the module does not open what README's sox command writes")
            continue
        got = (wav.ZOLNDecoder_GetChannel(), wav.ZOLNDecoder_GetFrequency(), wav.ZOLNDecoder_GetSampleLength())
        wav.ZOLNDecoder_CloseFile()
        want = (channels, rate, int(rate * SECONDS))
        print(f"{kind}: rewritten, opens with (channels, rate, frames) {got}")
        if got != want:
            failures.append(f"{kind}: the rewritten file opens with {got}, wanted {want}")
finally:
    shutil.rmtree(top)
if failures:
    sys.exit("\n".join(failures))
