/* SPDX-License-Identifier: MIT */
#include "WavFix.h"

#include <stdlib.h>
#include <string.h>

#include "WavJson.h"

/* A printed command goes to a stream as text, or (to NULL) into the JSON
 * string being written. */

static void PutText(FILE* stream, const char* text) {
    if (stream == NULL) {
        JsonPiece(text);
    } else {
        fputs(text, stream);
    }
}

static void PutName(FILE* stream, const ArgChar* name) {
    if (stream == NULL) {
        JsonPieceName(name);
    } else {
        PrintName(stream, name);
    }
}

/* A name as a shell takes it: as it is when it holds only letters, digits
 * and kNameSafe, else quoted. A name that begins with "-" would be read as
 * an option, by wavinfo and sox alike, so it is given as "./-x.wav". */
static void PutShellName(FILE* stream, const ArgChar* name) {
    const size_t length = ArgLength(name);
    const size_t dot = name[0] == ARG('-') ? 2 : 0;
    ArgChar* named = malloc((length + dot + 1) * sizeof(ArgChar));
    ArgChar* quoted = malloc(((length + dot) * 4 + 3) * sizeof(ArgChar));
    if (named == NULL || quoted == NULL) {
        PutName(stream, name);
        free(named);
        free(quoted);
        return;
    }
    memcpy(named, ARG("./"), dot * sizeof(ArgChar));
    memcpy(named + dot, name, (length + 1) * sizeof(ArgChar));
    int plain = named[0] != 0;
    for (const ArgChar* c = named; *c != 0; ++c) {
        if (!((*c >= ARG('a') && *c <= ARG('z')) || (*c >= ARG('A') && *c <= ARG('Z')) ||
              (*c >= ARG('0') && *c <= ARG('9')) || ArgFind(kNameSafe, *c) != NULL)) {
            plain = 0;
        }
    }
    if (plain) {
        PutName(stream, named);
    } else {
        QuoteName(named, quoted);
        PutName(stream, quoted);
    }
    free(named);
    free(quoted);
}

/* The OUT names that this run's fix lines have given, so that FILEs that
 * share a stem (song.flac, song.aiff) are given one each. */
static ArgChar** gGiven;
static size_t gGivenCount;

static int Given(const ArgChar* name) {
    for (size_t i = 0; i < gGivenCount; ++i) {
        if (ArgCompare(gGiven[i], name) == 0) {
            return 1;
        }
    }
    return 0;
}

#define FIX_NAMES 1000 /* NAME-pcm.wav, then NAME-pcm-2.wav to NAME-pcm-999.wav */

/* The name a fix writes to, beside FILE: FILE's with its extension (if
 * any) replaced by "-pcm.wav", or where a file of that name exists or an
 * earlier fix line of the run gave it, by "-pcm-2.wav", "-pcm-3.wav" and
 * on; so the command replaces nothing. It is "./-x-pcm.wav" for "-x.wav",
 * as PutShellName writes it, so that the run's names compare as printed.
 * NULL where there is no memory. */
static ArgChar* FixOutput(const ArgChar* file) {
    const size_t dot = file[0] == ARG('-') ? 2 : 0;
    const size_t length = ArgLength(file);
    ArgChar* out = malloc((dot + length + 16) * sizeof(ArgChar));
    ArgChar** given = realloc(gGiven, (gGivenCount + 1) * sizeof *gGiven);
    if (out == NULL || given == NULL) {
        free(out);
        return NULL;
    }
    gGiven = given;
    memcpy(out, ARG("./"), dot * sizeof(ArgChar));
    memcpy(out + dot, file, length * sizeof(ArgChar));
    size_t stem = dot + length;
    for (size_t i = length; i > 0 && file[i - 1] != ARG('/') && file[i - 1] != ARG('\\'); --i) {
        if (file[i - 1] == ARG('.') && i > 1 && file[i - 2] != ARG('/') && file[i - 2] != ARG('\\')) {
            stem = dot + i - 1;
            break;
        }
    }
    for (unsigned number = 1; number < FIX_NAMES; ++number) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, number == 1 ? "-pcm.wav" : "-pcm-%u.wav", number);
        for (size_t i = 0; i <= strlen(suffix); ++i) {
            out[stem + i] = (ArgChar)suffix[i];
        }
        if (NameIsFree(out) && !Given(out)) {
            break;
        }
    }
    gGiven[gGivenCount++] = out;
    return out;
}

