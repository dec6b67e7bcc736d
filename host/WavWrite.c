/* SPDX-License-Identifier: MIT */
#include "WavWrite.h"

#include <errno.h>
#include <stdlib.h>

/* A line on standard error: "wavinfo: OUT: not written: ", then why. */
static void NotWritten(const ArgChar* out, const char* why) {
    /* Buffered report text goes out first, so where both streams share one destination this line
       comes after it. */
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, out);
    fprintf(stderr, ": not written: %s", why);
}

/* "wavinfo: OUT: cannot be written: " and the system's words. */
static int CannotBeWritten(const ArgChar* out, int error) {
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, out);
    fprintf(stderr, ": cannot be written: %s\n", strerror(error != 0 ? error : EIO));
    return 1;
}

/* A FILE's identity, and which FILE it is. */
struct Guarded {
    FileStamp stamp;
    int input;
};

void OutputGuard(Output* output, int input, const FileStamp* stamp) {
    if (output->guardedCount == output->guardedCapacity) {
        const int capacity = output->guardedCapacity * 2 + 8;
        struct Guarded* grown = realloc(output->guarded, (size_t)capacity * sizeof *grown);
        if (grown == NULL) {
            return; /* the FILEs' names are looked at again at the placing all the same */
        }
        output->guarded = grown;
        output->guardedCapacity = capacity;
    }
    output->guarded[output->guardedCount].stamp = *stamp;
    output->guarded[output->guardedCount++].input = input;
}

int OutputInputAt(const Output* output, const FileStamp* at) {
    for (int i = 0; i < output->count; ++i) {
        FileStamp input;
        if (StampOf(output->inputs[i], &input) && SameFile(&input, at)) {
            return i;
        }
    }
    for (int i = 0; i < output->guardedCount; ++i) {
        if (SameFile(&output->guarded[i].stamp, at)) {
            return output->guarded[i].input;
        }
    }
    return -1;
}

static void SayIsInput(const Output* output, int input, const char* now) {
    const ArgChar* out = output->beside.out;
    if (ArgCompare(out, output->inputs[input]) == 0) {
        NotWritten(out, "it is a file that ");
        fprintf(stderr, "%s reads, and wavinfo never writes over a file it reads\n", output->option);
    } else {
        NotWritten(out, now);
        PrintName(stderr, output->inputs[input]);
        fprintf(stderr, " under another name, a file that %s reads, and wavinfo never writes over a file it reads\n",
                output->option);
    }
}

/* What stands at OUT, said where it may not be written. */
static OutputRefusal Refusal(const Output* output, OutKind kind, int error) {
    const ArgChar* out = output->beside.out;
    switch (kind) {
        case OUT_LINK:
            NotWritten(out,
                       "it is a symbolic link, which wavinfo neither replaces nor writes through (name the file "
                       "it points to)\n");
            return OUTPUT_NOT_A_FILE;
        case OUT_OTHER:
            NotWritten(out, "it is not a file (a folder, a device or a pipe), which wavinfo does not replace\n");
            return OUTPUT_NOT_A_FILE;
        case OUT_SYSTEM:
            NotWritten(out,
                       "it is in the system's own files (a device or a process's state), where wavinfo writes "
                       "nothing\n");
            return OUTPUT_NOT_A_FILE;
        case OUT_ERROR:
            CannotBeWritten(out, error);
            return OUTPUT_UNREACHABLE;
        default:
            return OUTPUT_FREE;
    }
}

OutputRefusal OutputPrepare(Output* output, const char* option, const ArgChar* out, const ArgChar* const* inputs,
                            int count, int force) {
    memset(output, 0, sizeof *output);
    output->option = option;
    output->force = force;
    output->inputs = inputs;
    output->count = count;
    const int error = OpenBeside(out, &output->beside);
    if (error != 0) {
        CannotBeWritten(out, error);
        return OUTPUT_UNREACHABLE;
    }
    for (int i = 0; i < count; ++i) {
        FileStamp input;
        if (StampOf(inputs[i], &input)) {
            OutputGuard(output, i, &input);
        }
    }
    return OUTPUT_FREE;
}

