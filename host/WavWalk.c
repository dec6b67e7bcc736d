/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's own walk of a WAVE file: the module's rules, read with the C
 * library, to name the first one a file breaks. See WavWalk.h.
 *
 * The rules, as a host meets them:
 *   - bytes 0-3 are "RIFF", 8-11 "WAVE" (4-7, the size, are not looked at);
 *   - from byte 12, chunk headers (4-byte id, 4-byte little-endian body
 *     size) follow each other with no pad byte after an odd-sized body;
 *   - the first "fmt " chunk's first min(size, 18) bytes are the format
 *     record, whose tag must be 1 (PCM);
 *   - after the rest of that chunk, the walk goes on to the first "data"
 *     chunk; one before "fmt " is never looked at again;
 *   - positions are 32-bit: a skip of a nonzero size to 0xFFFFFFFF or beyond
 *     ends the walk, and a first sample byte there is not found.
 *
 * The file is in three parts: the verdict (Judge and FindChunk), which
 * applies those rules with 64-bit positions and records where and why the
 * walk stops; the words, which make the reason, the warning and the walk's
 * end from that record alone; and WalkFile, which joins them.
 */
#include "WavWalk.h"

#include <errno.h>
#include <string.h>

#include "WavRead.h"

#define POSITION_LIMIT 0xFFFFFFFFull /* the first position the module cannot reach */
#define RECORD_SIZE 18               /* the format record: WAVEFORMATEX */
#define BEYOND_32_BITS "beyond the module's 32-bit positions (the last it reaches is 4294967294)"

/* ---- What the walk records ---------------------------------------------- */

/* Where the walk stopped, when the file does not open. */
typedef enum Stop {
    STOP_NONE,          /* it opens */
    STOP_SYSTEM,        /* the file cannot be looked at (`systemError`) */
    STOP_DIRECTORY,     /* it is a directory */
    STOP_NOT_REGULAR,   /* a FIFO or a device */
    STOP_SHORT_HEADER,  /* fewer than 12 bytes */
    STOP_NOT_RIFF,      /* bytes 0-3 */
    STOP_NOT_WAVE,      /* bytes 8-11 */
    STOP_NO_CHUNK,      /* the walk for `target` met the end of the file */
    STOP_SKIP_BEYOND,   /* ... or a skip of `last` to `stopOffset`, beyond 32 bits */
    STOP_CUT_IN_TAG,    /* the file ends before the whole format tag */
    STOP_NOT_PCM,       /* a format tag other than 1 */
    STOP_FORMAT_BEYOND, /* the rest of "fmt " ends at `stopOffset`, beyond 32 bits */
    STOP_CUT_IN_FORMAT, /* the file ends inside "fmt " */
    STOP_SAMPLES_BEYOND /* the first sample byte, at `stopOffset`, lies beyond 32 bits */
} Stop;

/* A chunk header as the file holds it. */
typedef struct ChunkSeen {
    uint64_t offset; /* of the header */
    char id[4];
    uint32_t size;
} ChunkSeen;

/* An odd-sized body that a writer followed with a pad byte: the module reads
 * the next header at the pad byte, one byte early. */
typedef struct PadByte {
    int found;
    ChunkSeen chunk;
    uint64_t nextOffset; /* where the module reads the next header */
    char early[4];       /* the id it finds there */
    char late[4];        /* the id one byte later */
} PadByte;

/* The facts the words are made from. */
typedef struct Findings {
    Stop stop;
    int systemError;          /* errno, for STOP_SYSTEM */
    unsigned char header[12]; /* the file header, `headerBytes` of it read */
    size_t headerBytes;
    const char* target;        /* the chunk the walk looked for when it stopped */
    ChunkSeen last;            /* the last chunk skipped (size 0 before any) */
    uint64_t stopOffset;       /* where the walk stopped, or would have moved */
    uint64_t dataBeforeFormat; /* a "data" header met ahead of "fmt ", or 0 */
    PadByte pad;               /* the first pad byte met */
    ChunkSeen format;          /* the "fmt " chunk */
    uint32_t formatHeld;       /* of its record, the bytes the file holds */
} Findings;

/* One walk of one file. */
typedef struct Walk {
    Reader reader;
    WalkVerdict* verdict;
    Findings found;
    WalkVisitor visit;
    void* context;
} Walk;

