/* SPDX-License-Identifier: MIT */
/*
 * Reading a file with the C library in 64-bit positions, for wavinfo's two
 * readings of a WAVE file: the walk by the module's rules (WavWalk.c) and
 * the reading by RIFF's own rules that --rewrite copies from
 * (WavRewrite.c). Internal to them; not the module's.
 */
#ifndef WAVINFO_WAVREAD_H
#define WAVINFO_WAVREAD_H

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

/* What the two readings ask of the system: a name's kind and size, a
 * stream opened by name, 64-bit seeks, and where a sparse file's next data
 * lies. This is the one place where the systems differ for them. */
#ifdef _WIN32
#define StatStruct struct _stat64
#define StatPath _wstat64
#define OpenPath(path) _wfopen(path, L"rb")
#define SeekFile(file, offset) _fseeki64(file, (__int64)(offset), SEEK_SET)
#define SeekOn(file, count) _fseeki64(file, (__int64)(count), SEEK_CUR)
#define IsDirectory(mode) (((mode)&_S_IFMT) == _S_IFDIR)
#define IsRegular(mode) (((mode)&_S_IFMT) == _S_IFREG)
#else
#define StatStruct struct stat
#define StatPath stat
#define OpenPath(path) fopen(path, "rb")
#define SeekFile(file, offset) fseeko(file, (off_t)(offset), SEEK_SET)
#define SeekOn(file, count) fseeko(file, (off_t)(count), SEEK_CUR)
#define IsDirectory(mode) S_ISDIR(mode)
#define IsRegular(mode) S_ISREG(mode)
#endif

/* The holes of a sparse file, where the system tells them (SEEK_DATA, on a
 * descriptor of its own so that the C library's reading is not moved):
 * reading a hole costs the kernel as much as reading data. The descriptor
 * is the open file opened again through the system's name for it
 * (/proc/self/fd/N, or /dev/fd/N), never its path, which may name another
 * file by now; where neither name is there, holes are not known and read
 * as the zeros they hold. SEEK_DATA is in glibc's headers only with
 * _GNU_SOURCE, which the build defines. */
typedef struct Holes {
    int fd; /* -1 where holes are not known */
} Holes;

#if !defined(_WIN32) && defined(SEEK_DATA)
static inline Holes OpenHoles(FILE* file) {
    Holes holes = {-1};
    static const char* const kFolders[] = {"/proc/self/fd", "/dev/fd"};
    for (size_t i = 0; file != NULL && holes.fd < 0 && i < sizeof kFolders / sizeof kFolders[0]; ++i) {
        char name[40];
        snprintf(name, sizeof name, "%s/%d", kFolders[i], fileno(file));
        holes.fd = open(name, O_RDONLY | O_CLOEXEC);
    }
    return holes;
}

static inline void CloseHoles(Holes holes) {
    if (holes.fd >= 0) {
        close(holes.fd);
    }
}

/* Where the first byte at or after `offset` that is not in a hole lies;
 * `offset` itself where that is not known. */
static inline uint64_t NextData(Holes holes, uint64_t offset) {
    if (holes.fd >= 0) {
        const off_t data = lseek(holes.fd, (off_t)offset, SEEK_DATA);
        if (data >= 0) {
            return (uint64_t)data;
        }
        if (errno == ENXIO) {
            return UINT64_MAX; /* a hole up to the end of the file */
        }
    }
    return offset;
}
#else
static inline Holes OpenHoles(FILE* file) {
    Holes holes = {-1};
    (void)file;
    return holes;
}

static inline void CloseHoles(Holes holes) { (void)holes; }

static inline uint64_t NextData(Holes holes, uint64_t offset) {
    (void)holes;
    return offset;
}
#endif

#define READER_WINDOW 4096 /* the bytes of the file a reader keeps about the last small read */

/* The file, where the C library stands in it (so that reading on from
 * there costs no seek), and a window of the file's bytes around the last
 * small read: a walk reads one header after another a few bytes apart,
 * and a seek for each costs the system a call, where the window costs a
 * copy. */
typedef struct Reader {
    FILE* file;
    uint64_t position;
    uint64_t size;
    uint64_t windowStart;
    size_t windowLength; /* 0 before the first small read */
    unsigned char window[READER_WINDOW];
} Reader;

static inline size_t ReadThrough(Reader* reader, uint64_t offset, void* out, size_t count) {
    if (offset != reader->position && SeekFile(reader->file, offset) != 0) {
        reader->position = UINT64_MAX; /* unknown: the next read seeks */
        return 0;
    }
    const size_t got = fread(out, 1, count, reader->file);
    reader->position = offset + got;
    return got;
}

