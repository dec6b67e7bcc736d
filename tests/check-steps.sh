#!/bin/sh
# SPDX-License-Identifier: MIT
# The test command's runner (scripts/steps.sh) on steps of its own making,
# which meet through files in a folder under TMPDIR: steps run side by
# side and no more at once than it is told; a stage starts when the one
# before it has ended; a failure prints the step's log whole, starts no
# other step, lets the running ones finish and fails the run with its
# verdict; a step that is a function calling exit fails as a step; an
# interrupted run ends every process its steps started; and
# the number of steps at once follows the cores, the disk and the memory.
#   sh check-steps.sh STEPS_SH
set -eu
steps_sh=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wavdecoder-steps-XXXXXX")
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# await FILE PATTERN: FILE holds a line matching PATTERN, within a minute
# (the other step starts at once; the bound only keeps a broken runner
# from hanging the test).
cat > "$work/await.sh" <<'EOF'
tries=0
until grep -q -- "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -le 600 ] || { echo "await: no \"$2\" in $1" >&2; exit 1; }
    sleep 0.1
done
EOF

# run NAME JOBS: the runner script $work/NAME.sh, its output in
# $work/NAME.out, its exit status in $status (124 for a runner that waits
# for ever: the bound is 2 minutes).
run() {
    status=0
    (cd "$work" && TEST_ALL_JOBS=$2 timeout 120 sh "$work/$1.sh" > "$work/$1.out" 2>&1) || status=$?
}
script() {  # NAME, the steps on standard input
    { echo "set -eu"; echo ". '$steps_sh'"; echo "steps_start '$work/$1-logs'"; cat; } > "$work/$1.sh"
}

# Side by side: a ends only once b has started, and the stage after them
# starts once both have ended.
script together <<'EOF'
step a sh -c 'sh await.sh b.started yes && echo a > a.done'
step b sh -c 'echo yes > b.started && echo b > b.done'
steps_wait
step c sh -c 'test -f a.done && test -f b.done'
steps_passed
EOF
run together 2
verdict=$(tail -n 1 "$work/together.out")
[ "$status" = 0 ] || fail "two steps at once: exit $status"
echo "$verdict" | grep -Eqx 'test-all: passed \(a [0-9]+ s, b [0-9]+ s, c [0-9]+ s\) in [0-9]+ s, [0-9]+ s of CPU' ||
    fail "two steps at once: the verdict is \"$verdict\""

# One at a time: b starts only after a has ended.
script alone <<'EOF'
step a sh -c 'echo a'
step b sh -c 'echo b'
steps_passed
EOF
run alone 1
order=$(grep '^== ' "$work/alone.out" | sed 's/ passed .*/ passed/' | tr '\n' '|')
[ "$status" = 0 ] && [ "$order" = "== a|== a passed|== b|== b passed|" ] ||
    fail "one step at a time: exit $status, the steps ran as $order"

# A failure: f's log whole, g (running) finishes, i (waiting for a slot)
# and the next stage's h never start, and the verdict names f.
script failing <<'EOF'
step f sh -c 'echo line one; echo line two >&2; exit 3'
step g sh -c 'sh await.sh failing.out "== f FAILED" && echo g > g.done'
step i sh -c 'echo i > i.done'
steps_wait
step h sh -c 'echo h > h.done'
steps_passed
EOF
run failing 2
[ "$status" = 1 ] || fail "a failing step: exit $status"
sed -n '/^== f FAILED (exit 3)/,/^== end of f.s log/p' "$work/failing.out" | tr '\n' '|' |
    grep -q '|line one|line two|' || fail "a failing step: its log is not printed whole"
[ -f "$work/g.done" ] || fail "a failing step: the step running beside it did not finish"
[ ! -f "$work/i.done" ] && [ ! -f "$work/h.done" ] || fail "a failing step: a step started after it"
verdict=$(tail -n 1 "$work/failing.out")
echo "$verdict" | grep -Eqx 'test-all: FAILED at f \(exit 3\) after g [0-9]+ s' ||
    fail "a failing step: the verdict is \"$verdict\""

# A step that is a function calling exit fails as a step, where a runner
# that waited for its report would wait for ever.
script quitting <<'EOF'
quits() { exit 4; }
step q quits
steps_passed
EOF
run quitting 1
verdict=$(tail -n 1 "$work/quitting.out")
[ "$status" = 1 ] && [ "$verdict" = "test-all: FAILED at q (exit 4)" ] ||
    fail "a step that exits: exit $status, the verdict \"$verdict\""

# Interrupted: the process a step's shell started ends with the run.
script interrupted <<'EOF'
step s sh -c 'sh -c "sleep 300 & echo \$! > sleeper; wait"'
steps_passed
EOF
(cd "$work" && TEST_ALL_JOBS=1 exec sh "$work/interrupted.sh" > "$work/interrupted.out" 2>&1) &
runner=$!
sh "$work/await.sh" "$work/sleeper" '[0-9]' || fail "interrupted: the step did not start"
sleeper=$(cat "$work/sleeper" 2>/dev/null || echo "")
kill -TERM $runner 2>/dev/null || fail "interrupted: the run had ended before the signal"
status=0
wait $runner || status=$?
[ "$status" = 130 ] || fail "interrupted: exit $status"
# Ended: gone, or a zombie that its new parent has yet to reap (within a
# minute, as await's bound).
tries=0
while [ -n "$sleeper" ] && ps -o stat= -p "$sleeper" | grep -q '^[^Z]'; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
        fail "interrupted: the step's process $sleeper goes on"
        kill "$sleeper"
        break
    fi
    sleep 0.1
done
verdict=$(tail -n 1 "$work/interrupted.out")
[ "$verdict" = "test-all: FAILED at s (interrupted)" ] || fail "interrupted: the verdict is \"$verdict\""

# A number of steps at once that is none, or no number, is refused.
for jobs in 0 two; do
    run alone "$jobs"
    [ "$status" = 2 ] && grep -q "TEST_ALL_JOBS is $jobs, not a number" "$work/alone.out" ||
        fail "TEST_ALL_JOBS=$jobs: exit $status"
done

# Steps at once: one per two cores and one more, one per 3 GB of free disk
# and per 2 GiB of memory (sizes in KiB), never none.
. "$steps_sh"
for case in "15 80000000 23000000 8" "2 80000000 23000000 2" "1 80000000 23000000 1" \
            "16 7000000 23000000 2" "16 80000000 5000000 2" "16 1000 1000 1"; do
    set -- $case
    [ "$(steps_slots $1 $2 $3)" = "$4" ] || fail "steps_slots $1 $2 $3 is $(steps_slots $1 $2 $3), not $4"
done

if [ $failures -ne 0 ]; then
    for out in "$work"/*.out; do
        echo "== $out:"
        cat "$out"
    done
    echo "(kept: $work)"
    exit 1
fi
rm -rf "$work"
echo "the runner: side by side, one at a time, failing, exiting, interrupted and its slots as it says"