static void Visit(const Walk* walk, const ChunkSeen* chunk, const WalkFormat* format) {
    if (walk->visit != NULL) {
        WalkChunk seen;
        seen.offset = chunk->offset;
        memcpy(seen.id, chunk->id, 4);
        seen.size = chunk->size;
        seen.format = format;
        walk->visit(walk->context, &seen);
    }
}

/* Notes an odd body whose pad byte throws the next header off by one: the
 * four bytes after the byte that follows the body make an id where the
 * four at it do not, or they are "fmt " or "data", the chunks the walk
 * looks for (a writer may pad with a blank or 0x55, which makes an id of
 * the four at it too). */
static void NotePadByte(Walk* walk, const ChunkSeen* chunk, uint64_t next) {
    PadByte* pad = &walk->found.pad;
    unsigned char bytes[5];
    if (pad->found || (chunk->size & 1u) == 0 || ReadAt(&walk->reader, next, bytes, 5) != 5) {
        return;
    }
    const int sought = memcmp(bytes + 1, "fmt ", 4) == 0 || memcmp(bytes + 1, "data", 4) == 0;
    if (IsPrintableId(bytes + 1) && (sought || !IsPrintableId(bytes))) {
        pad->found = 1;
        pad->chunk = *chunk;
        pad->nextOffset = next;
        memcpy(pad->early, bytes, 4);
        memcpy(pad->late, bytes + 1, 4);
    }
}

/* The format record at `body`: the first min(size, 18) bytes, 0 past what
 * the file holds. Returns how many bytes the file held of them. */
static uint32_t ReadFormat(Reader* reader, uint64_t body, uint32_t size, WalkFormat* format) {
    unsigned char record[RECORD_SIZE] = {0};
    const uint32_t asked = size < RECORD_SIZE ? size : RECORD_SIZE;
    const uint32_t got = (uint32_t)ReadAt(reader, body, record, asked);
    memset(format, 0, sizeof *format);
    format->formatTag = Le16(record);
    format->channelCount = Le16(record + 2);
    format->sampleRate = Le32(record + 4);
    format->bitsPerSample = Le16(record + 14);
    /* WAVE_FORMAT_EXTENSIBLE names its sub-format in a GUID at body offset
     * 24, whose first two bytes are the format tag it stands for. */
    unsigned char sub[2];
    if (format->formatTag == 0xFFFE && size >= 26 && ReadAt(reader, body + 24, sub, 2) == 2) {
        format->hasSubFormat = 1;
        format->subFormatTag = Le16(sub);
    }
    return got;
}

/* ---- The verdict ---------------------------------------------------------- */

static int Stopped(Findings* found, Stop stop) {
    found->stop = stop;
    return 0;
}

/* Walks the headers from `*position` to the first chunk `target`: 1 with
 * `*chunk` its header and `*position` at its body; 0 where the end of the
 * file, or a skip past 32-bit positions, comes first. */
static int FindChunk(Walk* walk, const char* target, uint64_t* position, ChunkSeen* chunk) {
    Findings* found = &walk->found;
    found->target = target;
    for (;;) {
        unsigned char header[8];
        found->stopOffset = *position;
        if (ReadAt(&walk->reader, *position, header, 8) != 8) {
            return Stopped(found, STOP_NO_CHUNK);
        }
        chunk->offset = *position;
        memcpy(chunk->id, header, 4);
        chunk->size = Le32(header + 4);
        *position += 8;
        if (memcmp(chunk->id, target, 4) == 0) {
            return 1;
        }
        Visit(walk, chunk, NULL);
        if (memcmp(chunk->id, "data", 4) == 0 && strcmp(target, "fmt ") == 0 && found->dataBeforeFormat == 0) {
            found->dataBeforeFormat = chunk->offset;
        }
        found->last = *chunk;
        if (chunk->size != 0 && *position + chunk->size >= POSITION_LIMIT) {
            found->stopOffset = *position + chunk->size;
            return Stopped(found, STOP_SKIP_BEYOND);
        }
        *position += chunk->size;
        NotePadByte(walk, chunk, *position);
    }
}

/* The module's rules in their order: fills the verdict's answers and
 * format, and records where the walk stops. 1 when the file opens. */
