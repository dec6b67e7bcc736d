# SPDX-License-Identifier: MIT
"""The watchdog ends the wavinfo its case waits for: the case
Watchdog.EndsTheWavinfoItWaitsFor runs wavinfo with --library naming a FIFO
that nobody writes, whose load blocks; the watchdog must name the case as a
hang, and afterwards no reader may be left on the FIFO (a wavinfo left
behind would be one).

    python3 check-watchdog-ends.py FOLDER COMMAND...

FOLDER is the test's own, made afresh and removed; COMMAND runs WatchdogCheck
(through the emulator of a cross build).
"""
import errno
import os
import shutil
import subprocess
import select
import sys

from timeouts import bound

folder, command = sys.argv[1], sys.argv[2:]
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
fifo = os.path.join(folder, "never")
os.mkfifo(fifo)
environment = dict(os.environ, WAVDECODER_HANGING_LIBRARY=fifo)
# Its output into a file: a wavinfo left behind, holding a pipe, would keep
# the run from ending.
with open(os.path.join(folder, "output"), "w+") as output:
    status = subprocess.run(command + ["--gtest_filter=Watchdog.EndsTheWavinfoItWaitsFor"], env=environment,
                            stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                            timeout=bound(30)).returncode
    output.seek(0)
    printed = output.read()
if status == 0 or "watchdog: Watchdog.EndsTheWavinfoItWaitsFor hangs: " not in printed:
    sys.exit(f"FAILED: the case exited {status} without the watchdog's message:\n{printed}")
# SIGKILL has been sent to wavinfo's group before the program ended. A
# reader still on the FIFO is one that SIGKILL has yet to end, or a wavinfo
# left behind: held open here without a byte written, the FIFO lets that
# one's open complete and its read wait, while its write end reports an
# error as soon as no reader is left.
left = False
try:
    writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
except OSError as error:
    if error.errno != errno.ENXIO:
        raise
else:
    poller = select.poll()
    poller.register(writer, select.POLLERR)
    left = not poller.poll(bound(5) * 1000)
    os.close(writer)  # a wavinfo left behind reads the end of its library, and ends
shutil.rmtree(folder)
if left:
    sys.exit("FAILED: the wavinfo that the case waited for still reads the FIFO after the watchdog ended the case")
print("the watchdog named the case and ended the wavinfo it waited for")
