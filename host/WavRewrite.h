/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's way past the module's refusals: a WAVE file read by RIFF's own
 * rules, and written again in the one layout the module reads.
 *
 * The module reads only format tag 1, skips no pad byte and looks for
 * "data" only after "fmt ". RIFF itself is looser: a writer pads an
 * odd-sized chunk to an even size, may put "data" first, and writes
 * integer samples under WAVE_FORMAT_EXTENSIBLE (0xFFFE) with the PCM
 * sub-format. Where the samples are integer PCM, their bytes are already
 * what the module would deliver; only the layout stands in the way. So the
 * reading here follows RIFF (a pad byte after an odd body, every chunk
 * wherever it lies, the extensible sub-format's whole GUID), and the
 * writing copies the sample bytes unchanged behind a 16-byte "fmt " chunk
 * with tag 1. Where the samples are not integer PCM, nothing here converts
 * them: the plan names the sox command that does.
 */
#ifndef WAVINFO_WAVREWRITE_H
#define WAVINFO_WAVREWRITE_H

#include <stdint.h>
#include <stdio.h>

#include "WavWalk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What can be done with a file's samples. */
typedef enum RewriteKind {
    REWRITE_NONE,       /* nothing to convert: no samples, or not a sound file (`why` says) */
    REWRITE_INTEGER,    /* integer PCM: RewriteCopy writes it without loss */
    REWRITE_FLOAT,      /* floating-point samples: sox rounds them to integers */
    REWRITE_DECODE,     /* another encoding in a WAVE file: sox decodes those it knows */
    REWRITE_OTHER_FILE, /* another kind of sound file: sox reads those it knows */
} RewriteKind;

/* What becomes of a chunk of the file in the rewritten one. */
typedef enum RewriteRole {
    ROLE_FORMAT,  /* the first "fmt ": its fields, as a 16-byte chunk with tag 1 */
    ROLE_DATA,    /* the first "data": its sample bytes, unchanged */
    ROLE_KEPT,    /* a "LIST" (the tags a player shows): after "data", unchanged */
    ROLE_DROPPED, /* anything else ("fact", "JUNK", a second "fmt "...) */
} RewriteRole;

typedef struct RewriteChunk {
    uint64_t offset; /* of the header */
    char id[4];
    uint32_t size; /* as stated */
    RewriteRole role;
} RewriteChunk;

#define REWRITE_CHUNKS 32 /* the chunks listed; a file may have more */

typedef struct RewritePlan {
    RewriteKind kind;
    char why[200];        /* for REWRITE_NONE: why there is nothing to convert */
    uint16_t formatTag;   /* as the "fmt " chunk states it */
    uint16_t sampleTag;   /* the samples' encoding: formatTag, or an extensible file's sub-format */
    int extensible;       /* WAVE_FORMAT_EXTENSIBLE */
    int subFormatKnown;   /* its GUID is one of the registered audio sub-formats */
    uint16_t channels;    /* as stated, whole: the module keeps only the low byte */
    uint32_t rate;        /* samples per second per channel */
    uint16_t bits;        /* per sample, the container's */
    uint16_t validBits;   /* an extensible file's valid bits per sample, else `bits` */
    uint32_t channelMask; /* an extensible file's speaker positions, else 0 */
    uint64_t dataOffset;  /* of the first sample byte */
    uint32_t dataSize;    /* as the "data" chunk states it */
    uint64_t dataHeld;    /* of those, the bytes the file holds */
    RewriteChunk chunks[REWRITE_CHUNKS];
    int chunkCount;
    int chunksUnlisted; /* past the first REWRITE_CHUNKS: dropped, "LIST" or not */
} RewritePlan;

/* Reads the file at `path` by RIFF's rules and fills `plan` whatever the
 * file. */
void RewriteScan(const WalkPathChar* path, RewritePlan* plan);

/* Writes the canonical file for a plan of kind REWRITE_INTEGER to `out`:
 * "RIFF", "WAVE", a 16-byte "fmt " chunk with tag 1, "data" with every
 * sample byte the file holds, then the kept chunks. 0 when it is written,
 * 1 when the file at `path` could not be read again, 2 when `out` could not
 * be written (errno says why). */
int RewriteCopy(const WalkPathChar* path, const RewritePlan* plan, FILE* out);

#ifdef __cplusplus
}
#endif

#endif /* WAVINFO_WAVREWRITE_H */