static int Judge(Walk* walk) {
    WalkVerdict* verdict = walk->verdict;
    Findings* found = &walk->found;
    found->headerBytes = ReadAt(&walk->reader, 0, found->header, 12);
    if (found->headerBytes < 12) {
        return Stopped(found, STOP_SHORT_HEADER);
    }
    if (memcmp(found->header, "RIFF", 4) != 0) {
        return Stopped(found, STOP_NOT_RIFF);
    }
    if (memcmp(found->header + 8, "WAVE", 4) != 0) {
        return Stopped(found, STOP_NOT_WAVE);
    }
    uint64_t position = 12;
    if (!FindChunk(walk, "fmt ", &position, &found->format)) {
        return 0;
    }
    const ChunkSeen* format = &found->format;
    verdict->formatSize = format->size;
    found->formatHeld = ReadFormat(&walk->reader, position, format->size, &verdict->format);
    Visit(walk, format, &verdict->format);
    if (verdict->format.formatTag != 1) {
        return Stopped(found, format->size >= 2 && found->formatHeld < 2 ? STOP_CUT_IN_TAG : STOP_NOT_PCM);
    }
    verdict->accepted = 1;

    /* On past the rest of the format chunk, from the end of what was read. */
    const uint32_t rest = format->size - (format->size < RECORD_SIZE ? format->size : RECORD_SIZE);
    position += found->formatHeld + rest;
    found->stopOffset = position;
    if (rest != 0 && position >= POSITION_LIMIT) {
        return Stopped(found, STOP_FORMAT_BEYOND);
    }
    if (format->offset + 8 + format->size > verdict->fileSize) {
        return Stopped(found, STOP_CUT_IN_FORMAT); /* the walk would go on from the end */
    }
    found->last = *format;
    NotePadByte(walk, format, position);

    ChunkSeen data;
    if (!FindChunk(walk, "data", &position, &data)) {
        return 0;
    }
    Visit(walk, &data, NULL);
    found->stopOffset = position;
    if (position >= POSITION_LIMIT) {
        return Stopped(found, STOP_SAMPLES_BEYOND);
    }
    verdict->opens = 1;
    verdict->dataOffset = position;
    verdict->dataSize = data.size;
    return 1;
}

/* ---- The words ------------------------------------------------------------ */

/* "s" after a count other than one. */
static const char* Plural(uint64_t count) { return count == 1 ? "" : "s"; }

void WalkIdText(const char id[4], char* out) {
    static const char hex[] = "0123456789abcdef";
    *out++ = '"';
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = (unsigned char)id[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            *out++ = (char)c;
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    *out++ = '"';
    *out = '\0';
}

/* Registered format tags that WAVE files carry, as Microsoft's list of
 * them (mmreg.h) names them. */
static const char* FormatTagName(uint16_t tag) {
    static const struct {
        uint16_t tag;
        const char* name;
    } known[] = {
        {0x0000, "WAVE_FORMAT_UNKNOWN"},
        {0x0001, "PCM"},
        {0x0002, "Microsoft ADPCM"},
        {0x0003, "IEEE float"},
        {0x0006, "A-law"},
        {0x0007, "mu-law"},
        {0x0008, "DTS"},
        {0x0010, "OKI ADPCM"},
        {0x0011, "IMA ADPCM"},
        {0x0022, "DSP Group TrueSpeech"},
        {0x0031, "GSM 6.10"},
        {0x0040, "G.721 ADPCM"},
        {0x0050, "MPEG"},
        {0x0055, "MPEG layer 3"},
        {0x0092, "Dolby AC-3 over S/PDIF"},
        {0x0160, "Windows Media Audio 1"},
        {0x0161, "Windows Media Audio 2"},
        {0x0162, "Windows Media Audio 9 Professional"},
        {0x0163, "Windows Media Audio 9 Lossless"},
        {0x1600, "MPEG-2/4 AAC in ADTS"},
        {0x1610, "MPEG-4 HE-AAC"},
        {0x2000, "AC-3 (WAVE_FORMAT_DVM)"},
        {0x674F, "Ogg Vorbis, mode 1"},
        {0x6750, "Ogg Vorbis, mode 2"},
        {0x6751, "Ogg Vorbis, mode 3"},
        {0x676F, "Ogg Vorbis, mode 1+"},
        {0x6770, "Ogg Vorbis, mode 2+"},
        {0x6771, "Ogg Vorbis, mode 3+"},
        {0xF1AC, "FLAC"},
        {0xFFFE, "WAVE_FORMAT_EXTENSIBLE"},
        {0xFFFF, "WAVE_FORMAT_DEVELOPMENT"},
    };
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (known[i].tag == tag) {
            return known[i].name;
        }
    }
    return NULL;
}

