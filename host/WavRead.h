/* SPDX-License-Identifier: MIT */
/*
 * Reading a file with the C library in 64-bit positions, for wavinfo's two
 * readings of a WAVE file: the walk by the module's rules (WavWalk.c) and
 * the reading by RIFF's own rules that --rewrite copies from
 * (WavRewrite.c). Internal to them; not the module's.
 */
#ifndef WAVINFO_WAVREAD_H
#define WAVINFO_WAVREAD_H

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#define StatStruct struct _stat64
#define StatPath _wstat64
#define OpenPath(path) _wfopen(path, L"rb")
#define SeekFile(file, offset) _fseeki64(file, (__int64)(offset), SEEK_SET)
#define IsDirectory(mode) (((mode)&_S_IFMT) == _S_IFDIR)
#define IsRegular(mode) (((mode)&_S_IFMT) == _S_IFREG)
#else
#define StatStruct struct stat
#define StatPath stat
#define OpenPath(path) fopen(path, "rb")
#define SeekFile(file, offset) fseeko(file, (off_t)(offset), SEEK_SET)
#define IsDirectory(mode) S_ISDIR(mode)
#define IsRegular(mode) S_ISREG(mode)
#endif

/* The file and where the C library stands in it, so that reading on from
 * there costs no seek. */
typedef struct Reader {
    FILE* file;
    uint64_t position;
    uint64_t size;
} Reader;

static inline size_t ReadAt(Reader* reader, uint64_t offset, void* out, size_t count) {
    if (offset >= reader->size) {
        return 0;
    }
    if (offset != reader->position && SeekFile(reader->file, offset) != 0) {
        return 0;
    }
    const size_t got = fread(out, 1, count, reader->file);
    reader->position = offset + got;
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
