/* SPDX-License-Identifier: MIT */
#include "WavWrite.h"

#include <errno.h>

/* A line on standard error: "wavinfo: OUT: not written: ", then why. */
static void NotWritten(const ArgChar* out, const char* why) {
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, out);
    fprintf(stderr, ": not written: %s", why);
}

OutputRefusal CheckOutput(const char* option, const ArgChar* out, const ArgChar* const* inputs, int count, int force) {
    for (int i = 0; i < count; ++i) {
        if (SameFile(out, inputs[i])) {
            if (ArgCompare(out, inputs[i]) == 0) {
                NotWritten(out, "it is a file that ");
                fprintf(stderr, "%s reads, and wavinfo never writes over a file it reads\n", option);
            } else {
                NotWritten(out, "it is ");
                PrintName(stderr, inputs[i]);
                fprintf(stderr,
                        " under another name, a file that %s reads, and wavinfo never writes over a file it "
                        "reads\n",
                        option);
            }
            return OUTPUT_IS_INPUT;
        }
    }
    const PathKind kind = PathKindOf(out);
    if (kind == PATH_OTHER) {
        NotWritten(out, "it is not a file (a folder, a device or a pipe), which wavinfo does not replace\n");
        return OUTPUT_NOT_A_FILE;
    }
    if (kind == PATH_FILE && !force) {
        NotWritten(out, "the file exists, and --force replaces it\n");
        return OUTPUT_EXISTS;
    }
    return OUTPUT_FREE;
}

FILE* OutputOpen(Output* output, const ArgChar* out) {
    output->path = out;
    output->file = CreateBeside(out, output->temp, sizeof output->temp / sizeof output->temp[0]);
    if (output->file != NULL) {
        ArmCleanup(output->temp);
    }
    return output->file;
}

/* errno, or EIO where the failed step left none. */
static int Failure(void) { return errno != 0 ? errno : EIO; }

int OutputClose(Output* output) {
    errno = 0;
    int error = fflush(output->file) != 0 || ferror(output->file) || FlushToDisk(output->file) != 0 ? Failure() : 0;
    errno = 0;
    if (fclose(output->file) != 0 && error == 0) {
        error = Failure();
    }
    output->file = NULL;
    if (error != 0) {
        OutputDiscard(output);
    }
    return error;
}

int OutputCommit(Output* output) {
    errno = 0;
    if (ReplaceWith(output->temp, output->path) != 0) {
        const int error = Failure();
        OutputDiscard(output);
        return error;
    }
    DisarmCleanup();
    return 0;
}

void OutputDiscard(Output* output) {
    if (output->file != NULL) {
        fclose(output->file);
        output->file = NULL;
    }
    RemoveFile(output->temp);
    DisarmCleanup();
}
