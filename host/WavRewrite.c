/* SPDX-License-Identifier: MIT */
/*
 * A WAVE file read by RIFF's rules and written in the module's layout. See
 * WavRewrite.h.
 */
#include "WavRewrite.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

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
    static const char* const ids[] = {"OggS", "fLaC", "FORM"};
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        if (memcmp(header, ids[i], 4) == 0) {
            return 1;
        }
    }
    /* MP3: an ID3 tag, or a frame sync with no tag ahead of it. */
    return memcmp(header, "ID3", 3) == 0 || (header[0] == 0xFF && (header[1] & 0xE0) == 0xE0);
}

/* The member of the RIFF family whose file id this is; 0 for none. */
static int FormOf(const unsigned char* header, RewriteForm* form) {
    static const struct {
        const char* id;
        RewriteForm form;
    } forms[] = {{"RIFF", FORM_RIFF}, {"RIFX", FORM_RIFX}, {"RF64", FORM_RF64}, {"BW64", FORM_BW64}};
    for (size_t i = 0; i < sizeof forms / sizeof forms[0]; ++i) {
        if (memcmp(header, forms[i].id, 4) == 0 && memcmp(header + 8, "WAVE", 4) == 0) {
            *form = forms[i].form;
            return 1;
        }
    }
    return 0;
}

/* One reading of a file by RIFF's rules. */
typedef struct Scan {
    Reader reader;
    RewriteForm form;
    int haveSizes;     /* a "ds64" chunk was read */
    uint64_t dataSize; /* the "data" size it states */
} Scan;

static uint32_t Word32(const Scan* scan, const unsigned char* bytes) {
    return scan->form == FORM_RIFX ? Be32(bytes) : Le32(bytes);
}

static uint16_t Word16(const Scan* scan, const unsigned char* bytes) {
    return scan->form == FORM_RIFX ? Be16(bytes) : Le16(bytes);
}

/* How far a chain of headers read from some offset parses: */
enum {
    CHAIN_BROKEN, /* to a header that is cut or whose id is not printable */
    CHAIN_CUT,    /* to a chunk whose body the end of the file cuts short */
    CHAIN_WHOLE,  /* to a "data" header, or to the end of the file exactly */
};
#define CHAIN_HEADERS 64 /* a chain that parses this far is taken to hold */

/* How far the chain of headers from `offset` parses, `*budget` headers at
 * most. At an odd body it goes on by both readings, a pad byte's first, and
 * takes the one that parses further. */
static int ChainParses(Scan* scan, uint64_t offset, int* budget) {
    for (;;) {
        unsigned char header[8];
        if (offset == scan->reader.size || *budget <= 0) {
            return CHAIN_WHOLE;
        }
        --*budget;
        if (ReadAt(&scan->reader, offset, header, 8) != 8 || !IsPrintableId(header)) {
            return CHAIN_BROKEN;
        }
        if (memcmp(header, "data", 4) == 0) {
            return CHAIN_WHOLE;
        }
        const uint32_t size = Word32(scan, header + 4);
        const uint64_t next = offset + 8 + size;
        if (next > scan->reader.size) {
            return CHAIN_CUT;
        }
        if ((size & 1u) != 0) {
            const int padded = ChainParses(scan, next + 1, budget);
            const int unpadded = padded == CHAIN_WHOLE ? CHAIN_BROKEN : ChainParses(scan, next, budget);
            return padded >= unpadded ? padded : unpadded;
        }
        offset = next;
    }
}

/* After an odd body ending at `next`, whether a pad byte follows. RIFF pads
 * every odd body with one byte, which some writers leave out and others
 * fill with a byte other than 0 (a blank, 0x55), so the byte's value says
 * nothing: the reading that goes on is the one whose chain of headers parses
 * (to "data" or to the end of the file), and where both do, RIFF's rule. */
static int PadByteFollows(Scan* scan, uint64_t next) {
    int budget = CHAIN_HEADERS;
    const int padded = ChainParses(scan, next + 1, &budget);
    budget = CHAIN_HEADERS;
    return padded >= ChainParses(scan, next, &budget);
}

/* The registered sub-format's tag in an extensible record's GUID at
 * `guid`, or -1 where it is not one. sox writes RIFX's GUID with the tag
 * big-endian and the rest as RIFF has it; other writers state each of the
 * GUID's fields big-endian, which sox does not read (`*soxReads` 0). */
