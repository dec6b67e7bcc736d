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
 */
#include "WavWalk.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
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

#define POSITION_LIMIT 0xFFFFFFFFull /* the first position the module cannot reach */
#define RECORD_SIZE 18               /* the format record: WAVEFORMATEX */
#define BEYOND_32_BITS "beyond the module's 32-bit positions (the last it reaches is 4294967294)"

/* The file and where the C library stands in it, so that reading on from
 * there costs no seek. */
typedef struct Reader {
    FILE* file;
    uint64_t position;
    uint64_t size;
} Reader;

static size_t ReadAt(Reader* reader, uint64_t offset, void* out, size_t count) {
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

static uint32_t Le32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static uint16_t Le16(const unsigned char* bytes) { return (uint16_t)(bytes[0] | bytes[1] << 8); }

/* A chunk header as the file holds it, for the visitor. */
static void MakeHeader(unsigned char* header, const char* id, uint32_t size) {
    memcpy(header, id, 4);
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = (unsigned char)(size >> (8 * i));
    }
}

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

static int IsPrintableId(const unsigned char* id) {
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] >= 0x7F) {
            return 0;
        }
    }
    return 1;
}

/* "s" after a count other than one. */
static const char* Plural(uint64_t count) { return count == 1 ? "" : "s"; }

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

/* What a file that is not RIFF WAVE more likely is, from its first bytes. */
static const char* KnownFileId(const unsigned char* bytes) {
    static const struct {
        const char* id;
        size_t length;
        const char* what;
    } known[] = {
        {"OggS", 4, "an Ogg file"},
        {"fLaC", 4, "a FLAC file"},
        {"RF64", 4, "an RF64 file, WAVE with 64-bit sizes"},
        {"RIFX", 4, "a big-endian RIFF file"},
        {"riff", 4, "a Sony Wave64 file or a lower-case id"},
        {"FORM", 4, "an AIFF or other IFF file"},
        {"ID3", 3, "an MP3 file with an ID3 tag"},
    };
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (memcmp(bytes, known[i].id, known[i].length) == 0) {
            return known[i].what;
        }
    }
    if (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) {
        return "an MPEG audio stream"; /* a frame sync, with no tag ahead of it */
    }
    return NULL;
}

/* An odd-sized body that a writer followed with a pad byte: the module reads
 * the next header at the pad byte, one byte early. */
typedef struct PadByte {
    int found;
    uint64_t chunkOffset;
    char chunkId[4];
    uint32_t chunkSize;
    uint64_t nextOffset; /* where the module reads the next header */
    char early[4];       /* the id it finds there */
    char late[4];        /* the id one byte later */
} PadByte;

typedef struct WalkState {
    Reader reader;
    WalkVerdict* walk;
    WalkVisitor visit;
    void* context;
    PadByte pad;
    uint64_t dataBeforeFormat; /* offset of a "data" header met ahead of "fmt ", or 0 */
    /* The last chunk skipped, for a walk that ends past the end of the file. */
    uint64_t skippedOffset;
    char skippedId[4];
    uint32_t skippedSize;
} WalkState;

static void Visit(WalkState* walker, uint64_t offset, const unsigned char* header, const WalkFormat* format) {
    if (walker->visit != NULL) {
        WalkChunk chunk;
        chunk.offset = offset;
        memcpy(chunk.id, header, 4);
        chunk.size = Le32(header + 4);
        chunk.format = format;
        walker->visit(walker->context, &chunk);
    }
}

/* Notes an odd body whose pad byte throws the next header off by one: the
 * byte after the body is 0 and the four after it make an id where the four
 * at it do not. */
static void NotePadByte(WalkState* walker, uint64_t offset, const unsigned char* header, uint64_t next) {
    unsigned char bytes[5];
    if (walker->pad.found || (Le32(header + 4) & 1u) == 0 || ReadAt(&walker->reader, next, bytes, 5) != 5) {
        return;
    }
    if (bytes[0] == 0 && IsPrintableId(bytes + 1) && !IsPrintableId(bytes)) {
        walker->pad.found = 1;
        walker->pad.chunkOffset = offset;
        memcpy(walker->pad.chunkId, header, 4);
        walker->pad.chunkSize = Le32(header + 4);
        walker->pad.nextOffset = next;
        memcpy(walker->pad.early, bytes, 4);
        memcpy(walker->pad.late, bytes + 1, 4);
    }
}

