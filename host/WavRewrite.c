/* SPDX-License-Identifier: MIT */
/*
 * A WAVE file read by RIFF's rules and written in the module's layout. See
 * WavRewrite.h.
 */
#ifndef _WIN32
#define _GNU_SOURCE /* SEEK_DATA, in glibc's headers only on request */
#endif
#include "WavRewrite.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "WavRead.h"

#define EXTENSIBLE_SIZE 40    /* WAVEFORMATEXTENSIBLE: WAVEFORMATEX, cbSize 22 */
#define COPY_BLOCK (1u << 20) /* the samples go through in blocks of this many bytes */

/* The registered audio sub-formats of WAVE_FORMAT_EXTENSIBLE are the GUIDs
 * {0000XXXX-0000-0010-8000-00AA00389B71}, XXXX the format tag they stand
 * for: the first two bytes are that tag, the fourteen after it these. */
static const unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

static void Nothing(RewritePlan* plan, const char* why) {
    plan->kind = REWRITE_NONE;
    snprintf(plan->why, sizeof plan->why, "%s", why);
}

/* Sound files of other kinds that sox reads (with its usual format
 * libraries), by their first bytes. */
static int IsOtherSoundFile(const unsigned char* header) {
    static const char* const ids[] = {"OggS", "fLaC", "FORM", "RIFX"};
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        if (memcmp(header, ids[i], 4) == 0) {
            return 1;
        }
    }
    /* MP3: an ID3 tag, or a frame sync with no tag ahead of it. */
    return memcmp(header, "ID3", 3) == 0 || (header[0] == 0xFF && (header[1] & 0xE0) == 0xE0);
}

/* RIFF pads an odd-sized body with one byte, a zero. Some writers leave it
 * out (the module's own rule), and the next header then starts at once:
 * a byte there that is not 0 is no pad byte, unless the four bytes at it
 * make no id and the four one byte later do (a writer that pads with
 * something else). */
static int PadByteFollows(Reader* reader, uint64_t next) {
    unsigned char bytes[5];
    if (ReadAt(reader, next, bytes, 5) != 5 || bytes[0] == 0) {
        return 1;
    }
    return !IsPrintableId(bytes) && IsPrintableId(bytes + 1);
}

/* The "fmt " chunk's fields: WAVEFORMATEX, and WAVEFORMATEXTENSIBLE's
 * where the tag is 0xFFFE and the body is long enough to hold them. */
static void ReadFormatFields(Reader* reader, uint64_t body, uint64_t held, RewritePlan* plan) {
    unsigned char record[EXTENSIBLE_SIZE] = {0};
    const size_t got = ReadAt(reader, body, record, held < EXTENSIBLE_SIZE ? (size_t)held : EXTENSIBLE_SIZE);
    plan->formatTag = Le16(record);
    plan->channels = Le16(record + 2);
    plan->rate = Le32(record + 4);
    plan->bits = Le16(record + 14);
    plan->validBits = plan->bits;
    plan->sampleTag = plan->formatTag;
    if (plan->formatTag == 0xFFFE) {
        plan->extensible = 1;
        if (got == EXTENSIBLE_SIZE) {
            plan->validBits = Le16(record + 18);
            plan->channelMask = Le32(record + 20);
            plan->subFormatKnown = memcmp(record + 26, kSubFormatTail, sizeof kSubFormatTail) == 0;
            if (plan->subFormatKnown) {
                plan->sampleTag = Le16(record + 24);
            }
        }
    }
}

/* Every chunk from byte 12 on, by RIFF's rules: the first "fmt " and the
 * first "data" wherever they lie, a pad byte after an odd body, and an end
 * where a header is cut or a body runs past the end of the file. */
