/* SPDX-License-Identifier: MIT */
#include "WavFix.h"

#include <stdlib.h>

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
 * and kNameSafe, else quoted. */
static void PutShellName(FILE* stream, const ArgChar* name) {
    /* An empty name starts out as not plain, so it is quoted and still stands as an argument of
       the command. */
    int plain = name[0] != 0;
    for (const ArgChar* c = name; *c != 0; ++c) {
        if (!((*c >= ARG('a') && *c <= ARG('z')) || (*c >= ARG('A') && *c <= ARG('Z')) ||
              (*c >= ARG('0') && *c <= ARG('9')) || ArgFind(kNameSafe, *c) != NULL)) {
            plain = 0;
        }
    }
    /* Room for four units per character and three more, so a name of 5 characters gets 23. The
       buffer is allocated for a plain name too, and freed below on either path. */
    ArgChar* quoted = malloc((ArgLength(name) * 4 + 3) * sizeof(ArgChar));
    if (plain || quoted == NULL) {
        PutName(stream, name);
    } else {
        QuoteName(name, quoted);
        PutName(stream, quoted);
    }
    free(quoted);
}

/* The name a fix writes to: FILE's, its extension (if any) replaced by
 * "-pcm.wav", beside it. */
static void PutFixOutput(FILE* stream, const ArgChar* file) {
    const size_t length = ArgLength(file);
    /* The nine extra units hold the eight characters of "-pcm.wav" and the terminator; that is
       enough because the stem is never longer than the name. */
    ArgChar* out = malloc((length + 9) * sizeof(ArgChar));
    if (out == NULL) {
        return;
    }
    memcpy(out, file, length * sizeof(ArgChar));
    size_t stem = length;
    /* Searching back from the end finds the last dot only, and stopping at a separator keeps a dot
       in a directory's name out of it: "a.b/take.old.wav" gives "a.b/take.old-pcm.wav", and
       "a.b/take" gives "a.b/take-pcm.wav". A dot that begins the file's name is no extension, so
       ".take" becomes ".take-pcm.wav". */
    for (size_t i = length; i > 0 && file[i - 1] != ARG('/') && file[i - 1] != ARG('\\'); --i) {
        if (file[i - 1] == ARG('.') && i > 1 && file[i - 2] != ARG('/') && file[i - 2] != ARG('\\')) {
            stem = i - 1;
            break;
        }
    }
    memcpy(out + stem, ARG("-pcm.wav"), 9 * sizeof(ArgChar));
    PutShellName(stream, out);
    free(out);
}

/* The bits sox is asked for, for float samples: 24 for 32-bit floats,
 * whose 24-bit mantissa that holds at full scale, 32 for 64-bit ones. */
static unsigned FloatTarget(const RewritePlan* plan) { return plan->bits == 64 ? 32 : 24; }

int HasFix(const RewritePlan* plan) {
    /* Integer samples don't depend on soxReads, since their command runs wavinfo itself. */
    return plan->kind == REWRITE_INTEGER || (plan->kind != REWRITE_NONE && plan->soxReads);
}

int PutFix(FILE* stream, const ArgChar* file, const RewritePlan* plan) {
    /* Tested before anything is written, so that on 0 the caller can still put its own text on the
       same line. */
    if (!HasFix(plan)) {
        return 0;
    }
    switch (plan->kind) {
        case REWRITE_NONE:
            return 0;
        case REWRITE_INTEGER:
            /* The output comes before the input here; the sox command below has them the other way
               round. */
            PutText(stream, "wavinfo --rewrite ");
            PutFixOutput(stream, file);
            PutText(stream, " ");
            PutShellName(stream, file);
            return 1;
        case REWRITE_FLOAT:
        case REWRITE_DECODE:
        case REWRITE_OTHER_FILE:
            PutText(stream, "sox ");
            PutShellName(stream, file);
            /* sox applies the options that stand after the input's name to the output, so the
               encoding, bits and type must stay between the two names. */
            PutText(stream, " -e signed-integer");
            if (plan->kind == REWRITE_FLOAT) {
                char bits[16];
                snprintf(bits, sizeof bits, " -b %u", FloatTarget(plan));
                PutText(stream, bits);
            } else if (plan->kind == REWRITE_DECODE) {
                PutText(stream, " -b 16");
            }
            /* The type is named outright because sox would otherwise choose by the ".wav"
               extension, and may then write an extensible header instead of a plain PCM one. */
            PutText(stream, " -t wavpcm ");
            PutFixOutput(stream, file);
            return 1;
    }
    return 0;
}

/* The widths named here must agree with FloatTarget: 32 bits for 64-bit floats, 24 for the rest. */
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
            return "none for integer samples where sox reads the kind of file (FLAC, AIFF; Ogg Vorbis and MP3 are "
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
