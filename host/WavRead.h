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