static int SubFormatTag(const Scan* scan, const unsigned char* guid, int* soxReads) {
    static const unsigned char kBigEndianTail[12] = {0x00, 0x00, 0x00, 0x10, 0x80, 0x00,
                                                     0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) == 0) {
        return Word16(scan, guid);
    }
    if (scan->form == FORM_RIFX && guid[0] == 0 && guid[1] == 0 &&
        memcmp(guid + 4, kBigEndianTail, sizeof kBigEndianTail) == 0) {
        *soxReads = 0;
        return Be16(guid + 2);
    }
    return -1;
}

/* The "fmt " chunk's fields: WAVEFORMATEX, and WAVEFORMATEXTENSIBLE's
 * where the tag is 0xFFFE and the body is long enough to hold them. */
static void ReadFormatFields(Scan* scan, uint64_t body, uint64_t held, RewritePlan* plan) {
    unsigned char record[EXTENSIBLE_SIZE] = {0};
    const size_t got = ReadAt(&scan->reader, body, record, held < EXTENSIBLE_SIZE ? (size_t)held : EXTENSIBLE_SIZE);
    plan->formatTag = Word16(scan, record);
    plan->channels = Word16(scan, record + 2);
    plan->rate = Word32(scan, record + 4);
    plan->bits = Word16(scan, record + 14);
    plan->validBits = plan->bits;
    plan->sampleTag = plan->formatTag;
    if (plan->formatTag == 0xFFFE) {
        plan->extensible = 1;
        if (got == EXTENSIBLE_SIZE) {
            plan->validBits = Word16(scan, record + 18);
            plan->channelMask = Word32(scan, record + 20);
            const int tag = SubFormatTag(scan, record + 24, &plan->soxReads);
            plan->subFormatKnown = tag >= 0;
            if (plan->subFormatKnown) {
                plan->sampleTag = (uint16_t)tag;
            }
        }
    }
}

/* The sizes an RF64 or BW64 file states in its "ds64" chunk: the RIFF
 * size, the "data" size, the frame count, each 64-bit little-endian; the
 * "data" size is the one a rewrite needs. */
static void ReadSizes(Scan* scan, uint64_t body, uint64_t held) {
    unsigned char sizes[16];
    if (held >= 16 && ReadAt(&scan->reader, body, sizes, 16) == 16) {
        scan->haveSizes = 1;
        scan->dataSize = Le64(sizes + 8);
    }
}

/* Whether a RIFX "LIST" body is a form type and whole entries (id,
 * big-endian size, body, pad byte), which a copy can restate
 * little-endian. */
static int ListParses(Scan* scan, uint64_t body, uint64_t size) {
    uint64_t position = body + 4;
    const uint64_t end = body + size;
    while (size >= 4 && position + 8 <= end) {
        unsigned char header[8];
        if (ReadAt(&scan->reader, position, header, 8) != 8) {
            return 0;
        }
        const uint64_t entry = 8 + (uint64_t)Be32(header + 4);
        position += entry + (entry & 1u);
    }
    return size >= 4 && (position == end || position == end + 1);
}

typedef void (*ChunkVisitor)(void* context, Scan* scan, const RewriteChunk* chunk);

/* Every chunk from byte 12 on, by RIFF's rules, to `visit`: the first
 * "fmt " and the first "data" wherever they lie, a pad byte after an odd
 * body where the reading goes on from it, and an end where a header is cut
 * or a body runs past the end of the file. Fills the plan's format and
 * samples. */