void WalkFormatTagText(uint16_t tag, char* out, size_t size) {
    const char* name = FormatTagName(tag);
    /* Below 10 decimal and hexadecimal agree; above, tags are listed in hex. */
    if (tag < 10) {
        snprintf(out, size, name ? "%u (%s)" : "%u", (unsigned)tag, name);
    } else {
        snprintf(out, size, name ? "0x%04x (%s)" : "0x%04x", (unsigned)tag, name);
    }
}

/* Why a walk for the target chunk found none: "no "data" chunk after the
 * "fmt " chunk: the file ends at offset 52". */
static void NoChunkWords(const Findings* found, uint64_t fileSize, char* out, size_t size) {
    char missing[160];
    char id[20];
    if (strcmp(found->target, "fmt ") == 0) {
        snprintf(missing, sizeof missing, "no \"fmt \" chunk before the end of the file");
    } else if (found->dataBeforeFormat != 0) {
        snprintf(missing, sizeof missing,
                 "no \"data\" chunk after the \"fmt \" chunk (the one at offset %llu lies before it, and the "
                 "module never looks back)",
                 (unsigned long long)found->dataBeforeFormat);
    } else {
        snprintf(missing, sizeof missing, "no \"data\" chunk after the \"fmt \" chunk");
    }
    if (found->stopOffset > fileSize && found->last.size != 0) {
        WalkIdText(found->last.id, id);
        snprintf(out, size,
                 "%s: the chunk %s at offset %llu states %lu byte%s, running past the end of the file (%llu bytes)",
                 missing, id, (unsigned long long)found->last.offset, (unsigned long)found->last.size,
                 Plural(found->last.size), (unsigned long long)fileSize);
    } else {
        snprintf(out, size, "%s: the file ends at offset %llu", missing, (unsigned long long)fileSize);
    }
}

/* A skip that would pass 32-bit positions. */
static void SkipBeyondWords(const Findings* found, char* out, size_t size) {
    char id[20];
    WalkIdText(found->last.id, id);
    snprintf(out, size,
             "the chunk %s at offset %llu states a size of %lu byte%s: skipping it would move to offset "
             "%llu, " BEYOND_32_BITS,
             id, (unsigned long long)found->last.offset, (unsigned long)found->last.size, Plural(found->last.size),
             (unsigned long long)found->stopOffset);
}

/* A walk for a chunk that failed: its own reason, or first the pad byte met
 * on the way, which is what threw it off. */
static void WalkFailedWords(const Findings* found, const char* why, WalkVerdict* verdict) {
    const PadByte* pad = &found->pad;
    char id[20];
    char early[20];
    char late[20];
    if (!pad->found) {
        snprintf(verdict->reason, sizeof verdict->reason, "%s", why);
        return;
    }
    WalkIdText(pad->chunk.id, id);
    WalkIdText(pad->early, early);
    WalkIdText(pad->late, late);
    snprintf(verdict->reason, sizeof verdict->reason,
             "the chunk %s at offset %llu has an odd size (%lu) and a pad byte after it: the module reads no "
             "pad byte, so it reads the next header at offset %llu and finds %s there; one byte later is %s",
             id, (unsigned long long)pad->chunk.offset, (unsigned long)pad->chunk.size,
             (unsigned long long)pad->nextOffset, early, late);
}

/* A file that ends inside its "fmt " chunk. */
static void CutInFormatWords(const Findings* found, const char* what, WalkVerdict* verdict) {
    const uint64_t body = found->format.offset + 8;
    snprintf(verdict->reason, sizeof verdict->reason,
             "the file ends at offset %llu, inside the \"fmt \" chunk at offset %llu, which states %lu byte%s and "
             "finds %llu: %s",
             (unsigned long long)verdict->fileSize, (unsigned long long)found->format.offset,
             (unsigned long)found->format.size, Plural(found->format.size),
             (unsigned long long)(verdict->fileSize - body), what);
    snprintf(verdict->end, sizeof verdict->end, "inside the \"fmt \" chunk, where the file ends");
}