static void PutFixOutput(FILE* stream, const ArgChar* file) {
    const ArgChar* out = FixOutput(file);
    if (out != NULL) {
        PutShellName(stream, out);
    }
}

/* The bits sox is asked for, for float samples: 24 for 32-bit floats,
 * whose 24-bit mantissa that holds at full scale, 32 for 64-bit ones. */
static unsigned FloatTarget(const RewritePlan* plan) { return plan->bits == 64 ? 32 : 24; }

int HasFix(const RewritePlan* plan) {
    /* Integer samples don't depend on soxReads, since their command runs wavinfo itself. */
    return plan->kind == REWRITE_INTEGER || (plan->kind != REWRITE_NONE && plan->soxReads);
}

int PutFix(FILE* stream, const ArgChar* file, const RewritePlan* plan) {
    if (!HasFix(plan)) {
        return 0;
    }
    switch (plan->kind) {
        case REWRITE_NONE:
            return 0;
        case REWRITE_INTEGER:
            PutText(stream, "wavinfo --rewrite ");
            PutFixOutput(stream, file);
            PutText(stream, " ");
            PutShellName(stream, file);
            return 1;
        case REWRITE_FLOAT:
        case REWRITE_DECODE:
        case REWRITE_OTHER_FILE:
            PutText(stream, "sox ");
            if (plan->soxType != NULL) {
                /* A kind sox knows by the name's extension alone. */
                PutText(stream, "-t ");
                PutText(stream, plan->soxType);
                PutText(stream, " ");
            }
            PutShellName(stream, file);
            PutText(stream, " -e signed-integer");
            if (plan->kind == REWRITE_FLOAT) {
                char bits[16];
                snprintf(bits, sizeof bits, " -b %u", FloatTarget(plan));
                PutText(stream, bits);
            } else if (plan->kind == REWRITE_DECODE) {
                PutText(stream, " -b 16");
            }
            PutText(stream, " -t wavpcm ");
            PutFixOutput(stream, file);
            return 1;
    }
    return 0;
}

const char* FixLoss(const RewritePlan* plan) {
    switch (plan->kind) {
        case REWRITE_FLOAT:
            return plan->bits == 64 ? "rounds each sample to a 32-bit integer and clips any beyond full scale"
                   : plan->bits == 32
                       ? "rounds each sample to a 24-bit integer (a 32-bit float's precision at full scale) and clips "
                         "any beyond full scale"
                       : "rounds each sample to a 24-bit integer and clips any beyond full scale";
        case REWRITE_DECODE:
            return "none where sox decodes the encoding (IMA and MS ADPCM, GSM 6.10, A-law, mu-law: 16 bits hold "
                   "every sample they decode to); sox refuses others";
        case REWRITE_OTHER_FILE:
            return "none for integer samples where sox reads the kind of file (FLAC, AIFF, Wave64; Ogg Vorbis and MP3 "
                   "are "
                   "lossy already)";
        default:
            return NULL;
    }
}

void PrintFixLines(const ArgChar* arg, const RewritePlan* plan) {
    /* The label goes first because PutFix writes the command straight after it, on the same line. */
    printf("  fix          ");
    if (PutFix(stdout, arg, plan)) {
        printf("\n");
        if (FixLoss(plan) != NULL) {
            printf("  loss         %s\n", FixLoss(plan));
        }
    } else {
        printf("none (%s)\n", plan->why);
    }
}
