#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the common WAVE writers at their usual settings on one short sound,
# asks wavinfo about every file they write, and writes docs/writers.md's table of
# writers (between its "writers" markers) from those real runs: whether the
# output opens, and if not wavinfo's reason and the command that writes a
# form the module reads. Installs what is missing (apt-get, as root or
# through sudo): the group "writers" of scripts/packages.txt, the writers
# and what builds wavinfo.
#   sh scripts/writers.sh
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-packages.sh --group writers
cmake --workflow --preset wavinfo >/dev/null
wavinfo=build/wavinfo/host/wavinfo

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out"
# The source sound: one second of a 440 Hz tone, 16-bit stereo at 44.1 kHz,
# and the same as FLAC, Ogg Vorbis and MP3 for the decoders.
sox -q -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440
sox -q -n -r 44100 -c 2 -b 24 tone24.flac synth 1 sine 440
flac -s -f tone.wav -o tone.flac
oggenc -Q tone.wav -o tone.ogg
lame --quiet tone.wav tone.mp3

# One line per writer: "label|command", the command writing $f.
cat >writers.txt <<'EOF'
sox, 16-bit|sox -q tone.wav $f
sox, 24-bit|sox -q tone.wav -b 24 $f
sox, 24-bit with -t wavpcm|sox -q tone.wav -b 24 -t wavpcm $f
sox, 6 channels|sox -q tone.wav -c 6 $f
sndfile-convert, 16-bit|sndfile-convert -pcm16 tone.wav $f
sndfile-convert, 24-bit|sndfile-convert -pcm24 tone.wav $f
sndfile-convert, float|sndfile-convert -float32 tone.wav $f
ffmpeg to a file|ffmpeg -loglevel error -i tone.wav $f
ffmpeg to a file, 24-bit|ffmpeg -loglevel error -i tone.wav -c:a pcm_s24le $f
ffmpeg to a pipe|ffmpeg -loglevel error -i tone.wav -f wav - >$f
flac -d, 16-bit|flac -s -d tone.flac -o $f
flac -d, 24-bit|flac -s -d tone24.flac -o $f
oggdec|oggdec -Q tone.ogg -o $f
lame --decode|lame --quiet --decode tone.mp3 $f
mpg123 -w|mpg123 -q -w $f tone.mp3
espeak-ng -w|espeak-ng -w $f "hello"
espeak-ng --stdout to a pipe|espeak-ng --stdout "hello" | cat >$f
GStreamer wavenc, from a decoder|gst-launch-1.0 -q filesrc location=tone.ogg ! decodebin ! audioconvert ! wavenc ! filesink location=$f
GStreamer wavenc, S16LE|gst-launch-1.0 -q filesrc location=tone.ogg ! decodebin ! audioconvert ! audio/x-raw,format=S16LE ! wavenc ! filesink location=$f
EOF

n=0
: >results.jsonl
while IFS='|' read -r label command; do
    n=$((n + 1))
    f=out$n.wav
    if sh -c "f=$f; $command" </dev/null >/dev/null 2>&1 && [ -s "$f" ]; then
        json=$("$OLDPWD/$wavinfo" --json "$f" </dev/null || true)
    else
        json='{"failed": true}'
    fi
    python3 -c 'import json, sys; print(json.dumps({"label": sys.argv[1], "command": sys.argv[2], "result": json.loads(sys.argv[3])}))' \
        "$label" "$command" "$json" >>results.jsonl
done <writers.txt

versions=$(for package in sox sndfile-programs ffmpeg flac vorbis-tools lame mpg123 espeak-ng gstreamer1.0-tools; do
    printf '%s %s; ' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
done)
cd "$OLDPWD"
python3 - "$out/results.jsonl" "$versions" <<'PYTHON'
import json, re, sys

rows = [json.loads(line) for line in open(sys.argv[1])]
# Where a writer's usual output is refused, the command that writes a form
# the module reads, when there is one: for integer samples wavinfo's own
# rewrite, which keeps every sample byte, then the writer's own option.
rewrite = "`wavinfo --rewrite OUT.wav IN.wav`"
remedies = {
    "sox, 24-bit": f"{rewrite}, or `sox IN -b 24 -t wavpcm OUT.wav`",
    "sox, 6 channels": f"{rewrite}, or `sox IN -c 6 -t wavpcm OUT.wav`",
    "ffmpeg to a file, 24-bit": f"{rewrite} (none in ffmpeg)",
    "flac -d, 24-bit": f"{rewrite}, or `sox IN.flac -t wavpcm OUT.wav` (none in flac)",
    "sndfile-convert, float": "`sndfile-convert -pcm16 IN OUT.wav` (or `-pcm24`)",
    "GStreamer wavenc, from a decoder": "`... ! audioconvert ! audio/x-raw,format=S16LE ! wavenc ! ...`",
}
lines = [
    "<!-- writers: written by scripts/writers.sh; do not edit by hand -->",
    "Written from real runs on a one-second 16-bit stereo tone, with Debian's",
    f"{sys.argv[2].strip('; ')}.",
    "",
    "| Writer | Command | Opens | wavinfo's reason or warning | Accepted form |",
    "|---|---|---|---|---|",
]
for row in rows:
    result = row["result"]
    if result.get("failed"):
        opens, words = "the writer failed", ""
    elif result["opened"]:
        opens, words = "yes", result.get("warning", "")
    else:
        opens, words = "no", result["reason"]
    remedy = remedies.get(row["label"], "") if opens != "yes" else ""
    command = row["command"].replace("$f", "OUT.wav").replace("|", "\\|")
    lines.append(f"| {row['label']} | `{command}` | {opens} | {words.replace('|', '/')} | {remedy} |")
lines.append("<!-- /writers -->")

page = open("docs/writers.md").read()
table = "\n".join(lines)
page, count = re.subn(r"<!-- writers:.*?<!-- /writers -->", lambda _: table, page, flags=re.S)
if count != 1:
    sys.exit("docs/writers.md has no writers markers")
open("docs/writers.md", "w").write(page)
print(table)
PYTHON
