# SPDX-License-Identifier: MIT
"""The documents' rewrite commands (README.md's wavinfo one, docs/writers.md's sox one), as printed,
on the files they are there for.

sox writes two kinds of files that the module refuses: IEEE float (format
tag 3) and WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE, which sox writes for more
than 16 bits or more than two channels). For each, this writes such a file
with sox (as float.wav for its sox command, rewrite-as-pcm.sh, and,
for the extensible ones, whose samples are integers, as extensible.wav for
its wavinfo command, rewrite-with-wavinfo.sh), checks that the module
refuses it, runs the command in that folder, and checks that the module
opens the pcm.wav it writes, with the rate, channels and frames of the
original. What wavinfo writes is also read by Python's wave module, with
its header held to what a canonical file of the original's samples states
(canonical.py).

    python3 check-rewrite.py EXTRACT LIBRARY WAVINFO SOX DOCUMENT...
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

from canonical import canonical_faults, samples_of
from timeouts import bound

extract, library, wavinfo, sox = sys.argv[1:5]
DOCUMENTS = sys.argv[5:]  # README.md and docs/*.md, where the commands are
# seconds: a hung sox fails the test instead of stalling it (each run here takes
# well under a second natively)
WATCHDOG = bound(10)
# sox's arguments for each kind of file the module refuses, what it then
# holds, and the commands that rewrite it, with the name each reads.
SOX_COMMAND = ("rewrite-as-pcm.sh", "float.wav")
WAVINFO_COMMAND = ("rewrite-with-wavinfo.sh", "extensible.wav")
KINDS = [
    ("float, 32-bit stereo", ["-e", "floating-point", "-b", "32", "-c", "2", "-r", "44100"], 2, 44100, [SOX_COMMAND]),
    ("extensible, 24-bit 6 channels", ["-b", "24", "-c", "6", "-r", "48000"], 6, 48000, [SOX_COMMAND, WAVINFO_COMMAND]),
    ("extensible, 16-bit 4 channels", ["-b", "16", "-c", "4", "-r", "22050"], 4, 22050, [SOX_COMMAND, WAVINFO_COMMAND]),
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
    scripts = [SOX_COMMAND[0], WAVINFO_COMMAND[0]]
    if run([sys.executable, extract, "write", top] + DOCUMENTS + ["--"] + scripts).returncode != 0:
        sys.exit("the documents' rewrite commands could not be written out")
    folders = [os.path.dirname(os.path.abspath(wavinfo)), os.path.dirname(sox), os.environ.get("PATH", "")]
    environment = dict(os.environ, PATH=os.pathsep.join(folders))
    for kind, options, channels, rate, commands in KINDS:
        for script, name in commands:
            original, rewritten = os.path.join(top, name), os.path.join(top, "pcm.wav")
            for path in (original, rewritten):
                if os.path.exists(path):
                    os.remove(path)
            if run([sox, "-n"] + options + [original, "synth", str(SECONDS), "sine", "440"]).returncode != 0:
                sys.exit(f"sox cannot write the {kind} file")
            if wav.ZOLNDecoder_TestFile(original):
                failures.append(f"{kind}: the module accepts sox's file, which this check needs refused")
                continue
            if run(["sh", "-e", script], cwd=top, env=environment).returncode != 0:
                failures.append(f"{kind}: the documents' {script} fails")
                continue
            if not wav.ZOLNDecoder_OpenFile(rewritten):
                failures.append(f"{kind}: the module does not open what the documents' {script} writes")
                continue
            got = (wav.ZOLNDecoder_GetChannel(), wav.ZOLNDecoder_GetFrequency(), wav.ZOLNDecoder_GetSampleLength())
            wav.ZOLNDecoder_CloseFile()
            want = (channels, rate, int(rate * SECONDS))
            print(f"{kind}: rewritten by {script}, opens with (channels, rate, frames) {got}")
            if got != want:
                failures.append(f"{kind}: what {script} writes opens with {got}, wanted {want}")
            if script == WAVINFO_COMMAND[0]:
                faults, samples = canonical_faults(rewritten, got[2])
                failures += faults
                if samples != samples_of(original):
                    failures.append(f"{kind}: the wave module reads other samples in what {script} writes")
finally:
    shutil.rmtree(top)
if failures:
    sys.exit("\n".join(failures))