static void ScanChunks(Scan* scan, RewritePlan* plan, ChunkVisitor visit, void* context) {
    int haveFormat = 0;
    int haveData = 0;
    for (uint64_t position = 12;;) {
        unsigned char header[8];
        if (ReadAt(&scan->reader, position, header, 8) != 8) {
            break;
        }
        RewriteChunk chunk;
        chunk.offset = position;
        memcpy(chunk.id, header, 4);
        chunk.size = Word32(scan, header + 4);
        chunk.role = ROLE_DROPPED;
        const uint64_t body = position + 8;
        const int isData = memcmp(chunk.id, "data", 4) == 0;
        if (isData && chunk.size == 0xFFFFFFFFu && scan->haveSizes) {
            chunk.size = scan->dataSize;
        }
        const uint64_t there = scan->reader.size > body ? scan->reader.size - body : 0;
        chunk.held = there < chunk.size ? there : chunk.size;
        if (!haveFormat && memcmp(chunk.id, "fmt ", 4) == 0) {
            haveFormat = 1;
            chunk.role = ROLE_FORMAT;
            ReadFormatFields(scan, body, chunk.held, plan);
        } else if (!haveData && isData) {
            haveData = 1;
            chunk.role = ROLE_DATA;
            plan->dataOffset = body;
            plan->dataSize = chunk.size;
            plan->dataHeld = chunk.held;
        } else if (position == 12 && scan->form != FORM_RIFF && scan->form != FORM_RIFX &&
                   memcmp(chunk.id, "ds64", 4) == 0) {
            chunk.role = ROLE_SIZES;
            ReadSizes(scan, body, chunk.held);
        } else if (memcmp(chunk.id, "LIST", 4) == 0 && chunk.held == chunk.size &&
                   (scan->form != FORM_RIFX || ListParses(scan, body, chunk.size))) {
            chunk.role = ROLE_KEPT;
        }
        visit(context, scan, &chunk);
        if (chunk.held < chunk.size) {
            break; /* it runs past the end of the file: nothing follows it */
        }
        position = body + chunk.size;
        if ((chunk.size & 1u) != 0 && PadByteFollows(scan, position)) {
            ++position;
        }
    }
    if (!haveFormat) {
        Nothing(plan, "it has no \"fmt \" chunk");
    } else if (!haveData) {
        Nothing(plan, "it has no \"data\" chunk");
    }
}

/* The bytes of one sample, which RIFX states most significant first. */
static unsigned SampleWidth(const RewritePlan* plan) { return plan->bits > 8 ? (plan->bits + 7u) / 8u : 1u; }

/* What the kinds of chunk come to, and the first of them, for the notes. */
static void Tally(void* context, Scan* scan, const RewriteChunk* chunk) {
    RewritePlan* plan = (RewritePlan*)context;
    (void)scan;
    if (chunk->role == ROLE_KEPT) {
        ++plan->keptCount;
        plan->keptBytes += 8 + chunk->size + (chunk->size & 1u);
    } else if (chunk->role == ROLE_DROPPED) {
        ++plan->droppedCount;
    } else {
        return;
    }
    if (plan->listedCount < REWRITE_LISTED) {
        plan->listed[plan->listedCount++] = *chunk;
    }
}

/* What the scan found, as a kind of rewrite. */
static void Classify(RewritePlan* plan) {
    if (plan->kind == REWRITE_NONE) {
        return; /* no "fmt " or no "data" */
    }
    if (!plan->soxReads && plan->form == FORM_RIFX) {
        snprintf(plan->why, sizeof plan->why,
                 "sox, which would convert the samples, reads no RIFX file whose extensible sub-format is stated "
                 "big-endian");
    }
    if (plan->form == FORM_RIFX && plan->sampleTag == 1) {
        plan->dataHeld -= plan->dataHeld % SampleWidth(plan); /* whole samples, to turn round */
    }
    plan->riffSize = 4 + (8 + 16) + (8 + plan->dataHeld + (plan->dataHeld & 1u)) + plan->keptBytes;
    if (plan->dataHeld == 0) {
        Nothing(plan, "its \"data\" chunk holds no sample bytes");
    } else if (plan->extensible && !plan->subFormatKnown) {
        plan->kind = REWRITE_DECODE; /* a sub-format of its own: only its writer knows it */
    } else if (plan->sampleTag == 3) {
        plan->kind = REWRITE_FLOAT;
    } else if (plan->sampleTag != 1) {
        plan->kind = REWRITE_DECODE;
    } else if (plan->dataHeld > 0xFFFFFFFFu) {
        char why[sizeof plan->why];
        snprintf(why, sizeof why,
                 "its %llu sample bytes do not fit a RIFF file, whose \"data\" chunk states at most 4294967295",
                 (unsigned long long)plan->dataHeld);
        Nothing(plan, why);
    } else {
        plan->kind = REWRITE_INTEGER;
    }
}