/* The reason a walk for `target` failed with the cursor at `position`, as
 * the first rule broken: a pad byte met on the way comes first. */
static void WalkFailed(WalkState* walker, const char* target, const char* why) {
    WalkVerdict* walk = walker->walk;
    char id[20];
    char early[20];
    char late[20];
    if (walker->pad.found) {
        WalkIdText(walker->pad.chunkId, id);
        WalkIdText(walker->pad.early, early);
        WalkIdText(walker->pad.late, late);
        snprintf(walk->reason, sizeof walk->reason,
                 "the chunk %s at offset %llu has an odd size (%lu) and a pad byte after it: the module reads no "
                 "pad byte, so it reads the next header at offset %llu and finds %s there; one byte later is %s",
                 id, (unsigned long long)walker->pad.chunkOffset, (unsigned long)walker->pad.chunkSize,
                 (unsigned long long)walker->pad.nextOffset, early, late);
    } else {
        snprintf(walk->reason, sizeof walk->reason, "%s", why);
    }
    snprintf(walk->end, sizeof walk->end, "no \"%s\" chunk found: %s", target, why);
}

/* Walks from the header at `*position` to the first chunk with id `target`.
 * 1 with `*position` at its body and `*size` its stated size; 0 with the
 * reason filled in. */
static int FindChunk(WalkState* walker, const char* target, const char* after, uint64_t* position, uint32_t* size) {
    char why[300];
    char id[20];
    for (;;) {
        unsigned char header[8];
        const uint64_t offset = *position;
        if (ReadAt(&walker->reader, offset, header, 8) != 8) {
            if (offset > walker->reader.size && walker->skippedSize != 0) {
                WalkIdText(walker->skippedId, id);
                snprintf(why, sizeof why,
                         "no \"%s\" chunk%s: the chunk %s at offset %llu states %lu byte%s, running past the end "
                         "of the file (%llu bytes)",
                         target, after, id, (unsigned long long)walker->skippedOffset,
                         (unsigned long)walker->skippedSize, Plural(walker->skippedSize),
                         (unsigned long long)walker->reader.size);
            } else {
                snprintf(why, sizeof why, "no \"%s\" chunk%s: the file ends at offset %llu", target, after,
                         (unsigned long long)walker->reader.size);
            }
            WalkFailed(walker, target, why);
            return 0;
        }
        *size = Le32(header + 4);
        *position = offset + 8;
        if (memcmp(header, target, 4) == 0) {
            return 1;
        }
        Visit(walker, offset, header, NULL);
        if (memcmp(header, "data", 4) == 0 && strcmp(target, "fmt ") == 0 && walker->dataBeforeFormat == 0) {
            walker->dataBeforeFormat = offset;
        }
        if (*size != 0 && *position + *size >= POSITION_LIMIT) {
            WalkIdText((const char*)header, id);
            snprintf(why, sizeof why,
                     "the chunk %s at offset %llu states a size of %lu byte%s: skipping it would move to offset "
                     "%llu, " BEYOND_32_BITS,
                     id, (unsigned long long)offset, (unsigned long)*size, Plural(*size),
                     (unsigned long long)(*position + *size));
            WalkFailed(walker, target, why);
            return 0;
        }
        *position += *size;
        walker->skippedOffset = offset;
        memcpy(walker->skippedId, header, 4);
        walker->skippedSize = *size;
        NotePadByte(walker, offset, header, *position);
    }
}

/* The format record at `body`: the first min(size, 18) bytes, 0 past what
 * the file holds. Returns how many bytes the file held of them. */
static uint32_t ReadFormat(WalkState* walker, uint64_t body, uint32_t size, WalkFormat* format) {
    unsigned char record[RECORD_SIZE] = {0};
    const uint32_t asked = size < RECORD_SIZE ? size : RECORD_SIZE;
    const uint32_t got = (uint32_t)ReadAt(&walker->reader, body, record, asked);
    memset(format, 0, sizeof *format);
    format->formatTag = Le16(record);
    format->channelCount = Le16(record + 2);
    format->sampleRate = Le32(record + 4);
    format->bitsPerSample = Le16(record + 14);
    /* WAVE_FORMAT_EXTENSIBLE names its sub-format in a GUID at body offset
     * 24, whose first two bytes are the format tag it stands for. */
    unsigned char sub[2];
    if (format->formatTag == 0xFFFE && size >= 26 && ReadAt(&walker->reader, body + 24, sub, 2) == 2) {
        format->hasSubFormat = 1;
        format->subFormatTag = Le16(sub);
    }
    return got;
}

