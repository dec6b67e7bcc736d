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

/* A WAVE file of the RIFF family, or another kind of sound file that the
 * walk names (a kind no fix converts is a sound file all the same), by the
 * first 12 bytes. */
static int IsSoundHeader(const unsigned char* header) {
    RewriteForm form;
    return FormOf(header, &form) || OtherFileOf(header) != NULL;
}

int IsSoundFile(const WalkSource* source) {
    if (source->kind != WALK_REGULAR) {
        return 0;
    }
    static Reader reader;
    memset(&reader, 0, sizeof reader);
    reader.file = source->file;
    reader.position = UINT64_MAX; /* where the stream stands is not known: the first read seeks */
    reader.size = source->size;
    unsigned char header[12];
    return ReadAt(&reader, 0, header, 12) == 12 && IsSoundHeader(header);
}

/* What the look-ahead after odd bodies has learned, by offset (see
 * PadByteFollows): for the odd body that ends there, how far the better
 * of its two readings parses and whether that is the padded one; for a
 * header that a chain passed, how far the chain from it parses. */
enum { KEY_HEADER, KEY_ODD_END };

/* One slot of the table, 0 where free: the key (1 + offset * 2 + its kind)
 * above three bits of what was learned, the chain's reach (2 bits) and
 * whether the padded reading is taken (1 bit). Offsets fit 60 bits. */
typedef uint64_t Learned;
#define LEARNED_KEY(slot) ((slot) >> 3)
#define LEARNED_CHAIN(slot) ((int)((slot) >> 1 & 3u))
#define LEARNED_PADDED(slot) ((int)((slot)&1u))

/* An odd body's two readings being judged: the padded one (stage 0), the
 * unpadded one (stage 1), then both known (stage 2). */
typedef struct Judging {
    uint64_t end;  /* of the odd body */
    size_t marked; /* the first header on the pending list that the stage's reading passed */
    unsigned char stage;
    unsigned char padded; /* how far each reading parses */
    unsigned char unpadded;
} Judging;

/* One reading of a file by RIFF's rules. */
typedef struct Scan {
    Reader reader;
    RewriteForm form;
    int haveSizes;     /* a "ds64" chunk was read */
    uint64_t dataSize; /* the "data" size it states */
    int outOfMemory;   /* the look-ahead could not keep what it learned */
    Learned* learned;  /* an open-addressed table of `capacity` slots, a power of 2 */
    size_t capacity;
    size_t count;
    Judging* judging; /* the odd bodies being judged, the innermost last */
    size_t depth;
    size_t judgingRoom;
    uint64_t* pending; /* headers passed, to learn once their chain's end is known */
    size_t pendingCount;
    size_t pendingRoom;
} Scan;

static void FreeScan(Scan* scan) {
    free(scan->learned);
    free(scan->judging);
    free(scan->pending);
}

static uint32_t Word32(const Scan* scan, const unsigned char* bytes) {
    return scan->form == FORM_RIFX ? Be32(bytes) : Le32(bytes);
}

static uint16_t Word16(const Scan* scan, const unsigned char* bytes) {
    return scan->form == FORM_RIFX ? Be16(bytes) : Le16(bytes);
}

/* ---- The look-ahead after odd bodies ----------------------------------------- */

/* How far a chain of headers read from some offset parses, worst first: */
enum {
    CHAIN_BROKEN, /* to a header whose id is not printable, or that cannot be read */
    CHAIN_CUT,    /* to a chunk whose body the end of the file cuts short */
    CHAIN_STRAY,  /* to the end of the file but for a few stray bytes, fewer than a header */
    CHAIN_WHOLE,  /* to a "data" header, or to the end of the file exactly */
};
/* A run of even bodies is learned every this many headers (for the first
 * LEARNED_LIMIT / 2 of them that one judging passes), so that a chain that
 * joins it part way reads at most this many of its headers again. */
#define CHECKPOINT_HEADERS 64
/* A chain that parses through this many odd bodies is taken to hold, so
 * that the look-ahead's memory is bounded whatever the file ... */
#define JUDGING_DEPTH 4096
/* ... and so is what it learned: past this many, all of it is forgotten
 * (the scan has passed most of it) and learned again where asked. */
#define LEARNED_LIMIT (1u << 16)

/* Room for one more of `size`-byte items in `*items`, which holds `room`. */
static int Room(Scan* scan, void** items, size_t* room, size_t used, size_t size) {
    if (used < *room) {
        return 1;
    }
    const size_t more = *room == 0 ? 64 : *room * 2;
    void* grown = more <= SIZE_MAX / size ? realloc(*items, more * size) : NULL;
    if (grown == NULL) {
        scan->outOfMemory = 1;
        return 0;
    }
    *items = grown;
    *room = more;
    return 1;
}