void RewriteScanOpened(const WalkSource* source, RewritePlan* plan) {
    memset(plan, 0, sizeof *plan);
    Scan scan;
    memset(&scan, 0, sizeof scan);
    char why[sizeof plan->why];
    if (source->kind == WALK_FAILED) {
        snprintf(why, sizeof why, "it cannot be read: %s", strerror(source->error));
        Nothing(plan, why);
        return;
    }
    if (source->kind != WALK_REGULAR) {
        Nothing(plan, "it is not a regular file");
        return;
    }
    scan.reader.file = source->file;
    scan.reader.position = UINT64_MAX; /* where the stream stands is not known: the first read seeks */
    scan.reader.size = source->size;
    unsigned char header[12];
    plan->kind = REWRITE_INTEGER; /* until the scan finds otherwise */
    plan->soxReads = 1;
    if (ReadAt(&scan.reader, 0, header, 12) < 12) {
        Nothing(plan, "it is shorter than a RIFF header");
    } else if (FormOf(header, &scan.form)) {
        plan->soundFile = 1;
        plan->form = scan.form;
        if (scan.form == FORM_BW64) {
            plan->soxReads = 0;
            snprintf(plan->why, sizeof plan->why, "sox, which would convert the samples, reads no BW64 file");
        }
        ScanChunks(&scan, plan, Tally, plan);
        Classify(plan);
    } else if (IsOtherSoundFile(header)) {
        plan->soundFile = 1;
        plan->kind = REWRITE_OTHER_FILE;
    } else {
        Nothing(plan, "it is not a RIFF WAVE file");
    }
}

void RewriteScan(const WalkPathChar* path, RewritePlan* plan) {
    WalkSource source;
    WalkOpen(path, &source);
    RewriteScanOpened(&source, plan);
    WalkClose(&source);
}

/* ---- Writing ---------------------------------------------------------- */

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

/* Each `width`-byte sample of a block in the other byte order. */
static void TurnRound(unsigned char* block, size_t count, unsigned width) {
    for (size_t at = 0; width > 1 && at + width <= count; at += width) {
        for (unsigned i = 0; i < width / 2; ++i) {
            const unsigned char byte = block[at + i];
            block[at + i] = block[at + width - 1 - i];
            block[at + width - 1 - i] = byte;
        }
    }
}

/* A copy in progress: the file read again, and where the bytes go. */
typedef struct Copy {
    Holes holes;
    unsigned char* block;
    FILE* out;
    int status;         /* 0, 1 or 2 as RewriteCopy */
    uint32_t keptCount; /* the kept chunks copied */
    uint64_t keptBytes;
} Copy;

/* Copies `count` bytes from `offset` of the file to the output, each
 * `width`-byte sample turned round where `width` is more than 1 (`count`
 * is then whole samples). A block of zeros (a hole of a sparse file,
 * silence) is passed over by moving the position, so that a sparse file's
 * copy is sparse too; the last block is always written, so the file ends
 * where it should. */
static int CopyBytes(Copy* copy, Reader* reader, uint64_t offset, uint64_t count, unsigned width) {
    const size_t blockSize = COPY_BLOCK - COPY_BLOCK % width;
    for (uint64_t done = 0; done < count;) {
        const uint64_t data = NextData(copy->holes, offset + done);
        if (data > offset + done && count - done > width) {
            /* A hole: passed over up to the last sample, which is read. */
            uint64_t hole =
                data - (offset + done) < count - done - width ? data - (offset + done) : count - done - width;
            hole -= hole % width;
            if (hole > 0) {
                if (SeekOn(copy->out, hole) != 0) {
                    return 2;
                }
                done += hole;
                continue;
            }
        }
        const size_t step = count - done < blockSize ? (size_t)(count - done) : blockSize;
        if (ReadAt(reader, offset + done, copy->block, step) != step) {
            return 1; /* the file changed since it was scanned */
        }
        done += step;
        TurnRound(copy->block, step, width);
        if (done < count && IsZero(copy->block, step)) {
            if (SeekOn(copy->out, step) != 0) {
                return 2;
            }
        } else if (fwrite(copy->block, 1, step, copy->out) != step) {
            return 2;
        }
    }
    return 0;
}

/* A chunk header as RIFF states it. */
static int PutHeader(Copy* copy, const char id[4], uint32_t size) {
    unsigned char header[8];
    memcpy(header, id, 4);
    PutLe32(header + 4, size);
    return fwrite(header, 1, 8, copy->out) == 8 ? 0 : 2;
}