static inline size_t ReadAt(Reader* reader, uint64_t offset, void* out, size_t count) {
    if (offset >= reader->size) {
        return 0;
    }
    if (count > READER_WINDOW / 2) {
        return ReadThrough(reader, offset, out, count);
    }
    if (reader->windowLength == 0 || offset < reader->windowStart ||
        offset + count > reader->windowStart + reader->windowLength) {
        reader->windowStart = offset;
        reader->windowLength = ReadThrough(reader, offset, reader->window, READER_WINDOW);
    }
    const uint64_t there = reader->windowStart + reader->windowLength - offset;
    const size_t got = there < count ? (size_t)there : count;
    memcpy(out, reader->window + (offset - reader->windowStart), got);
    return got;
}

/* On-disk numbers are little-endian whatever the machine. */
static inline uint32_t Le32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static inline uint16_t Le16(const unsigned char* bytes) { return (uint16_t)(bytes[0] | bytes[1] << 8); }

static inline uint64_t Le64(const unsigned char* bytes) {
    return (uint64_t)Le32(bytes) | (uint64_t)Le32(bytes + 4) << 32;
}

/* RIFX, RIFF's big-endian form, states its numbers the other way round. */
static inline uint32_t Be32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | (uint32_t)bytes[3];
}

static inline uint16_t Be16(const unsigned char* bytes) { return (uint16_t)(bytes[0] << 8 | bytes[1]); }

/* ---- Sound files that are not RIFF WAVE ----------------------------------- */

/* What wavinfo can do with such a file. */
typedef enum OtherUse {
    OTHER_RIFF_FAMILY, /* RIFX, RF64, BW64: WAVE still, which --rewrite reads itself */
    OTHER_SOX,         /* sox reads it and writes the samples as PCM */
    OTHER_NONE,        /* named only: nothing here converts it */
} OtherUse;

typedef struct OtherFile {
    const char* id;      /* the first bytes */
    size_t length;       /* how many of them */
    const char* form;    /* the four bytes at offset 8, or NULL for any */
    const char* what;    /* in words, for the walk's reason */
    OtherUse use;        /* for the fix */
    const char* soxType; /* sox's -t for it where sox does not know it by its content; NULL where it does */
} OtherFile;

/* The one list of the kinds of sound file that the walk names and the fix
 * converts, by the first of their 12 header bytes. Sony's Wave64 starts
 * with a GUID whose first bytes spell "riff"; the rest of those 12 tell it
 * from a RIFF id in lower case. sox finds each kind by its content but
 * Wave64, which it reads only when told (-t w64) or by the name's
 * extension. An MPEG audio stream with no tag ahead of it starts with a
 * frame sync (eleven bits set), which no id states. */
static inline const OtherFile* OtherFileOf(const unsigned char* header) {
    static const OtherFile known[] = {
        {"OggS", 4, NULL, "an Ogg file", OTHER_SOX, NULL},
        {"fLaC", 4, NULL, "a FLAC file", OTHER_SOX, NULL},
        {"RF64", 4, NULL, "an RF64 file, WAVE with 64-bit sizes", OTHER_RIFF_FAMILY, NULL},
        {"BW64", 4, NULL, "a BW64 file, WAVE with 64-bit sizes", OTHER_RIFF_FAMILY, NULL},
        {"RIFX", 4, NULL, "a big-endian RIFF file", OTHER_RIFF_FAMILY, NULL},
        {"riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb", 12, NULL, "a Sony Wave64 file", OTHER_SOX, "w64"},
        {"riff", 4, NULL, "a RIFF id in lower case", OTHER_NONE, NULL},
        {"FORM", 4, "AIFF", "an AIFF file", OTHER_SOX, NULL},
        {"FORM", 4, "AIFC", "an AIFF-C file", OTHER_SOX, NULL},
        {"FORM", 4, "8SVX", "an 8SVX file", OTHER_SOX, NULL},
        {"FORM", 4, NULL, "an IFF file of another form", OTHER_NONE, NULL},
        {"ID3", 3, NULL, "an MP3 file with an ID3 tag", OTHER_SOX, NULL},
    };
    static const OtherFile mpeg = {"\xff", 1, NULL, "an MPEG audio stream", OTHER_SOX, NULL};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (memcmp(header, known[i].id, known[i].length) == 0 &&
            (known[i].form == NULL || memcmp(header + 8, known[i].form, 4) == 0)) {
            return &known[i];
        }
    }
    return header[0] == 0xFF && (header[1] & 0xE0) == 0xE0 ? &mpeg : NULL;
}

/* Four bytes that could be a chunk id: printable ASCII. */
static inline int IsPrintableId(const unsigned char* id) {
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] >= 0x7F) {
            return 0;
        }
    }
    return 1;
}

#endif /* WAVINFO_WAVREAD_H */