static void ScanChunks(Reader* reader, RewritePlan* plan) {
    int haveFormat = 0;
    int haveData = 0;
    for (uint64_t position = 12;;) {
        unsigned char header[8];
        if (ReadAt(reader, position, header, 8) != 8) {
            break;
        }
        RewriteChunk chunk;
        chunk.offset = position;
        memcpy(chunk.id, header, 4);
        chunk.size = Le32(header + 4);
        chunk.role = ROLE_DROPPED;
        const uint64_t body = position + 8;
        const uint64_t there = reader->size > body ? reader->size - body : 0;
        const uint64_t held = there < chunk.size ? there : chunk.size;
        if (!haveFormat && memcmp(chunk.id, "fmt ", 4) == 0) {
            haveFormat = 1;
            chunk.role = ROLE_FORMAT;
            ReadFormatFields(reader, body, held, plan);
        } else if (!haveData && memcmp(chunk.id, "data", 4) == 0) {
            haveData = 1;
            chunk.role = ROLE_DATA;
            plan->dataOffset = body;
            plan->dataSize = chunk.size;
            plan->dataHeld = held;
        } else if (memcmp(chunk.id, "LIST", 4) == 0 && held == chunk.size) {
            chunk.role = ROLE_KEPT;
        }
        if (plan->chunkCount < REWRITE_CHUNKS) {
            plan->chunks[plan->chunkCount++] = chunk;
        } else {
            ++plan->chunksUnlisted;
        }
        if (held < chunk.size) {
            break; /* it runs past the end of the file: nothing follows it */
        }
        position = body + chunk.size;
        if ((chunk.size & 1u) != 0 && PadByteFollows(reader, position)) {
            ++position;
        }
    }
    if (!haveFormat) {
        Nothing(plan, "it has no \"fmt \" chunk");
    } else if (!haveData) {
        Nothing(plan, "it has no \"data\" chunk");
    } else if (plan->dataHeld == 0) {
        Nothing(plan, "its \"data\" chunk holds no sample bytes");
    } else if (plan->extensible && !plan->subFormatKnown) {
        plan->kind = REWRITE_DECODE; /* a sub-format of its own: only its writer knows it */
    } else if (plan->sampleTag == 1) {
        plan->kind = REWRITE_INTEGER;
    } else if (plan->sampleTag == 3) {
        plan->kind = REWRITE_FLOAT;
    } else {
        plan->kind = REWRITE_DECODE;
    }
}

void RewriteScan(const WalkPathChar* path, RewritePlan* plan) {
    memset(plan, 0, sizeof *plan);
    Reader reader = {NULL, 0, 0};
    StatStruct status;
    char why[sizeof plan->why];
    if (StatPath(path, &status) != 0) {
        snprintf(why, sizeof why, "it cannot be read: %s", strerror(errno));
    } else if (!IsRegular(status.st_mode)) {
        snprintf(why, sizeof why, "it is not a regular file");
    } else if ((reader.file = OpenPath(path)) == NULL) {
        snprintf(why, sizeof why, "it cannot be read: %s", strerror(errno));
    }
    if (reader.file == NULL) {
        Nothing(plan, why);
        return;
    }
    reader.size = (uint64_t)status.st_size;
    unsigned char header[12];
    if (ReadAt(&reader, 0, header, 12) < 12) {
        Nothing(plan, "it is shorter than a RIFF header");
    } else if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) {
        if (IsOtherSoundFile(header)) {
            plan->kind = REWRITE_OTHER_FILE;
        } else {
            Nothing(plan, "it is not a RIFF WAVE file");
        }
    } else {
        ScanChunks(&reader, plan);
    }
    fclose(reader.file);
}

/* ---- Writing ---------------------------------------------------------- */

#ifdef _WIN32
#define SeekOn(file, count) _fseeki64(file, (__int64)(count), SEEK_CUR)
#else
#define SeekOn(file, count) fseeko(file, (off_t)(count), SEEK_CUR)
#endif

/* The holes of a sparse file, where the system tells them (SEEK_DATA, on a
 * descriptor of its own so that the C library's reading is not moved):
 * reading a hole costs the kernel as much as reading data. */
typedef struct Holes {
    int fd; /* -1 where holes are not known */
} Holes;

static Holes OpenHoles(const WalkPathChar* path) {
    Holes holes = {-1};
#if !defined(_WIN32) && defined(SEEK_DATA)
    holes.fd = open(path, O_RDONLY);
#else
    (void)path;
#endif
    return holes;
}

static void CloseHoles(Holes holes) {
#if !defined(_WIN32) && defined(SEEK_DATA)
    if (holes.fd >= 0) {
        close(holes.fd);
    }
#else
    (void)holes;
#endif
}

/* Where the first byte at or after `offset` that is not in a hole lies;
 * `offset` itself where that is not known. */
static uint64_t NextData(Holes holes, uint64_t offset) {
#if !defined(_WIN32) && defined(SEEK_DATA)
    if (holes.fd >= 0) {
        const off_t data = lseek(holes.fd, (off_t)offset, SEEK_DATA);
        if (data >= 0) {
            return (uint64_t)data;
        }
        if (errno == ENXIO) {
            return UINT64_MAX; /* a hole up to the end of the file */
        }
    }
#else
    (void)holes;
#endif
    return offset;
}

