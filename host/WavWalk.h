/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's own reading of a WAVE file, to say why the module refuses it.
 *
 * The module answers only true or false. This walk reads the file with the
 * C library, never through the module, and follows the module's rules (the
 * RIFF header, the chunk walk with no pad byte, format tag 1, a "data" chunk
 * after "fmt ", 32-bit positions) to name the first rule a file breaks, in
 * words and with the byte offset where it applies. It shares no code with
 * the module: the tests and the fuzzer check that the two agree, which is
 * worth something only because they were written apart.
 *
 * They answer apart, by design, only where a file is not one the walk
 * should read as the module does:
 *   - a FIFO or a device: the walk refuses it by stat and reads nothing
 *     (reading could wait for a writer, and takes from a FIFO what its
 *     reader would get), where ZOLNDecoder_TestFile reads what a writer has
 *     already put there and may accept it. Neither opens it:
 *     ZOLNDecoder_OpenFile needs a file it can position.
 *   - on Windows, a file that another program holds open for writing: the
 *     module refuses to share a file whose samples could change under the
 *     host, so both calls answer false, where the walk, which opens it as
 *     the C library does (sharing it with writers), reads it.
 * On every other file `accepted` and `opens` are what ZOLNDecoder_TestFile
 * and ZOLNDecoder_OpenFile answer.
 */
#ifndef WAVINFO_WAVWALK_H
#define WAVINFO_WAVWALK_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
typedef wchar_t WalkPathChar; /* UTF-16, as _wfopen takes it */
#else
typedef char WalkPathChar; /* the bytes of the name, as fopen takes them */
#endif

/* The fields of a "fmt " chunk's record, 0 where the body or the file ends. */
typedef struct WalkFormat {
    uint16_t formatTag;
    uint16_t channelCount;
    uint32_t sampleRate;
    uint16_t bitsPerSample;
    uint16_t subFormatTag; /* the first two bytes of an extensible sub-format */
    int hasSubFormat;
} WalkFormat;

/* One chunk header as the walk meets it. */
typedef struct WalkChunk {
    uint64_t offset; /* of the header */
    char id[4];
    uint32_t size;            /* as stated */
    const WalkFormat* format; /* for the "fmt " chunk the walk reads, else NULL */
} WalkChunk;

typedef void (*WalkVisitor)(void* context, const WalkChunk* chunk);

typedef struct WalkVerdict {
    int accepted; /* what ZOLNDecoder_TestFile answers, but for the files above */
    int opens;    /* what ZOLNDecoder_OpenFile answers, but for the files above */
    /* The first rule the file breaks, for a file that does not open;
     * empty otherwise. */
    char reason[400];
    /* For a file that opens: what a host should know (a stated data size
     * past the end of the file); empty otherwise. */
    char warning[400];
    /* Why the walk ended, in words (for --chunks). */
    char end[520];
    uint64_t fileSize;
    WalkFormat format;
    uint32_t formatSize; /* as the "fmt " chunk states it, when the walk finds one */
    uint64_t dataOffset; /* of the first sample byte, when it opens */
    uint32_t dataSize;   /* as stated */
} WalkVerdict;

/* A file as wavinfo found it at its name, opened once: every reading of
 * one FILE (the walk, the rewrite's scan and copy) reads this one open
 * file, so that a name given to another file meanwhile changes nothing of
 * what they read. Only a regular file is opened: a folder or a FIFO is
 * known by what it is. */
typedef enum WalkKind {
    WALK_REGULAR,     /* `file` is open on it, `size` bytes long when opened */
    WALK_DIRECTORY,   /* a folder */
    WALK_NOT_REGULAR, /* a FIFO or a device, which is not opened */
    WALK_FAILED,      /* the name cannot be opened: `error` says why */
} WalkKind;

typedef struct WalkSource {
    WalkKind kind;
    int error;
    FILE* file;
    uint64_t size;
} WalkSource;

/* The file at `path` as the C library opens it, for the readings that have
 * only a name; WalkClose closes it. */
void WalkOpen(const WalkPathChar* path, WalkSource* source);
void WalkClose(WalkSource* source);

/* Reads the file, calling `visit` (when not NULL) for every chunk header in
 * the order the module meets them. Fills `verdict` whatever the file;
 * returns verdict->opens. WalkFile opens and closes the file at `path`. */
int WalkOpened(const WalkSource* source, WalkVerdict* verdict, WalkVisitor visit, void* context);
int WalkFile(const WalkPathChar* path, WalkVerdict* verdict, WalkVisitor visit, void* context);

/* A format tag as text: the number, and its registered name where it has
 * one ("3 (IEEE float)", "0x674f (Ogg Vorbis, mode 1)"). */
void WalkFormatTagText(uint16_t tag, char* out, size_t size);

/* The readable form of a 4-byte id: printable ASCII as it is, other bytes as
 * \xNN, quoted. `out` takes at least 20 bytes. */
void WalkIdText(const char id[4], char* out);

#ifdef __cplusplus
}
#endif

#endif /* WAVINFO_WAVWALK_H */