static size_t Slot(const Scan* scan, uint64_t key) {
    size_t slot = (size_t)((key * 0x9E3779B97F4A7C15ull) >> 20) & (scan->capacity - 1);
    while (scan->learned[slot] != 0 && LEARNED_KEY(scan->learned[slot]) != key) {
        slot = (slot + 1) & (scan->capacity - 1);
    }
    return slot;
}

/* What was learned of the offset, 0 where nothing was. */
static Learned Recall(const Scan* scan, int kind, uint64_t offset) {
    return scan->capacity == 0 ? 0 : scan->learned[Slot(scan, 1 + offset * 2 + (uint64_t)kind)];
}

static void Learn(Scan* scan, int kind, uint64_t offset, int chain, int padded) {
    if (scan->count * 2 >= scan->capacity) {
        /* Kept at most half full, so that a search ends soon. */
        const size_t capacity = scan->capacity == 0 ? 1024 : scan->capacity * 2;
        Learned* old = scan->learned;
        const size_t oldCapacity = scan->capacity;
        scan->learned = capacity <= SIZE_MAX / sizeof *old ? calloc(capacity, sizeof *old) : NULL;
        if (scan->learned == NULL) {
            scan->learned = old;
            scan->outOfMemory = 1;
            return;
        }
        scan->capacity = capacity;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (old[i] != 0) {
                scan->learned[Slot(scan, LEARNED_KEY(old[i]))] = old[i];
            }
        }
        free(old);
    }
    const uint64_t key = 1 + offset * 2 + (uint64_t)kind;
    Learned* learned = &scan->learned[Slot(scan, key)];
    scan->count += *learned == 0;
    *learned = key << 3 | (uint64_t)chain << 1 | (uint64_t)(padded != 0);
}

/* Follows the chain of headers from `offset` over even bodies: 0 with
 * `*chain` how far it parses, where it ends or meets a header learned
 * before; 1 with `*end` the end of the first odd body, where it forks.
 * Every CHECKPOINT_HEADERS headers it puts one on the pending list. */
static int FollowEven(Scan* scan, uint64_t offset, int* chain, uint64_t* end) {
    for (unsigned passed = 0;; ++passed) {
        const Learned learned = Recall(scan, KEY_HEADER, offset);
        if (learned != 0) {
            *chain = LEARNED_CHAIN(learned);
            return 0;
        }
        if (passed > 0 && passed % CHECKPOINT_HEADERS == 0 && scan->pendingCount < LEARNED_LIMIT / 2 &&
            Room(scan, (void**)&scan->pending, &scan->pendingRoom, scan->pendingCount, sizeof *scan->pending)) {
            scan->pending[scan->pendingCount++] = offset;
        }
        unsigned char header[8];
        if (offset == scan->reader.size) {
            *chain = CHAIN_WHOLE;
            return 0;
        }
        if (scan->reader.size - offset < 8) {
            *chain = CHAIN_STRAY;
            return 0;
        }
        if (ReadAt(&scan->reader, offset, header, 8) != 8 || !IsPrintableId(header)) {
            *chain = CHAIN_BROKEN;
            return 0;
        }
        if (memcmp(header, "data", 4) == 0) {
            *chain = CHAIN_WHOLE;
            return 0;
        }
        const uint32_t size = Word32(scan, header + 4);
        const uint64_t next = offset + 8 + size;
        if (next > scan->reader.size) {
            *chain = CHAIN_CUT;
            return 0;
        }
        if ((size & 1u) != 0) {
            *end = next;
            return 1;
        }
        offset = next;
    }
}

/* The reading of the innermost odd body's current stage parses to `chain`:
 * so do the headers it passed. */
static void Settle(Scan* scan, int chain) {
    Judging* judging = &scan->judging[scan->depth - 1];
    for (size_t i = judging->marked; i < scan->pendingCount; ++i) {
        Learn(scan, KEY_HEADER, scan->pending[i], chain, 0);
    }
    scan->pendingCount = judging->marked;
    if (judging->stage == 0) {
        judging->padded = (unsigned char)chain;
        judging->stage = chain == CHAIN_WHOLE ? 2 : 1; /* nothing parses further */
    } else {
        judging->unpadded = (unsigned char)chain;
        judging->stage = 2;
    }
}

static int Judge(Scan* scan, uint64_t end) {
    if (!Room(scan, (void**)&scan->judging, &scan->judgingRoom, scan->depth, sizeof *scan->judging)) {
        return 0;
    }
    Judging* judging = &scan->judging[scan->depth++];
    judging->end = end;
    judging->stage = 0;
    judging->padded = CHAIN_BROKEN;
    judging->unpadded = CHAIN_BROKEN;
    return 1;
}