/* A format tag other than PCM's. */
static void NotPcmWords(const Findings* found, WalkVerdict* verdict) {
    const WalkFormat* f = &verdict->format;
    char what[160];
    if (found->format.size < 2) {
        snprintf(what, sizeof what, "missing (the chunk's body holds %lu byte%s)", (unsigned long)found->format.size,
                 Plural(found->format.size));
    } else if (f->formatTag == 0xFFFE && f->hasSubFormat) {
        const char* sub = FormatTagName(f->subFormatTag);
        snprintf(what, sizeof what, "0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is %s%s0x%04x)", sub ? sub : "",
                 sub ? ", tag " : "tag ", (unsigned)f->subFormatTag);
    } else {
        WalkFormatTagText(f->formatTag, what, sizeof what);
    }
    snprintf(verdict->reason, sizeof verdict->reason,
             "the format tag at offset %llu is %s: only tag 1 (PCM, WAVE_FORMAT_PCM) is read",
             (unsigned long long)(found->format.offset + 8), what);
    snprintf(verdict->end, sizeof verdict->end, "at the \"fmt \" chunk, whose format is not PCM");
}

/* The reason, the warning and the walk's end, from what the walk recorded. */
static void Explain(const Findings* found, WalkVerdict* verdict) {
    char why[400];
    char id[20];
    switch (found->stop) {
        case STOP_SYSTEM:
            snprintf(verdict->reason, sizeof verdict->reason, "%s", strerror(found->systemError));
            snprintf(verdict->end, sizeof verdict->end, "before the file: %s", verdict->reason);
            break;
        case STOP_DIRECTORY:
            snprintf(verdict->reason, sizeof verdict->reason, "it is a directory");
            snprintf(verdict->end, sizeof verdict->end, "before the file: it is a directory");
            break;
        case STOP_NOT_REGULAR:
            snprintf(verdict->reason, sizeof verdict->reason, "it is not a regular file (a FIFO or a device)");
            snprintf(verdict->end, sizeof verdict->end, "before the file: it is not a regular file");
            break;
        case STOP_SHORT_HEADER:
            snprintf(verdict->reason, sizeof verdict->reason, "the file is shorter than a RIFF header: %lu of 12 bytes",
                     (unsigned long)found->headerBytes);
            snprintf(verdict->end, sizeof verdict->end, "before the file header: the file holds %lu byte%s",
                     (unsigned long)found->headerBytes, Plural(found->headerBytes));
            break;
        case STOP_NOT_RIFF: {
            const OtherFile* other = OtherFileOf(found->header);
            WalkIdText((const char*)found->header, id);
            snprintf(verdict->reason, sizeof verdict->reason, "the first four bytes are %s, not \"RIFF\"%s%s", id,
                     other ? ": " : "", other ? other->what : "");
            snprintf(verdict->end, sizeof verdict->end, "at the file header, which is not RIFF");
            break;
        }
        case STOP_NOT_WAVE:
            WalkIdText((const char*)found->header + 8, id);
            snprintf(verdict->reason, sizeof verdict->reason, "the form type at offset 8 is %s, not \"WAVE\"%s", id,
                     memcmp(found->header + 8, "AVI ", 4) == 0 ? ": an AVI file" : "");
            snprintf(verdict->end, sizeof verdict->end, "at the file header, whose form type is not WAVE");
            break;
        case STOP_NO_CHUNK:
            NoChunkWords(found, verdict->fileSize, why, sizeof why);
            WalkFailedWords(found, why, verdict);
            snprintf(verdict->end, sizeof verdict->end, "with %s", why);
            break;
        case STOP_SKIP_BEYOND:
            SkipBeyondWords(found, why, sizeof why);
            WalkFailedWords(found, why, verdict);
            snprintf(verdict->end, sizeof verdict->end, "with no \"%s\" chunk found: %s", found->target, why);
            break;
        case STOP_CUT_IN_TAG:
            CutInFormatWords(found, "its format tag is not there whole", verdict);
            break;
        case STOP_NOT_PCM:
            NotPcmWords(found, verdict);
            break;
        case STOP_FORMAT_BEYOND:
            snprintf(verdict->reason, sizeof verdict->reason,
                     "the \"fmt \" chunk at offset %llu states a size of %lu bytes: skipping it would move to offset "
                     "%llu, " BEYOND_32_BITS,
                     (unsigned long long)found->format.offset, (unsigned long)found->format.size,
                     (unsigned long long)found->stopOffset);
            snprintf(verdict->end, sizeof verdict->end, "after the \"fmt \" chunk, whose size runs " BEYOND_32_BITS);
            break;
        case STOP_CUT_IN_FORMAT:
            CutInFormatWords(found, "no \"data\" chunk can follow", verdict);
            break;
        case STOP_SAMPLES_BEYOND:
            snprintf(verdict->reason, sizeof verdict->reason,
                     "the \"data\" chunk's header at offset %llu ends at 4 GiB or past it: its first sample byte "
                     "would lie at offset %llu, " BEYOND_32_BITS,
                     (unsigned long long)(found->stopOffset - 8), (unsigned long long)found->stopOffset);
            snprintf(verdict->end, sizeof verdict->end, "at the \"data\" chunk, whose samples lie " BEYOND_32_BITS);
            break;
        case STOP_NONE: {
            const uint64_t there =
                verdict->fileSize > verdict->dataOffset ? verdict->fileSize - verdict->dataOffset : 0;
            snprintf(verdict->end, sizeof verdict->end,
                     "at the \"data\" chunk: the first sample byte lies at offset %llu",
                     (unsigned long long)verdict->dataOffset);
            if (verdict->dataSize > there) {
                snprintf(verdict->warning, sizeof verdict->warning,
                         "the \"data\" chunk states %lu byte%s, but the file holds %llu after its first sample byte "
                         "(offset %llu)",
                         (unsigned long)verdict->dataSize, Plural(verdict->dataSize), (unsigned long long)there,
                         (unsigned long long)verdict->dataOffset);
            }
            break;
        }
    }
}

