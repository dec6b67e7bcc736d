/* SPDX-License-Identifier: MIT */
/*
 * The one way wavinfo writes a file, whatever the option that names it
 * (--raw OUT, --rewrite OUT). OUT is never a file the run reads, under any
 * name; an existing OUT is replaced only with --force, so that arguments
 * given the wrong way round refuse instead of writing over the file they
 * name; and the bytes go to a new file beside OUT, renamed onto OUT when
 * they are all there, so that OUT is either whole or as it was, and a
 * failure or a signal leaves nothing beside it.
 */
#ifndef WAVINFO_WAVWRITE_H
#define WAVINFO_WAVWRITE_H

#include "WavSystem.h"

/* Why OUT may not be written, found before anything is read. */
typedef enum OutputRefusal {
    OUTPUT_FREE,       /* it may */
    OUTPUT_IS_INPUT,   /* it is one of the files the run reads */
    OUTPUT_EXISTS,     /* it exists, and --force was not given */
    OUTPUT_NOT_A_FILE, /* a folder, a device, a pipe: not replaced, even with --force */
} OutputRefusal;

/* Whether the option `option` (its name, for the message) may write `out`
 * in a run that reads the `count` files of `inputs`. Where it may not, a
 * line on standard error says why. */
OutputRefusal CheckOutput(const char* option, const ArgChar* out, const ArgChar* const* inputs, int count, int force);

/* A file being written beside OUT. */
typedef struct Output {
    const ArgChar* path; /* OUT */
    ArgChar temp[4200];  /* the new file beside it */
    FILE* file;          /* open on it while it is written */
} Output;

/* Opens a new file beside `out` for writing, removed by a signal that ends
 * the run; NULL (errno says why) when it cannot be made. */
FILE* OutputOpen(Output* output, const ArgChar* out);

/* Everything written out to the disk and the file closed, then renamed onto
 * OUT: 0, or the errno of the step that failed (EIO where there is none),
 * and then nothing is left beside OUT. */
int OutputClose(Output* output);
int OutputCommit(Output* output);

/* The new file closed and removed: OUT as it was. */
void OutputDiscard(Output* output);

#endif /* WAVINFO_WAVWRITE_H */