/* After an odd body ending at `end`, whether a pad byte follows. RIFF pads
 * every odd body with one byte, which some writers leave out and others
 * fill with a byte other than 0 (a blank, 0x55), so the byte's value says
 * nothing: the reading that goes on is the one whose chain of headers
 * parses further (to "data" or to the end of the file, then to the end
 * but for a few stray bytes, then to a chunk cut short), and where both
 * parse as far, RIFF's rule. A chain forks again at each odd body on it,
 * so the judging of one odd body waits on those after it; each is judged
 * once and learned, and the scan, which meets them next, finds them
 * judged, which keeps the cost linear in the headers. */
static int PadByteFollows(Scan* scan, uint64_t end) {
    Learned known = Recall(scan, KEY_ODD_END, end);
    if (known != 0) {
        return LEARNED_PADDED(known);
    }
    if (scan->count >= LEARNED_LIMIT) {
        memset(scan->learned, 0, scan->capacity * sizeof *scan->learned);
        scan->count = 0;
    }
    if (!Judge(scan, end)) {
        return 1;
    }
    int padded = 1;
    while (scan->depth > 0 && !scan->outOfMemory) {
        Judging* judging = &scan->judging[scan->depth - 1];
        if (judging->stage == 2) {
            const int chain = judging->padded >= judging->unpadded ? judging->padded : judging->unpadded;
            padded = judging->padded >= judging->unpadded;
            Learn(scan, KEY_ODD_END, judging->end, chain, padded);
            if (--scan->depth > 0) {
                Settle(scan, chain);
            }
            continue;
        }
        int chain = CHAIN_BROKEN;
        uint64_t fork = 0;
        judging->marked = scan->pendingCount;
        if (FollowEven(scan, judging->end + (judging->stage == 0), &chain, &fork)) {
            known = Recall(scan, KEY_ODD_END, fork);
            if (known == 0 && scan->depth < JUDGING_DEPTH) {
                Judge(scan, fork);
                continue;
            }
            chain = known != 0 ? LEARNED_CHAIN(known) : CHAIN_WHOLE;
        }
        Settle(scan, chain);
    }
    scan->depth = 0;
    scan->pendingCount = 0;
    return scan->outOfMemory ? 1 : padded;
}

/* The registered sub-format's tag in an extensible record's GUID at
 * `guid`, or -1 where it is not one. sox writes RIFX's GUID with the tag
 * big-endian and the rest as RIFF has it; other writers state each of the
 * GUID's fields big-endian, which sox does not read (said in the plan). */