/* A file that ends inside its "fmt " chunk, in words. */
static void CutInFormat(WalkVerdict* walk, uint64_t body, uint32_t size, const char* what) {
    snprintf(walk->reason, sizeof walk->reason,
             "the file ends at offset %llu, inside the \"fmt \" chunk at offset %llu, which states %lu byte%s and "
             "finds %llu: %s",
             (unsigned long long)walk->fileSize, (unsigned long long)(body - 8), (unsigned long)size, Plural(size),
             (unsigned long long)(walk->fileSize - body), what);
    snprintf(walk->end, sizeof walk->end, "inside the \"fmt \" chunk, where the file ends");
}

static void RefuseFormat(WalkVerdict* walk, uint64_t body, uint32_t size, uint32_t held) {
    const WalkFormat* f = &walk->format;
    char what[160];
    if (size >= 2 && held < 2) {
        CutInFormat(walk, body, size, "its format tag is not there whole");
        return;
    }
    if (size < 2) {
        snprintf(what, sizeof what, "missing (the chunk's body holds %lu byte%s)", (unsigned long)size, Plural(size));
    } else if (f->formatTag == 0xFFFE && f->hasSubFormat) {
        const char* sub = FormatTagName(f->subFormatTag);
        snprintf(what, sizeof what, "0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is %s%s0x%04x)", sub ? sub : "",
                 sub ? ", tag " : "tag ", (unsigned)f->subFormatTag);
    } else {
        WalkFormatTagText(f->formatTag, what, sizeof what);
    }
    snprintf(walk->reason, sizeof walk->reason,
             "the format tag at offset %llu is %s: only tag 1 (PCM, WAVE_FORMAT_PCM) is read", (unsigned long long)body,
             what);
    snprintf(walk->end, sizeof walk->end, "at the \"fmt \" chunk, whose format is not PCM");
}

