/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's way past the module's refusals: a WAVE file read by RIFF's own
 * rules, and written again in the one layout the module reads.
 *
 * The module reads only format tag 1, skips no pad byte and looks for
 * "data" only after "fmt ". RIFF itself is looser: a writer pads an
 * odd-sized chunk to an even size (or leaves the pad out), may put "data"
 * first, and writes integer samples under WAVE_FORMAT_EXTENSIBLE (0xFFFE)
 * with the PCM sub-format. The RIFF family is wider still: RIFX is RIFF
 * with every number big-endian, samples included, and RF64 and BW64 are
 * RIFF whose sizes past 32 bits stand in a "ds64" chunk. Where the samples
 * are integer PCM, their values are already what the module would
 * deliver; only the layout (and in RIFX the byte order) stands in the way.
 * So the reading here follows RIFF (a pad byte after an odd body where the
 * reading goes on from there, every chunk wherever it lies, the extensible
 * sub-format's whole GUID), and the writing copies the sample bytes, in
 * whole frames, behind a 16-byte "fmt " chunk with tag 1, each sample's
 * bytes put in little-endian order for RIFX. Where the samples are not
 * integer PCM, nothing here converts them: the plan names the sox command
 * that does.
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
    REWRITE_OTHER_FILE, /* another kind of sound file that sox reads */
} RewriteKind;

/* The member of the RIFF family a file is, by its first four bytes. */
typedef enum RewriteForm {
    FORM_RIFF, /* "RIFF": little-endian, 32-bit sizes */
    FORM_RIFX, /* "RIFX": every number big-endian, the samples too */
    FORM_RF64, /* "RF64": sizes past 32 bits in the "ds64" chunk */
    FORM_BW64, /* "BW64": the same layout, as broadcast tools name it */
} RewriteForm;

/* What becomes of a chunk of the file in the rewritten one. */
typedef enum RewriteRole {
    ROLE_FORMAT,  /* the first "fmt ": its fields, as a 16-byte chunk with tag 1 */
    ROLE_DATA,    /* the first "data": its sample bytes, unchanged */
    ROLE_SIZES,   /* the "ds64" of RF64 and BW64: its sizes, restated as RIFF's */
    ROLE_KEPT,    /* a "LIST" (the tags a player shows): after "data", unchanged (in RIFX, its entries'
                     sizes restated little-endian where its body is entries) */
    ROLE_DROPPED, /* anything else ("fact", "JUNK", a second "fmt "...), and a
                     chunk the file's end cuts short */
} RewriteRole;

typedef struct RewriteChunk {
    uint64_t offset; /* of the header */
    char id[4];
    uint64_t size; /* as stated, or as "ds64" states it */
    uint64_t held; /* of those, the bytes the file holds */
    RewriteRole role;
} RewriteChunk;

#define REWRITE_LISTED 32 /* the kept and dropped chunks listed; every one is counted */

typedef struct RewritePlan {
    RewriteKind kind;
    char why[200];         /* for REWRITE_NONE: why there is nothing to convert; where sox
                             does not read the file, why there is no sox command */
    int soxReads;          /* Debian's sox reads the file (for the kinds it converts) */
    const char* soxType;   /* sox's -t for a file whose kind sox does not tell by its content, else NULL */
    RewriteForm form;      /* the file's first four bytes */
    uint16_t formatTag;    /* as the "fmt " chunk states it */
    uint16_t sampleTag;    /* the samples' encoding: formatTag, or an extensible file's sub-format */
    int extensible;        /* WAVE_FORMAT_EXTENSIBLE */
    int subFormatKnown;    /* its GUID is one of the registered audio sub-formats */
    uint16_t channels;     /* as stated, whole: the module keeps only the low byte */
    uint32_t rate;         /* samples per second per channel */
    uint16_t bits;         /* per sample, the container's */
    uint16_t validBits;    /* an extensible file's valid bits per sample, else `bits` */
    uint32_t channelMask;  /* an extensible file's speaker positions, else 0 */
    uint64_t dataOffset;   /* of the first sample byte */
    uint64_t dataSize;     /* as the "data" chunk (or "ds64") states it */
    uint64_t dataHeld;     /* of those, the bytes the rewrite copies: what the file holds, in whole frames */
    uint32_t partialBytes; /* the bytes of a last frame that the file holds only in part, left out */
    uint64_t keptBytes;    /* the kept chunks as written: headers, bodies, pad bytes */
    uint64_t riffSize;     /* the rewritten file's RIFF size: its length less 8 */
    uint32_t keptCount;
    uint32_t droppedCount;
    RewriteChunk listed[REWRITE_LISTED]; /* the first kept and dropped chunks, in file order */
    int listedCount;
} RewritePlan;

/* Reads the file by RIFF's rules and fills `plan` whatever the file; each
 * header is read a bounded number of times, however many odd bodies lead
 * to it. RewriteScan opens and closes the file at `path`. */
void RewriteScanOpened(const WalkSource* source, RewritePlan* plan);
void RewriteScan(const WalkPathChar* path, RewritePlan* plan);

/* 1 when the open file is, by its first 12 bytes, a WAVE file of the RIFF
 * family or another kind of sound file that the walk names: what --raw and
 * --rewrite never replace with what they write. */
int IsSoundFile(const WalkSource* source);

/* Writes the canonical file for a plan of kind REWRITE_INTEGER to `out`:
 * "RIFF", "WAVE", a 16-byte "fmt " chunk with tag 1, "data" with every
 * sample byte the file holds (in little-endian order), then the kept
 * chunks, read from the same open file the scan read (RewriteCopy: the file
 * at `path`). 0 when it is written, 1 when the file could not be read again
 * or no longer reads as it did, 2 when `out` could not be written
 * (errno says why). */
int RewriteCopyOpened(const WalkSource* source, const RewritePlan* plan, FILE* out);
int RewriteCopy(const WalkPathChar* path, const RewritePlan* plan, FILE* out);

#ifdef __cplusplus
}
#endif

#endif /* WAVINFO_WAVREWRITE_H */
