/* SPDX-License-Identifier: MIT */
#include "WavRawCommand.h"

#include <errno.h>
#include <string.h>

#include "WavOriginal.h"
#include "WavPrint.h"
#include "WavWrite.h"

/* OUT not written, for the reason in the system's words: exit status 2. */
static int CannotBeWritten(const ArgChar* out, int error) {
    ErrorAbout(out, "cannot be written: %s", strerror(error));
    return 2;
}

int Raw(const Decoder* decoder, const ArgChar* out, const ArgChar* in, const Options* options) {
    if (IsOriginal(decoder, out, in, EVERY_SOUND_FILE)) {
        ErrorAbout(out,
                   "not written: it is a sound file, and --raw never puts raw samples in its place, --force or "
                   "not: " OTHER_WAY_ROUND("--raw"));
        return 2;
    }
    if (CheckOutput("--raw", out, &in, 1, options->force) != OUTPUT_FREE) {
        return 2;
    }
    static Output output;
    errno = 0;
    if (OutputOpen(&output, out) == NULL) {
        return CannotBeWritten(out, errno != 0 ? errno : EIO);
    }
    RawSamples raw = {output.file, 0, 0};
    Options writing = *options;
    writing.raw = &raw;
    const Outcome outcome = ReportFile(decoder, in, &writing);
    if (!raw.written) {
        OutputDiscard(&output);
        if (raw.error != 0) {
            return CannotBeWritten(out, raw.error);
        }
        /* FILE refused, or no room for its samples: the report says which. */
        ErrorAbout(out, "not written: no samples were read");
        return 1;
    }
    int error = OutputClose(&output);
    if (error == 0) {
        error = OutputCommit(&output);
    }
    if (error != 0) {
        return CannotBeWritten(out, error);
    }
    return outcome == WHOLE ? 0 : 1;
}