/* ---- The walk of one file ------------------------------------------------ */

void WalkOpen(const WalkPathChar* path, WalkSource* source) {
    memset(source, 0, sizeof *source);
    StatStruct status;
    if (path == NULL || StatPath(path, &status) != 0) {
        source->kind = WALK_FAILED;
        source->error = path == NULL ? EINVAL : errno;
    } else if (IsDirectory(status.st_mode)) {
        source->kind = WALK_DIRECTORY;
    } else if (!IsRegular(status.st_mode)) {
        /* A FIFO or a device: reading one could wait for a writer or never
         * end, and the module never makes one the current file. */
        source->kind = WALK_NOT_REGULAR;
    } else if ((source->file = OpenPath(path)) == NULL) {
        source->kind = WALK_FAILED;
        source->error = errno;
    } else {
        source->kind = WALK_REGULAR;
        source->size = (uint64_t)status.st_size;
    }
}

void WalkClose(WalkSource* source) {
    if (source->file != NULL) {
        fclose(source->file);
        source->file = NULL;
    }
}

int WalkOpened(const WalkSource* source, WalkVerdict* verdict, WalkVisitor visit, void* context) {
    Walk walk;
    memset(&walk, 0, sizeof walk);
    memset(verdict, 0, sizeof *verdict);
    walk.verdict = verdict;
    walk.visit = visit;
    walk.context = context;
    if (source->kind == WALK_FAILED) {
        walk.found.stop = STOP_SYSTEM;
        walk.found.systemError = source->error;
    } else if (source->kind == WALK_DIRECTORY) {
        walk.found.stop = STOP_DIRECTORY;
    } else if (source->kind == WALK_NOT_REGULAR) {
        walk.found.stop = STOP_NOT_REGULAR;
    } else {
        walk.reader.file = source->file;
        walk.reader.position = UINT64_MAX; /* where the stream stands is not known: the first read seeks */
        walk.reader.size = source->size;
        verdict->fileSize = walk.reader.size;
        Judge(&walk);
    }
    Explain(&walk.found, verdict);
    return verdict->opens;
}

int WalkFile(const WalkPathChar* path, WalkVerdict* verdict, WalkVisitor visit, void* context) {
    WalkSource source;
    WalkOpen(path, &source);
    const int opens = WalkOpened(&source, verdict, visit, context);
    WalkClose(&source);
    return opens;
}