static int SubFormatTag(const Scan* scan, const unsigned char* guid, RewritePlan* plan) {
    static const unsigned char kBigEndianTail[12] = {0x00, 0x00, 0x00, 0x10, 0x80, 0x00,
                                                     0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) == 0) {
        return Word16(scan, guid);
    }
    if (scan->form == FORM_RIFX && guid[0] == 0 && guid[1] == 0 &&
        memcmp(guid + 4, kBigEndianTail, sizeof kBigEndianTail) == 0) {
        if (plan->soxReads) {
            plan->soxReads = 0;
            snprintf(plan->why, sizeof plan->why,
                     "sox, which would convert the samples, reads no RIFX file whose extensible sub-format is "
                     "stated big-endian");
        }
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
        if (got < EXTENSIBLE_SIZE && plan->soxReads) {
            plan->soxReads = 0;
            snprintf(plan->why, sizeof plan->why,
                     "its \"fmt \" chunk is extensible but holds %lu of the record's %u bytes, and sox, which would "
                     "convert the samples, reads no such file",
                     (unsigned long)got, EXTENSIBLE_SIZE);
        }
        if (got == EXTENSIBLE_SIZE) {
            plan->validBits = Word16(scan, record + 18);
            plan->channelMask = Word32(scan, record + 20);
            const int tag = SubFormatTag(scan, record + 24, plan);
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
 * little-endian. Another body is copied as it is: only its writer knows
 * what its numbers are. */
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
        } else if (memcmp(chunk.id, "LIST", 4) == 0 && chunk.held == chunk.size) {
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

/* Integer samples as the rewrite writes them: behind a canonical header
 * whose block align and byte rate are the frame's size and the rate
 * times it, and in whole frames, as every reader counts them. A file
 * whose fields make no such header, or no frame, is not rewritten: no
 * reader (sox, Python's wave, the module) takes what would come of it. */
static void IntegerPlan(RewritePlan* plan) {
    const uint64_t sample = (plan->bits + 7u) / 8u;
    const uint64_t frame = plan->channels * sample;
    char why[sizeof plan->why];
    why[0] = '\0';
    if (plan->channels == 0) {
        snprintf(why, sizeof why, "its \"fmt \" chunk states 0 channels, which no reader takes");
    } else if (plan->bits == 0) {
        snprintf(why, sizeof why, "its \"fmt \" chunk states 0 bits per sample, which no reader takes");
    } else if (frame > 0xFFFFu) {
        snprintf(why, sizeof why,
                 "a frame of its %u channels of %u bytes is %llu bytes, more than the 65535 that a \"fmt \" "
                 "chunk's block align states",
                 (unsigned)plan->channels, (unsigned)sample, (unsigned long long)frame);
    } else if (frame * plan->rate > 0xFFFFFFFFu) {
        snprintf(why, sizeof why,
                 "its byte rate (%lu frames of %llu bytes a second) is %llu, more than the 4294967295 that a "
                 "\"fmt \" chunk states",
                 (unsigned long)plan->rate, (unsigned long long)frame, (unsigned long long)(frame * plan->rate));
    } else if (plan->dataHeld < frame) {
        snprintf(why, sizeof why, "its \"data\" chunk holds %llu byte%s, less than one frame of %llu",
                 (unsigned long long)plan->dataHeld, plan->dataHeld == 1 ? "" : "s", (unsigned long long)frame);
    } else if (plan->dataHeld > 0xFFFFFFFFu) {
        snprintf(why, sizeof why,
                 "its %llu sample bytes do not fit a RIFF file, whose \"data\" chunk states at most 4294967295",
                 (unsigned long long)plan->dataHeld);
    }
    if (why[0] != '\0') {
        Nothing(plan, why);
        return;
    }
    plan->partialBytes = (uint32_t)(plan->dataHeld % frame);
    plan->dataHeld -= plan->partialBytes;
    plan->riffSize = 4 + (8 + 16) + (8 + plan->dataHeld + (plan->dataHeld & 1u)) + plan->keptBytes;
    plan->kind = REWRITE_INTEGER;
}

/* What the scan found, as a kind of rewrite. */
static void Classify(RewritePlan* plan) {
    if (plan->kind == REWRITE_NONE) {
        return; /* no "fmt " or no "data" */
    }
    if (plan->dataHeld == 0) {
        Nothing(plan, "its \"data\" chunk holds no sample bytes");
    } else if (plan->extensible && !plan->subFormatKnown) {
        plan->kind = REWRITE_DECODE; /* a sub-format of its own: only its writer knows it */
    } else if (plan->sampleTag == 3) {
        plan->kind = REWRITE_FLOAT;
    } else if (plan->sampleTag != 1) {
        plan->kind = REWRITE_DECODE;
    } else {
        IntegerPlan(plan);
    }
    /* sox, too, refuses a file of no channels, and float samples of no
     * bits (where an encoding's bits may well be 0: GSM 6.10 states so). */
    const int noBits = plan->kind == REWRITE_FLOAT && plan->bits == 0;
    if ((plan->kind == REWRITE_FLOAT || plan->kind == REWRITE_DECODE) && (plan->channels == 0 || noBits) &&
        plan->soxReads) {
        plan->soxReads = 0;
        snprintf(plan->why, sizeof plan->why, "its \"fmt \" chunk states 0 %s, which no reader takes",
                 plan->channels == 0 ? "channels" : "bits per sample");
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
        plan->form = scan.form;
        if (scan.form == FORM_BW64) {
            plan->soxReads = 0;
            snprintf(plan->why, sizeof plan->why, "sox, which would convert the samples, reads no BW64 file");
        }
        ScanChunks(&scan, plan, Tally, plan);
        Classify(plan);
    } else if (OtherFileOf(header) != NULL && OtherFileOf(header)->use == OTHER_SOX) {
        plan->kind = REWRITE_OTHER_FILE;
        plan->soxType = OtherFileOf(header)->soxType;
    } else {
        Nothing(plan, "it is not a RIFF WAVE file");
    }
    if (scan.outOfMemory) {
        Nothing(plan, "wavinfo cannot allocate the memory its reading of the chunks takes");
    }
    FreeScan(&scan);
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

/* The bytes of one sample, which RIFX states most significant first. */
static unsigned SampleWidth(const RewritePlan* plan) { return plan->bits > 8 ? (plan->bits + 7u) / 8u : 1u; }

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
        const uint64_t body = chunk->offset + 8;
        copy->status = scan->form == FORM_RIFX && ListParses(scan, body, chunk->size)
                           ? CopyBigEndianList(copy, &scan->reader, body, chunk->size)
                           : CopyBytes(copy, &scan->reader, body, chunk->size, 1);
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
        if (copy.status == 0 && scan.outOfMemory) {
            errno = ENOMEM;
            copy.status = 1;
        } else if (copy.status == 0 && (copy.keptCount != plan->keptCount || copy.keptBytes != plan->keptBytes)) {
            copy.status = 1; /* the file changed since it was scanned */
        }
    }
    FreeScan(&scan);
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