static void PutLe16(unsigned char* out, uint16_t value) {
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
}

static void PutLe32(unsigned char* out, uint32_t value) {
    PutLe16(out, (uint16_t)value);
    PutLe16(out + 2, (uint16_t)(value >> 16));
}

static int IsZero(const unsigned char* block, size_t count) {
    return count == 0 || (block[0] == 0 && memcmp(block, block + 1, count - 1) == 0);
}

/* Copies `count` bytes from `offset` of the file to `out`, and a pad byte
 * after an odd count. A block of zeros (a hole of a sparse file, silence)
 * is passed over by moving the position, so that a sparse file's copy is
 * sparse too; the last block is always written, so the file ends where it
 * should. 0, 1 or 2 as RewriteCopy. */
static int CopyBody(Reader* reader, Holes holes, uint64_t offset, uint64_t count, unsigned char* block, FILE* out) {
    for (uint64_t done = 0; done < count;) {
        const uint64_t data = NextData(holes, offset + done);
        if (data > offset + done && count - done > 1) {
            /* A hole: passed over up to the last byte, which is read. */
            const uint64_t hole = data - (offset + done) < count - done - 1 ? data - (offset + done) : count - done - 1;
            if (SeekOn(out, hole) != 0) {
                return 2;
            }
            done += hole;
            continue;
        }
        const size_t step = count - done < COPY_BLOCK ? (size_t)(count - done) : COPY_BLOCK;
        if (ReadAt(reader, offset + done, block, step) != step) {
            return 1; /* the file changed since it was scanned */
        }
        done += step;
        if (done < count && IsZero(block, step)) {
            if (SeekOn(out, step) != 0) {
                return 2;
            }
        } else if (fwrite(block, 1, step, out) != step) {
            return 2;
        }
    }
    return (count & 1u) != 0 && fputc(0, out) == EOF ? 2 : 0;
}

int RewriteCopy(const WalkPathChar* path, const RewritePlan* plan, FILE* out) {
    /* What follows "data": the kept chunks, each padded to an even size as
     * RIFF wants; the module stops reading at "data", so no pad there can
     * mislead it. */
    uint64_t riffSize = 4 + (8 + 16) + (8 + plan->dataHeld + (plan->dataHeld & 1u));
    for (int i = 0; i < plan->chunkCount; ++i) {
        if (plan->chunks[i].role == ROLE_KEPT) {
            riffSize += 8 + (uint64_t)plan->chunks[i].size + (plan->chunks[i].size & 1u);
        }
    }
    /* A RIFF size that does not fit 32 bits is stated as the largest one,
     * as streaming writers do; the module does not read it. */
    const uint32_t align = (uint32_t)plan->channels * ((plan->bits + 7u) / 8u);
    unsigned char header[44];
    memcpy(header, "RIFF", 4);
    PutLe32(header + 4, riffSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)riffSize);
    memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, plan->channels);
    PutLe32(header + 24, plan->rate);
    PutLe32(header + 28, plan->rate * align);
    PutLe16(header + 32, (uint16_t)align);
    PutLe16(header + 34, plan->bits);
    memcpy(header + 36, "data", 4);
    PutLe32(header + 40, (uint32_t)plan->dataHeld);
    if (fwrite(header, 1, sizeof header, out) != sizeof header) {
        return 2;
    }

    Reader reader = {OpenPath(path), 0, UINT64_MAX};
    const Holes holes = OpenHoles(path);
    unsigned char* block = malloc(COPY_BLOCK);
    int status = reader.file == NULL || block == NULL ? 1 : 0;
    if (status == 0) {
        status = CopyBody(&reader, holes, plan->dataOffset, plan->dataHeld, block, out);
    }
    for (int i = 0; status == 0 && i < plan->chunkCount; ++i) {
        const RewriteChunk* chunk = &plan->chunks[i];
        if (chunk->role == ROLE_KEPT) {
            if (ReadAt(&reader, chunk->offset, block, 8) != 8 || memcmp(block, chunk->id, 4) != 0) {
                status = 1;
            } else if (fwrite(block, 1, 8, out) != 8) {
                status = 2;
            } else {
                status = CopyBody(&reader, holes, chunk->offset + 8, chunk->size, block, out);
            }
        }
    }
    free(block);
    CloseHoles(holes);
    if (reader.file != NULL) {
        fclose(reader.file);
    }
    return status;
}
