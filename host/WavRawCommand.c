/* SPDX-License-Identifier: MIT */
#include "WavRawCommand.h"

#include "WavOriginal.h"
#include "WavPrint.h"
#include "WavWrite.h"

/* FILE reported, its samples written to the new file beside OUT and placed
 * at OUT: the exit status. */
static int RawTo(const Decoder* decoder, Output* output, const ArgChar* in, const Options* options) {
    if (IsOriginal(decoder, output, EVERY_SOUND_FILE)) {
        ErrorAbout(output->beside.out,
                   "not written: it is a sound file, and --raw never puts raw samples in its place, --force or "
                   "not: " OTHER_WAY_ROUND("--raw"));
        return 2;
    }
    if (OutputCheck(output) != OUTPUT_FREE || OutputOpen(output) == NULL) {
        return 2;
    }
    RawSamples raw = {output, 0, 0, 0};
    Options writing = *options;
    writing.raw = &raw;
    const Outcome outcome = ReportFile(decoder, in, &writing);
    if (raw.error != 0) {
        OutputFailed(output, raw.error);
        return 2;
    }
    if (raw.changed) {
        /* The report says so, and that --raw wrote nothing. */
        OutputDiscard(output);
        return 1;
    }
    if (!raw.written) {
        OutputDiscard(output);
        /* FILE refused, or no room for its samples: the report says which. */
        ErrorAbout(output->beside.out, "not written: no samples were read");
        return 1;
    }
    if (OutputClose(output) != 0 || OutputCommit(output) != 0) {
        return 2;
    }
    return outcome == WHOLE ? 0 : 1;
}

int Raw(const Decoder* decoder, const ArgChar* out, const ArgChar* in, const Options* options) {
    static Output output;
    int status = 2;
    if (OutputPrepare(&output, "--raw", out, &in, 1, options->force) == OUTPUT_FREE) {
        status = RawTo(decoder, &output, in, options);
    }
    OutputEnd(&output);
    return status;
}