void OutputJudged(Output* output, const FileStamp* at) {
    output->judged = 1;
    output->judgement = *at;
}

OutputRefusal OutputCheck(Output* output) {
    const ArgChar* out = output->beside.out;
    /* OUT through any link first: a link to a FILE is that FILE. */
    FileStamp at;
    const int input = StampOf(out, &at) ? OutputInputAt(output, &at) : -1;
    if (input >= 0) {
        SayIsInput(output, input, "it is ");
        return OUTPUT_IS_INPUT;
    }
    errno = 0;
    const OutKind kind = BesideKind(&output->beside, &at);
    const OutputRefusal refusal = Refusal(output, kind, errno);
    if (refusal != OUTPUT_FREE) {
        return refusal;
    }
    if (kind == OUT_FILE && !output->force) {
        NotWritten(out, "the file exists, and --force replaces it\n");
        return OUTPUT_EXISTS;
    }
    /* A file put at OUT since it was judged is not replaced: the placing
     * finds it there and keeps it. */
    output->replaceable = kind == OUT_FILE && output->judged && SameFile(&at, &output->judgement);
    output->outStamp = at;
    return OUTPUT_FREE;
}

void OutputEnd(Output* output) {
    OutputDiscard(output);
    CloseBeside(&output->beside);
    free(output->guarded);
    output->guarded = NULL;
    output->guardedCount = output->guardedCapacity = 0;
}

FILE* OutputOpen(Output* output) {
    errno = 0;
    FILE* file = CreateBeside(&output->beside);
    if (file == NULL) {
        CannotBeWritten(output->beside.out, errno);
    }
    return file;
}

/* errno, or EIO where the failed step left none. */
static int Failure(void) { return errno != 0 ? errno : EIO; }

int OutputClose(Output* output) {
    FILE* file = output->beside.file;
    errno = 0;
    int error = fflush(file) != 0 || ferror(file) || FlushToDisk(file) != 0 ? Failure() : 0;
    errno = 0;
    if (fclose(file) != 0 && error == 0) {
        error = Failure();
    }
    output->beside.file = NULL;
    if (error != 0) {
        OutputDiscard(output);
        return CannotBeWritten(output->beside.out, error);
    }
    return 0;
}

const ArgChar* OutputTempPath(const Output* output, ArgChar* scratch, size_t capacity) {
#ifdef _WIN32
    (void)scratch;
    (void)capacity;
    return output->beside.temp;
#else
    /* The new file is a name in OUT's folder: OUT's own folder part and it. */
    const ArgChar* out = output->beside.out;
    const int folder = (int)(output->beside.name - out);
    if ((size_t)snprintf(scratch, capacity, "%.*s%s", folder, out, output->beside.temp) >= capacity) {
        return NULL;
    }
    return scratch;
#endif
}

int OutputCommit(Output* output) {
    const ArgChar* out = output->beside.out;
    Seam("placing");
    /* OUT looked at again now: what appeared there since the check. */
    FileStamp at;
    errno = 0;
    const OutKind kind = BesideKind(&output->beside, &at);
    const int error = errno;
    int placed = EEXIST;
    if (kind == OUT_NONE) {
        placed = PlaceNew(&output->beside);
    } else if (kind == OUT_FILE) {
        const int input = OutputInputAt(output, &at);
        if (input >= 0) {
            OutputDiscard(output);
            SayIsInput(output, input, "it is now ");
            return 1;
        }
        /* --force replaces the file it was given, not one put there since. */
        placed = output->replaceable && SameFile(&at, &output->outStamp) ? PlaceOver(&output->beside, &at)
                                                                         : PlaceNew(&output->beside);
    } else {
        OutputDiscard(output);
        Refusal(output, kind, error);
        return 1;
    }
    if (placed == EEXIST) {
        NotWritten(out, "a file appeared at its name while wavinfo wrote, and it is kept\n");
        return 1;
    }
    if (placed != 0) {
        return CannotBeWritten(out, placed);
    }
    return 0;
}

void OutputDiscard(Output* output) { RemoveBeside(&output->beside); }

int OutputFailed(Output* output, int error) {
    OutputDiscard(output);
    return CannotBeWritten(output->beside.out, error);
}
