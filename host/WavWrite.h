/* SPDX-License-Identifier: MIT */
/*
 * The one way wavinfo writes a file, whatever the option that names it
 * (--raw OUT, --rewrite OUT). OUT is never a file the run reads, under any
 * name; an existing OUT is replaced only with --force, so that arguments
 * given the wrong way round refuse instead of writing over the file they
 * name; a symbolic link, a folder, a device and anything in the system's
 * own trees are never written, --force or not. The bytes go to a new file
 * beside OUT, placed at OUT's name when they are all there, so that OUT is
 * either whole or as it was, and a failure or a signal leaves nothing
 * beside it. The placing itself cannot replace a file that appeared
 * meanwhile: it places the file only where OUT's name is still free, and
 * with --force looks at OUT again at that moment and replaces only the
 * file that was there when it was checked (and judged no original,
 * WavOriginal.h), and never one of the files the run reads. Its steps, in
 * the order of a run: OutputPrepare before FILE is read, IsOriginal and
 * OutputCheck, OutputOpen, OutputClose, OutputCommit, OutputEnd.
 */
#ifndef WAVINFO_WAVWRITE_H
#define WAVINFO_WAVWRITE_H

#include "WavSystem.h"

/* Why OUT may not be written, found before anything is read. */
typedef enum OutputRefusal {
    OUTPUT_FREE,       /* it may */
    OUTPUT_IS_INPUT,   /* it is one of the files the run reads */
    OUTPUT_EXISTS,     /* it exists, and --force was not given */
    OUTPUT_NOT_A_FILE, /* a folder, a device, a pipe, a link, a system file: not replaced, even with --force */
    OUTPUT_UNREACHABLE /* its folder cannot be opened, or the system will not say what OUT is */
} OutputRefusal;

/* A file being written beside OUT, from its check to its placing. */
typedef struct Output {
    const char* option; /* its name, for the messages */
    int force;
    const ArgChar* const* inputs; /* the run's FILEs, by name */
    int count;
    struct Guarded* guarded; /* the FILEs as they were checked and as they were opened */
    int guardedCount;
    int guardedCapacity;
    int judged;          /* OUT was a file judged no original (IsOriginal) */
    FileStamp judgement; /* which */
    int replaceable;     /* OUT is the file --force was given, and the one judged */
    FileStamp outStamp;  /* which */
    Beside beside;
} Output;

/* Whether the option `option` can write `out` in a run that reads the
 * `count` files of `inputs`: OUT's folder opened, before any FILE is read.
 * Where it cannot, a line on standard error says why. OutputEnd ends it
 * either way. */
OutputRefusal OutputPrepare(Output* output, const char* option, const ArgChar* out, const ArgChar* const* inputs,
                            int count, int force);
void OutputEnd(Output* output);

/* The FILE (its index in `inputs`) that `at` is, under its name now or as
 * the run opened it; -1 for none. */
int OutputInputAt(const Output* output, const FileStamp* at);

/* The file at OUT, of stamp `at`, judged no original that the option
 * keeps: --force replaces OUT only where it is still this file. */
void OutputJudged(Output* output, const FileStamp* at);

/* Whether OUT, looked at now, may be written: never a FILE, a link, a
 * folder, a device or a system file, and a file only with --force (and
 * only the one judged). Where it may not, a line on standard error says
 * why. */
OutputRefusal OutputCheck(Output* output);

/* FILE `input` (of `inputs`) as the run opened it: OUT is never placed
 * over it. */
void OutputGuard(Output* output, int input, const FileStamp* stamp);

/* The new file beside OUT, open for writing; NULL (said on standard
 * error) when it cannot be made. */
FILE* OutputOpen(Output* output);

/* Everything written out to the disk and the new file closed: 0, or 1
 * when that failed (said on standard error, and nothing is left beside
 * OUT). */
int OutputClose(Output* output);

/* The new file's path, for a reader that takes a name (the module), in
 * `scratch`. */
const ArgChar* OutputTempPath(const Output* output, ArgChar* scratch, size_t capacity);

/* The closed new file placed at OUT: 0, or 1 when it may not be or cannot
 * be (said on standard error, and nothing is left beside OUT). */
int OutputCommit(Output* output);

/* The new file closed and removed: OUT as it was. */
void OutputDiscard(Output* output);

/* The new file removed, and why OUT cannot be written (the system's words
 * for `error`) said on standard error: 1. */
int OutputFailed(Output* output, int error);

#endif /* WAVINFO_WAVWRITE_H */