static void WalkChunks(WalkState* walker) {
    WalkVerdict* walk = walker->walk;
    unsigned char header[12] = {0};
    const size_t got = ReadAt(&walker->reader, 0, header, 12);
    char id[20];
    if (got < 12) {
        snprintf(walk->reason, sizeof walk->reason, "the file is shorter than a RIFF header: %lu of 12 bytes",
                 (unsigned long)got);
        snprintf(walk->end, sizeof walk->end, "before the file header: the file holds %lu byte%s", (unsigned long)got,
                 Plural(got));
        return;
    }
    if (memcmp(header, "RIFF", 4) != 0) {
        const char* known = KnownFileId(header);
        WalkIdText((const char*)header, id);
        snprintf(walk->reason, sizeof walk->reason, "the first four bytes are %s, not \"RIFF\"%s%s", id,
                 known ? ": " : "", known ? known : "");
        snprintf(walk->end, sizeof walk->end, "at the file header, which is not RIFF");
        return;
    }
    if (memcmp(header + 8, "WAVE", 4) != 0) {
        WalkIdText((const char*)header + 8, id);
        snprintf(walk->reason, sizeof walk->reason, "the form type at offset 8 is %s, not \"WAVE\"%s", id,
                 memcmp(header + 8, "AVI ", 4) == 0 ? ": an AVI file" : "");
        snprintf(walk->end, sizeof walk->end, "at the file header, whose form type is not WAVE");
        return;
    }

    uint64_t position = 12;
    uint32_t formatSize = 0;
    if (!FindChunk(walker, "fmt ", " before the end of the file", &position, &formatSize)) {
        return;
    }
    const uint64_t formatBody = position;
    const uint32_t held = ReadFormat(walker, formatBody, formatSize, &walk->format);
    unsigned char formatHeader[8];
    MakeHeader(formatHeader, "fmt ", formatSize);
    Visit(walker, formatBody - 8, formatHeader, &walk->format);
    if (walk->format.formatTag != 1) {
        RefuseFormat(walk, formatBody, formatSize, held);
        return;
    }
    walk->accepted = 1;

    /* On past the rest of the format chunk to "data". */
    const uint32_t asked = formatSize < RECORD_SIZE ? formatSize : RECORD_SIZE;
    const uint32_t rest = formatSize - asked;
    position = formatBody + held + rest;
    if (rest != 0 && position >= POSITION_LIMIT) {
        snprintf(walk->reason, sizeof walk->reason,
                 "the \"fmt \" chunk at offset %llu states a size of %lu bytes: skipping it would move to offset "
                 "%llu, " BEYOND_32_BITS,
                 (unsigned long long)(formatBody - 8), (unsigned long)formatSize, (unsigned long long)position);
        snprintf(walk->end, sizeof walk->end, "after the \"fmt \" chunk, whose size runs " BEYOND_32_BITS);
        return;
    }
    if (formatBody + formatSize > walk->fileSize) {
        /* The walk would go on from the end of the file. */
        CutInFormat(walk, formatBody, formatSize, "no \"data\" chunk can follow");
        return;
    }
    walker->skippedOffset = formatBody - 8;
    memcpy(walker->skippedId, "fmt ", 4);
    walker->skippedSize = formatSize;
    NotePadByte(walker, formatBody - 8, formatHeader, position);

    char after[120] = " after the \"fmt \" chunk";
    if (walker->dataBeforeFormat != 0) {
        snprintf(after, sizeof after,
                 " after the \"fmt \" chunk (the one at offset %llu lies before it, and the "
                 "module never looks back)",
                 (unsigned long long)walker->dataBeforeFormat);
    }
    uint32_t dataSize = 0;
    if (!FindChunk(walker, "data", after, &position, &dataSize)) {
        return;
    }
    unsigned char dataHeader[8];
    MakeHeader(dataHeader, "data", dataSize);
    Visit(walker, position - 8, dataHeader, NULL);
    if (position >= POSITION_LIMIT) {
        snprintf(walk->reason, sizeof walk->reason,
                 "the \"data\" chunk's header at offset %llu ends at 4 GiB or past it: its first sample byte would "
                 "lie at offset %llu, " BEYOND_32_BITS,
                 (unsigned long long)(position - 8), (unsigned long long)position);
        snprintf(walk->end, sizeof walk->end, "at the \"data\" chunk, whose samples lie " BEYOND_32_BITS);
        return;
    }
    walk->opens = 1;
    walk->dataOffset = position;
    walk->dataSize = dataSize;
    snprintf(walk->end, sizeof walk->end, "at the \"data\" chunk: the first sample byte lies at offset %llu",
             (unsigned long long)position);
    const uint64_t there = walker->reader.size > position ? walker->reader.size - position : 0;
    if (dataSize > there) {
        snprintf(walk->warning, sizeof walk->warning,
                 "the \"data\" chunk states %lu byte%s, but the file holds %llu after its first sample byte "
                 "(offset %llu)",
                 (unsigned long)dataSize, Plural(dataSize), (unsigned long long)there, (unsigned long long)position);
    }
}

int WalkFile(const WalkPathChar* path, WalkVerdict* walk, WalkVisitor visit, void* context) {
    memset(walk, 0, sizeof *walk);
    StatStruct status;
    if (path == NULL || StatPath(path, &status) != 0) {
        snprintf(walk->reason, sizeof walk->reason, "%s", strerror(errno));
        snprintf(walk->end, sizeof walk->end, "before the file: %s", walk->reason);
        return 0;
    }
    if (IsDirectory(status.st_mode)) {
        snprintf(walk->reason, sizeof walk->reason, "it is a directory");
        snprintf(walk->end, sizeof walk->end, "before the file: it is a directory");
        return 0;
    }
    if (!IsRegular(status.st_mode)) {
        /* A FIFO or a device: reading one could wait for a writer or never
         * end, and the module never makes one the current file. */
        snprintf(walk->reason, sizeof walk->reason, "it is not a regular file (a FIFO or a device)");
        snprintf(walk->end, sizeof walk->end, "before the file: it is not a regular file");
        return 0;
    }
    WalkState walker;
    memset(&walker, 0, sizeof walker);
    walker.reader.file = OpenPath(path);
    if (walker.reader.file == NULL) {
        snprintf(walk->reason, sizeof walk->reason, "%s", strerror(errno));
        snprintf(walk->end, sizeof walk->end, "before the file: %s", walk->reason);
        return 0;
    }
    walker.reader.size = (uint64_t)status.st_size;
    walker.walk = walk;
    walker.visit = visit;
    walker.context = context;
    walk->fileSize = walker.reader.size;
    WalkChunks(&walker);
    fclose(walker.reader.file);
    return walk->opens;
}
