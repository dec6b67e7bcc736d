# SPDX-License-Identifier: MIT
# The test command's runner, sourced by scripts/test-all.sh: steps side by
# side, as many at once as the machine takes, each with a log of its own.
#   steps_start LOG_DIR       before any step: LOG_DIR (emptied) gets each
#                             step's log, NAME.log
#   step NAME COMMAND...      COMMAND started as the step NAME once a slot is
#                             free; its output (stdout and stderr) in
#                             LOG_DIR/NAME.log, its standard input /dev/null
#   steps_wait                every step started so far ended; where one
#                             failed, the verdict and exit 1
#   steps_passed              the verdict of a run that passed
# A step that fails has its log printed whole at once; no step starts after
# it, the steps already running finish (their logs are kept and printed
# whole when they fail too), then steps_wait gives the verdict:
#   test-all: FAILED at NAME (exit N) after STEP N s, ...
# or, at the end, test-all: passed (STEP N s, ...) in N s, N s of CPU.
# The steps' times are in the order they were started, so the same steps
# give the same line whichever ends first. TEST_ALL_JOBS sets the number of
# steps at once (1: one after another).

# steps_slots CORES DISK_KB MEMORY_KB: how many steps at once. Each build's
# compiles and tests take 4 jobs, so a step is given two cores, and one step
# more fills what the others leave idle in their one-threaded parts (the
# configures, the scripts): on 2 cores two steps at once took a fifth less
# time than one at a time (16 minutes against 20, when measured). A Windows stage makes two Wine prefixes of about 1.3 GB
# each under TMPDIR, so each step is given 3 GB of its free disk; and 2 GiB
# of the memory available.
steps_slots() {
    slots=$(($1 / 2 + 1))
    [ $(($2 / 3145728)) -ge "$slots" ] || slots=$(($2 / 3145728))
    [ $(($3 / 2097152)) -ge "$slots" ] || slots=$(($3 / 2097152))
    [ "$slots" -ge 1 ] || slots=1
    echo "$slots"
}

# steps_cpu FILE: cpu, the CPU time of this shell and its children in whole
# seconds, from its `times` (lines of "XmY.YYs" fields) written to FILE;
# not in a command substitution, whose shell is another process, whose
# children these are not.
steps_cpu() {
    times > "$1"
    cpu=$(awk '{ for (i = 1; i <= NF; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } } END { printf "%d\n", s + 0.5 }' "$1")
}

steps_start() {
    steps_logs=$1
    rm -rf "$steps_logs"
    mkdir -p "$steps_logs"
    steps_began=$(date +%s)
    steps_jobs=${TEST_ALL_JOBS:-}
    if [ -z "$steps_jobs" ]; then
        steps_jobs=$(steps_slots "$(nproc)" "$(df -Pk "${TMPDIR:-/tmp}" | awk 'NR == 2 { print $4 }')" \
                     "$(awk '$1 == "MemAvailable:" { print $2 }' /proc/meminfo)")
    fi
    case $steps_jobs in
    *[!0-9]* | 0*)
        echo "test-all: TEST_ALL_JOBS is $steps_jobs, not a number of steps at once (1 or more)" >&2
        exit 2
        ;;
    esac
    echo "test-all: $steps_jobs steps at once (TEST_ALL_JOBS to choose), each one's output in $steps_logs/STEP.log"
    steps_names=""    # every step started, in order
    steps_running=""  # NAME=PID of each step not yet ended
    steps_failed=""   # NAME (exit N) of each step that failed
    # Each step writes its name on this pipe when it ends: the runner sleeps
    # in read until one does. Read and write both open here, so that the
    # pipe never ends while no step holds it.
    mkfifo "$steps_logs/.ended"
    exec 3<>"$steps_logs/.ended"
    rm -f "$steps_logs/.ended"
    trap steps_interrupted HUP INT TERM
}

step() {  # NAME COMMAND...
    name=$1
    shift
    while [ -z "$steps_failed" ] && [ "$(echo $steps_running | wc -w)" -ge "$steps_jobs" ]; do
        steps_ended
    done
    [ -z "$steps_failed" ] || return 0
    echo "== $name"
    steps_names="$steps_names $name"
    (
        start=$(date +%s)
        status=0
        # In a shell of its own, so that a function that calls exit ends
        # the step, not the step's report.
        ("$@") < /dev/null > "$steps_logs/$name.log" 2>&1 3>&- || status=$?
        steps_cpu "$steps_logs/$name.times"
        echo "$status $(($(date +%s) - start)) $cpu" > "$steps_logs/$name.result"
        echo "$name" >&3
    ) &
    steps_running="$steps_running $name=$!"
}

# steps_ended: one running step ended; its result said, its log printed
# whole when it failed.
steps_ended() {
    read -r ended <&3
    left=""
    for running in $steps_running; do
        [ "${running%=*}" = "$ended" ] || left="$left $running"
    done
    steps_running=$left
    read -r status seconds cpu < "$steps_logs/$ended.result"
    if [ "$status" = 0 ]; then
        echo "== $ended passed in $seconds s ($cpu s of CPU)"
    else
        echo "== $ended FAILED (exit $status) in $seconds s; its log, $steps_logs/$ended.log:"
        cat "$steps_logs/$ended.log"
        echo "== end of $ended's log"
        steps_failed="$steps_failed and $ended (exit $status)"
    fi
}

# steps_times: "STEP N s, ..." for the steps that passed.
steps_times() {
    list=""
    for name in $steps_names; do
        if [ -f "$steps_logs/$name.result" ]; then
            read -r status seconds cpu < "$steps_logs/$name.result"
            [ "$status" != 0 ] || list="$list, $name $seconds s"
        fi
    done
    echo "${list#, }"
}

# steps_after: " after STEP N s, ..." when a step passed.
steps_after() {
    passed=$(steps_times)
    [ -z "$passed" ] || echo " after $passed"
}

steps_wait() {
    while [ -n "$steps_running" ]; do
        steps_ended
    done
    wait
    if [ -n "$steps_failed" ]; then
        echo "test-all: FAILED at ${steps_failed# and }$(steps_after)"
        exit 1
    fi
}

steps_passed() {
    steps_wait
    steps_cpu "$steps_logs/.times"
    echo "test-all: passed ($(steps_times)) in $(($(date +%s) - steps_began)) s, $cpu s of CPU"
}

# steps_tree PID: PID and every process under it.
steps_tree() {
    for child in $(ps -o pid= --ppid "$1"); do
        steps_tree "$child"
    done
    echo "$1"
}

# Interrupted (Ctrl-C, or the CI's end): the running steps are ended, with
# every process they started, so that none goes on without the run.
steps_interrupted() {
    trap - HUP INT TERM
    names=""
    pids=""
    for running in $steps_running; do
        names="$names and ${running%=*}"
        pids="$pids $(steps_tree "${running#*=}")"
    done
    [ -z "$pids" ] || kill -TERM $pids 2>/dev/null || true
    wait
    echo "test-all: FAILED at ${names# and } (interrupted)$(steps_after)"
    exit 130
}