/* A pad byte after an odd body, as RIFF wants. */
static int PutPad(Copy* copy, uint64_t size) { return (size & 1u) != 0 && fputc(0, copy->out) == EOF ? 2 : 0; }

/* A RIFX "LIST" body (which the scan found whole): its form type, then each
 * entry with its size restated little-endian. */
static int CopyBigEndianList(Copy* copy, Reader* reader, uint64_t body, uint64_t size) {
    int status = CopyBytes(copy, reader, body, 4, 1);
    unsigned char header[8];
    for (uint64_t position = body + 4; status == 0 && position + 8 <= body + size;) {
        if (ReadAt(reader, position, header, 8) != 8) {
            return 1;
        }
        const uint32_t entry = Be32(header + 4);
        const uint64_t padded = (uint64_t)entry + (entry & 1u);
        const uint64_t rest = body + size - (position + 8);
        status = PutHeader(copy, (const char*)header, entry);
        if (status == 0) {
            status = CopyBytes(copy, reader, position + 8, padded < rest ? padded : rest, 1);
        }
        position += 8 + padded;
    }
    return status;
}

/* Each kept chunk, as the second scan meets it. */
static void CopyKept(void* context, Scan* scan, const RewriteChunk* chunk) {
    Copy* copy = (Copy*)context;
    if (chunk->role != ROLE_KEPT || copy->status != 0) {
        return;
    }
    ++copy->keptCount;
    copy->keptBytes += 8 + chunk->size + (chunk->size & 1u);
    copy->status = PutHeader(copy, chunk->id, (uint32_t)chunk->size);
    if (copy->status == 0) {
        copy->status = scan->form == FORM_RIFX ? CopyBigEndianList(copy, &scan->reader, chunk->offset + 8, chunk->size)
                                               : CopyBytes(copy, &scan->reader, chunk->offset + 8, chunk->size, 1);
    }
    if (copy->status == 0) {
        copy->status = PutPad(copy, chunk->size);
    }
}

int RewriteCopyOpened(const WalkSource* source, const RewritePlan* plan, FILE* out) {
    /* What follows "data": the kept chunks, each padded to an even size as
     * RIFF wants; the module stops reading at "data", so no pad there can
     * mislead it. A RIFF size that does not fit 32 bits is stated as the
     * largest one, as streaming writers do; the module does not read it. */
    const uint32_t align = (uint32_t)plan->channels * ((plan->bits + 7u) / 8u);
    unsigned char header[44];
    memcpy(header, "RIFF", 4);
    PutLe32(header + 4, plan->riffSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)plan->riffSize);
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

    Scan scan;
    memset(&scan, 0, sizeof scan);
    scan.reader.file = source->kind == WALK_REGULAR ? source->file : NULL;
    scan.reader.position = UINT64_MAX; /* where the stream stands is not known: the first read seeks */
    scan.reader.size = source->size;
    scan.form = plan->form;
    Copy copy;
    memset(&copy, 0, sizeof copy);
    copy.holes = OpenHoles(scan.reader.file);
    copy.block = malloc(COPY_BLOCK);
    copy.out = out;
    copy.status = scan.reader.file == NULL || copy.block == NULL ? 1 : 0;
    if (copy.status == 0) {
        const unsigned width = plan->form == FORM_RIFX ? SampleWidth(plan) : 1;
        copy.status = CopyBytes(&copy, &scan.reader, plan->dataOffset, plan->dataHeld, width);
    }
    if (copy.status == 0) {
        copy.status = PutPad(&copy, plan->dataHeld);
    }
    if (copy.status == 0) {
        /* The chunks after "data" as the first scan found them: the same
         * reading again, which copies the kept ones as it meets them. */
        RewritePlan again;
        memset(&again, 0, sizeof again);
        ScanChunks(&scan, &again, CopyKept, &copy);
        if (copy.status == 0 && (copy.keptCount != plan->keptCount || copy.keptBytes != plan->keptBytes)) {
            copy.status = 1; /* the file changed since it was scanned */
        }
    }
    free(copy.block);
    CloseHoles(copy.holes);
    return copy.status;
}

int RewriteCopy(const WalkPathChar* path, const RewritePlan* plan, FILE* out) {
    WalkSource source;
    WalkOpen(path, &source);
    const int status = RewriteCopyOpened(&source, plan, out);
    WalkClose(&source);
    return status;
}
