/* SPDX-License-Identifier: MIT */
/*
 * wavinfo: a host program for WavDecoder. It loads the library by name at run
 * time and binds the eight entry points by their exported names, exactly as
 * a host application does, then reports each file given. The verdict is
 * always the module's; where the module refuses a file, wavinfo's own walk
 * of it (WavWalk.c, which reads the file with the C library and shares no
 * code with the module) says which rule the file breaks, and where.
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "WavDecoder.h"
#include "WavWalk.h"

#ifndef WAVINFO_VERSION
#define WAVINFO_VERSION "unknown"
#endif

static const char kUsage[] =
    "usage: wavinfo [OPTION]... FILE...\n"
    "Reports whether WavDecoder accepts each FILE, why not when it refuses it,\n"
    "and for a file that opens its sample rate, bits, channels, frames, the\n"
    "bytes delivered and their CRC-32.\n"
    "\n"
    "  --chunks        also list the chunks as the module walks them\n"
    "  --json          one JSON object per file on standard output instead\n"
    "  --no-samples    report the properties without reading the samples\n"
    "  --raw OUT       write the sample bytes of the last file that opens to OUT\n"
    "  --library PATH  load this library instead of the installed one\n"
    "  --version       print the version and exit\n"
    "  -h, --help      print this and exit\n"
    "  --              end of options: what follows are file names\n"
    "\n"
    "Each FILE is a path: \"-\" is not standard input (name a file \"-\" as ./-).\n"
    "Given more than one FILE (and not --json), a last line on standard error\n"
    "counts the files that open and those refused or cut short.\n"
    "\n"
    "Memory: the module delivers the samples in one call, so the full check\n"
    "holds them all at once, as many bytes as the file holds of them: up to\n"
    "2 GiB (2147483647 bytes, the most the module delivers) and a few\n"
    "megabytes more. With --no-samples only the headers are read, in the\n"
    "same small memory whatever the size of the file.\n"
    "\n"
    "Exit status: 0 when every file opens and its samples can be read whole,\n"
    "1 when any is refused or cannot be read whole (the file ends before the\n"
    "bytes its \"data\" chunk states, or they are more than the module delivers),\n"
    "2 for a usage error, a library that cannot be loaded or a report that\n"
    "cannot be written.\n";

/* The most bytes the module delivers: its lengths are signed 32-bit. */
#define MODULE_LIMIT 0x7FFFFFFFu

#ifdef _WIN32
#include <windows.h>
typedef wchar_t ArgChar;
#define ARG(text) L##text
#define ArgCompare wcscmp
#define DEFAULT_LIBRARY L"WavDecoder.dll"
#else
#include <dlfcn.h>
#include <signal.h>
typedef char ArgChar;
#define ARG(text) text
#define ArgCompare strcmp
/* The SONAME, as programs linked against the library load it: the
 * runtime package alone has it (libWavDecoder.so is the development link). */
#define DEFAULT_LIBRARY "libWavDecoder.so.1"
#endif

typedef bool(ZOLNDECODER_CALL* TestFileFn)(const wchar_t*);
typedef bool(ZOLNDECODER_CALL* OpenFileFn)(const wchar_t*);
typedef int32_t(ZOLNDECODER_CALL* GetFrequencyFn)(void);
typedef uint16_t(ZOLNDECODER_CALL* GetBitFn)(void);
typedef uint8_t(ZOLNDECODER_CALL* GetChannelFn)(void);
typedef int32_t(ZOLNDECODER_CALL* GetSampleLengthFn)(void);
typedef int32_t(ZOLNDECODER_CALL* DecodeFn)(void*, int32_t);
typedef int32_t(ZOLNDECODER_CALL* CloseFileFn)(void);

typedef struct Decoder {
    TestFileFn TestFile;
    OpenFileFn OpenFile;
    GetFrequencyFn GetFrequency;
    GetBitFn GetBit;
    GetChannelFn GetChannel;
    GetSampleLengthFn GetSampleLength;
    DecodeFn Decode;
    CloseFileFn CloseFile;
} Decoder;

/* ---- What differs between Windows and POSIX ---------------------------- */

/* Writes JSON's escape of `code` when it needs one ('"', '\\', a control
 * character) and returns 1; 0 for any other character. */
static int PutJsonEscape(FILE* stream, unsigned code) {
    if (code == '"' || code == '\\') {
        fprintf(stream, "\\%c", (char)code);
        return 1;
    }
    if (code < 0x20) {
        fprintf(stream, "\\u%04x", code);
        return 1;
    }
    return 0;
}

/* Writes `count` bytes of UTF-8 text; names go through here. */
static void PutUtf8(FILE* stream, const char* text, size_t count) { fwrite(text, 1, count, stream); }

#ifdef _WIN32
#ifdef _WIN64
#define THIS_PROGRAM "64-bit"
#define OTHER_LIBRARY "32-bit"
#else
#define THIS_PROGRAM "32-bit"
#define OTHER_LIBRARY "64-bit"
#endif
static void* LoadByName(const ArgChar* name) { return (void*)LoadLibraryW(name); }
static void* Symbol(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }
static FILE* OpenOutput(const ArgChar* path) { return _wfopen(path, L"wb"); }
static const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    (void)scratch;
    (void)capacity;
    return arg; /* UTF-16 already, as the module takes it */
}

/* A name: to a console as UTF-16 (WriteConsoleW shows every character the
 * console font has), to a file or a pipe as UTF-8. */
static void PrintName(FILE* stream, const ArgChar* name) {
    HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, name, (DWORD)wcslen(name), &written, NULL);
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, NULL, 0, NULL, NULL);
    char* utf8 = size > 0 ? malloc((size_t)size) : NULL;
    if (utf8 != NULL && WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, size, NULL, NULL) == size) {
        PutUtf8(stream, utf8, (size_t)size - 1);
    }
    free(utf8);
}

/* A name as a JSON string body: UTF-8, with what JSON must escape escaped
 * and lone surrogates as \uXXXX. */
static void JsonName(FILE* stream, const ArgChar* name) {
    for (const wchar_t* c = name; *c != 0; ++c) {
        const unsigned code = *c;
        if (code >= 0xD800 && code <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
            const unsigned full = 0x10000 + ((code - 0xD800) << 10) + (c[1] - 0xDC00u);
            fprintf(stream, "%c%c%c%c", 0xF0 | (full >> 18), 0x80 | ((full >> 12) & 0x3F), 0x80 | ((full >> 6) & 0x3F),
                    0x80 | (full & 0x3F));
            ++c;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            fprintf(stream, "\\u%04x", code);
        } else if (code < 0x80) {
            if (!PutJsonEscape(stream, code)) {
                fputc((int)code, stream);
            }
        } else if (code < 0x800) {
            fprintf(stream, "%c%c", 0xC0 | (code >> 6), 0x80 | (code & 0x3F));
        } else {
            fprintf(stream, "%c%c%c", 0xE0 | (code >> 12), 0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F));
        }
    }
}

/* 1 when the name is whole UTF-16, which "path" then holds exactly; a lone
 * surrogate has no UTF-8 form. */
static int NameIsText(const ArgChar* name) {
    for (const wchar_t* c = name; *c != 0; ++c) {
        if (*c >= 0xD800 && *c <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
            ++c;
        } else if (*c >= 0xD800 && *c <= 0xDFFF) {
            return 0;
        }
    }
    return 1;
}

/* The name as the system holds it, in hexadecimal: UTF-16LE code units. */
static void NameHex(FILE* stream, const ArgChar* name) {
    for (const wchar_t* c = name; *c != 0; ++c) {
        fprintf(stream, "%02x%02x", (unsigned)(*c & 0xFF), (unsigned)(*c >> 8));
    }
}

/* A process loads only DLLs of its own architecture: a 64-bit host needs
 * the 64-bit WavDecoder.dll, a 32-bit host the 32-bit one. That mistake is
 * error 193, ERROR_BAD_EXE_FORMAT, and deserves words. */
static void PrintLoadError(const ArgChar* library) {
    const DWORD error = GetLastError();
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, library);
    if (error == ERROR_BAD_EXE_FORMAT) {
        fprintf(stderr, " is a " OTHER_LIBRARY " library and this program is " THIS_PROGRAM "\n");
    } else {
        fprintf(stderr, ": cannot be loaded (error %lu)\n", (unsigned long)error);
    }
}
#else
static void* LoadByName(const ArgChar* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static void* Symbol(void* library, const char* name) { return dlsym(library, name); }
static FILE* OpenOutput(const ArgChar* path) { return fopen(path, "wb"); }
static void PrintName(FILE* stream, const ArgChar* name) { PutUtf8(stream, name, strlen(name)); }
static void PrintLoadError(const ArgChar* library) {
    fprintf(stderr, "wavinfo: cannot load %s: %s\n", library, dlerror());
}

/* The length of the UTF-8 sequence at `in` and its code point, or 0 when
 * the bytes there are not one: read strictly, as the module writes UTF-8
 * (no overlong forms, no surrogates, nothing past U+10FFFF). */
static int Utf8Sequence(const unsigned char* in, uint32_t* code) {
    const unsigned lead = in[0];
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0) {
        return 0;
    }
    uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) {
        if ((in[i] & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (in[i] & 0x3Fu);
    }
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code = value;
    return length;
}

/* A file name is bytes. Valid UTF-8 becomes its code points; every other
 * byte (a Latin-1 name from an old archive) becomes U+DC80 to U+DCFF, as
 * Python's os.fsdecode does it (PEP 383), and the module writes those back
 * as the same bytes. NULL for a name that does not fit. */
static const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    const unsigned char* in = (const unsigned char*)arg;
    size_t used = 0;
    while (*in != 0) {
        if (used + 1 >= capacity) {
            return NULL;
        }
        uint32_t code = 0;
        const int length = Utf8Sequence(in, &code);
        if (length == 0) {
            code = 0xDC00u + *in;
        }
        scratch[used++] = (wchar_t)code;
        in += length == 0 ? 1 : length;
    }
    scratch[used] = 0;
    return scratch;
}

/* 1 when the name is whole UTF-8, which "path" then holds exactly. */
static int NameIsText(const ArgChar* name) {
    const unsigned char* in = (const unsigned char*)name;
    uint32_t code = 0;
    for (int length; *in != 0; in += length) {
        if ((length = Utf8Sequence(in, &code)) == 0) {
            return 0;
        }
    }
    return 1;
}

/* The name as the system holds it, in hexadecimal: its bytes. */
static void NameHex(FILE* stream, const ArgChar* name) {
    for (const unsigned char* in = (const unsigned char*)name; *in != 0; ++in) {
        fprintf(stream, "%02x", (unsigned)*in);
    }
}

/* A name as a JSON string body: valid UTF-8 as it is, with what JSON must
 * escape escaped, and every other byte as the \udcXX of PEP 383. */
static void JsonName(FILE* stream, const ArgChar* name) {
    const unsigned char* in = (const unsigned char*)name;
    while (*in != 0) {
        uint32_t code = 0;
        const int length = Utf8Sequence(in, &code);
        if (length == 0) {
            fprintf(stream, "\\u%04x", 0xDC00u + *in++);
        } else if (PutJsonEscape(stream, code)) {
            ++in;
        } else {
            fwrite(in, 1, (size_t)length, stream);
            in += length;
        }
    }
}
#endif

/* ---- The report ---------------------------------------------------------- */

static int Bind(void* library, Decoder* decoder) {
#define BIND(field, type)                                                        \
    decoder->field = (type)Symbol(library, "ZOLNDecoder_" #field);               \
    if (decoder->field == NULL) {                                                \
        fprintf(stderr, "wavinfo: the library has no ZOLNDecoder_" #field "\n"); \
        return 0;                                                                \
    }
    BIND(TestFile, TestFileFn)
    BIND(OpenFile, OpenFileFn)
    BIND(GetFrequency, GetFrequencyFn)
    BIND(GetBit, GetBitFn)
    BIND(GetChannel, GetChannelFn)
    BIND(GetSampleLength, GetSampleLengthFn)
    BIND(Decode, DecodeFn)
    BIND(CloseFile, CloseFileFn)
#undef BIND
    return 1;
}

typedef struct Options {
    int chunks;
    int json;
    int noSamples;
    const ArgChar* rawPath;
} Options;

/* What one file gave: the module's answers and what it delivered. */
typedef struct Result {
    int accepted;
    int opened;
    int32_t frequency;
    uint16_t bit;
    uint8_t channel;
    int32_t frames;
    int64_t stated;    /* bytes of whole frames the module reports */
    int64_t expected;  /* of those, what lies in the file */
    int32_t delivered; /* what Decode gave */
    uint32_t crc;
    int samplesRead;
    int pastEnd;   /* the "data" chunk states more bytes than the file holds */
    int overLimit; /* it states more than the module delivers */
    int allocationFailed;
    int writeFailed;
} Result;

static void PrintChunk(void* context, const WalkChunk* chunk) {
    FILE* stream = (FILE*)context;
    char id[20];
    WalkIdText(chunk->id, id);
    fprintf(stream, "    %-10llu %-8s %10lu byte%s", (unsigned long long)chunk->offset, id, (unsigned long)chunk->size,
            chunk->size == 1 ? "" : "s");
    const WalkFormat* f = chunk->format;
    if (f != NULL) {
        char tag[80];
        WalkFormatTagText(f->formatTag, tag, sizeof tag);
        fprintf(stream, "  format tag %s, %u channel%s, %lu Hz, %u bit%s", tag, (unsigned)f->channelCount,
                f->channelCount == 1 ? "" : "s", (unsigned long)f->sampleRate, (unsigned)f->bitsPerSample,
                f->bitsPerSample == 1 ? "" : "s");
        if (f->hasSubFormat) {
            WalkFormatTagText(f->subFormatTag, tag, sizeof tag);
            fprintf(stream, ", sub-format tag %s", tag);
        }
    }
    fprintf(stream, "\n");
}

/* Opens and decodes the file as a host does, with a buffer no larger than
 * what lies between the first sample byte and the end of the file: a stated
 * size of 0xFFFFFFFF (streaming writers leave it so) must not make it ask
 * for gigabytes the file cannot fill. */
static void Decode(const Decoder* decoder, const wchar_t* path, const WalkVerdict* verdict, const Options* options,
                   Result* result) {
    result->accepted = decoder->TestFile(path);
    result->opened = result->accepted && decoder->OpenFile(path);
    if (!result->opened) {
        return;
    }
    result->frequency = decoder->GetFrequency();
    result->bit = decoder->GetBit();
    result->channel = decoder->GetChannel();
    result->frames = decoder->GetSampleLength();
    result->stated = (int64_t)result->frames * result->channel * ((result->bit + 7) / 8);
    const uint64_t there = verdict->opens ? verdict->fileSize - verdict->dataOffset : verdict->fileSize;
    result->expected = (uint64_t)result->stated < there ? result->stated : (int64_t)there;
    result->pastEnd = verdict->dataSize > there;
    result->overLimit = verdict->dataSize > MODULE_LIMIT;
    if (options->noSamples) {
        decoder->CloseFile();
        return;
    }
    result->samplesRead = 1;
    unsigned char* samples = malloc(result->expected > 0 ? (size_t)result->expected : 1);
    if (samples == NULL) {
        result->allocationFailed = 1;
    } else {
        result->delivered = decoder->Decode(samples, (int32_t)result->expected);
        result->crc = (uint32_t)crc32_z(0, samples, (size_t)(result->delivered > 0 ? result->delivered : 0));
    }
    decoder->CloseFile();
    if (samples != NULL && options->rawPath != NULL) {
        FILE* out = OpenOutput(options->rawPath);
        const size_t count = (size_t)(result->delivered > 0 ? result->delivered : 0);
        result->writeFailed = out == NULL || fwrite(samples, 1, count, out) != count;
        if (out != NULL && fclose(out) != 0) {
            result->writeFailed = 1;
        }
    }
    free(samples);
}

/* The file opened and every byte its "data" chunk states reached wavinfo
 * (or, with --no-samples, could reach it). */
static int ResultOk(const Result* result) {
    const int read = !result->samplesRead ||
                     (!result->allocationFailed && !result->writeFailed && result->delivered == result->expected);
    return result->opened && !result->pastEnd && !result->overLimit && read;
}

/* The warning for a "data" chunk larger than the module delivers. */
static void LimitWarning(const WalkVerdict* verdict, char* out, size_t size) {
    snprintf(out, size,
             "the \"data\" chunk states %lu bytes, more than the module delivers (at most %lu: its lengths are "
             "signed 32-bit)",
             (unsigned long)verdict->dataSize, (unsigned long)MODULE_LIMIT);
}

/* Why the module refused the file, in words; the walk's reason when it has
 * one. */
static const char* Reason(const WalkVerdict* verdict) {
    return verdict->reason[0] != '\0' ? verdict->reason
                                      : "wavinfo's own reading of the file finds no reason (please report this file)";
}

static void PrintText(const ArgChar* arg, const WalkVerdict* verdict, const Result* result) {
    PrintName(stdout, arg);
    if (!result->accepted) {
        printf(": not accepted: %s\n", Reason(verdict));
        return;
    }
    if (!result->opened) {
        printf(": PCM WAVE, but it does not open: %s\n", Reason(verdict));
        return;
    }
    printf(": PCM WAVE\n");
    printf("  sample rate  %ld Hz\n", (long)result->frequency);
    printf("  bits         %u\n", (unsigned)result->bit);
    printf("  channels     %u\n", (unsigned)result->channel);
    printf("  frames       %ld\n", (long)result->frames);
    if (!result->samplesRead) {
        printf("  bytes        %lld (not read)\n", (long long)result->expected);
    } else {
        printf("  bytes        %ld of %lld\n", (long)result->delivered, (long long)result->expected);
    }
    if (result->samplesRead && !result->allocationFailed) {
        printf("  crc32        %08lx\n", (unsigned long)result->crc);
    }
    if (verdict->warning[0] != '\0') {
        printf("  warning      %s\n", verdict->warning);
    }
    if (result->overLimit) {
        char limit[200];
        LimitWarning(verdict, limit, sizeof limit);
        printf("  warning      %s\n", limit);
    }
}

static void PrintJsonBody(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (!PutJsonEscape(stdout, (unsigned char)*c)) {
            putchar(*c);
        }
    }
}

static void PrintJsonString(const char* text) {
    putchar('"');
    PrintJsonBody(text);
    putchar('"');
}

static void PrintJson(const ArgChar* arg, const WalkVerdict* verdict, const Result* result) {
    printf("{\"path\": \"");
    JsonName(stdout, arg);
    printf("\"");
    if (!NameIsText(arg)) {
        printf(", \"path_bytes\": \"");
        NameHex(stdout, arg);
        printf("\"");
    }
    printf(", \"accepted\": %s, \"opened\": %s", result->accepted ? "true" : "false",
           result->opened ? "true" : "false");
    if (result->opened) {
        printf(", \"frequency\": %ld, \"bits\": %u, \"channels\": %u, \"frames\": %ld", (long)result->frequency,
               (unsigned)result->bit, (unsigned)result->channel, (long)result->frames);
        printf(", \"data_bytes\": %lu, \"over_module_limit\": %s, \"read_whole\": %s", (unsigned long)verdict->dataSize,
               result->overLimit ? "true" : "false", ResultOk(result) ? "true" : "false");
        if (result->samplesRead) {
            printf(", \"bytes\": %ld", (long)result->delivered);
        }
        if (result->samplesRead && !result->allocationFailed) {
            printf(", \"crc32\": \"%08lx\"", (unsigned long)result->crc);
        }
        if (verdict->warning[0] != '\0' || result->overLimit) {
            /* One string: two warnings are joined by "; ". */
            char limit[200] = "";
            if (result->overLimit) {
                LimitWarning(verdict, limit, sizeof limit);
            }
            printf(", \"warning\": \"");
            PrintJsonBody(verdict->warning);
            printf("%s", verdict->warning[0] != '\0' && limit[0] != '\0' ? "; " : "");
            PrintJsonBody(limit);
            printf("\"");
        }
    } else {
        printf(", \"reason\": ");
        PrintJsonString(Reason(verdict));
    }
    printf("}\n");
}

/* Reports one file; 1 when it opened and was read whole. */
static int Report(const Decoder* decoder, const ArgChar* arg, const Options* options) {
    static wchar_t scratch[4096];
    const wchar_t* path = ModulePath(arg, scratch, sizeof scratch / sizeof scratch[0]);
    WalkVerdict verdict;
    if (options->chunks && !options->json) {
        PrintName(stdout, arg);
        printf(": chunks as the module walks them (offset, id, stated size)\n");
    }
    WalkFile(arg, &verdict, options->chunks && !options->json ? PrintChunk : NULL, stdout);
    if (options->chunks && !options->json) {
        printf("    the walk ends %s\n", verdict.end);
    }
    Result result;
    memset(&result, 0, sizeof result);
    if (path != NULL) {
        Decode(decoder, path, &verdict, options, &result);
    } else {
        snprintf(verdict.reason, sizeof verdict.reason, "the name is too long");
    }
    if (options->json) {
        PrintJson(arg, &verdict, &result);
    } else {
        PrintText(arg, &verdict, &result);
    }
    if (result.allocationFailed) {
        fprintf(stderr, "wavinfo: cannot allocate %lld bytes for the samples\n", (long long)result.expected);
    } else if (result.opened && (result.pastEnd || (result.samplesRead && result.delivered != result.expected))) {
        fprintf(stderr, "wavinfo: the file ends before its samples do\n");
    }
    if (result.overLimit) {
        fprintf(stderr, "wavinfo: the module delivers only the first %lu bytes of the samples\n",
                (unsigned long)MODULE_LIMIT);
    }
    if (result.writeFailed) {
        fprintf(stderr, "wavinfo: cannot write the raw samples\n");
    }
    return ResultOk(&result);
}

/* A usage error in one line, then where to read more; exit status 2. */
static int UsageError(const char* what, const ArgChar* arg) {
    fprintf(stderr, "wavinfo: %s", what);
    if (arg != NULL) {
        PrintName(stderr, arg);
    }
    fprintf(stderr, "\nTry 'wavinfo --help' for more information.\n");
    return 2;
}

/* Standard output flushed: `status`, or 2 with the system's words on
 * standard error when not every byte went out (a full disk, a pipe whose
 * reader has gone), since a report that was not written must not pass for
 * one that was. */
static int OutputWritten(int status) {
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout)) {
        return status;
    }
    fprintf(stderr, "wavinfo: write error: %s\n", errno != 0 ? strerror(errno) : "the output was not written whole");
    return 2;
}

/* After several files, how many opened and were read whole (the exit
 * status's test) and how many did not, as checksum tools end. */
static void PrintCounts(int whole, int failed) {
    fprintf(stderr, "wavinfo: %d %s, %d %s refused or cut short\n", whole, whole == 1 ? "file opens" : "files open",
            failed, failed == 1 ? "file is" : "files are");
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
    /* A closed pipe is then a write that fails, reported as one, rather
     * than a silent end by signal. */
    signal(SIGPIPE, SIG_IGN);
#endif
    const ArgChar* library = DEFAULT_LIBRARY;
    Options options = {0, 0, 0, NULL};
    /* Options may come before or after the names; "--" ends them. The
     * names are gathered in place at the front of argv. */
    int files = 0;
    int optionsEnd = 0;
    for (int i = 1; i < argc; ++i) {
        const ArgChar* arg = argv[i];
        if (ArgCompare(arg, ARG("-")) == 0) {
            fprintf(stderr,
                    "wavinfo: \"-\" would be standard input, which wavinfo does not read: it opens each "
                    "file by its path (a file named \"-\" is ./-)\n");
            return 2;
        } else if (optionsEnd || arg[0] != ARG('-')) {
            argv[files++] = argv[i];
        } else if (ArgCompare(arg, ARG("--")) == 0) {
            optionsEnd = 1;
        } else if (ArgCompare(arg, ARG("--help")) == 0 || ArgCompare(arg, ARG("-h")) == 0) {
            fputs(kUsage, stdout);
            return OutputWritten(0);
        } else if (ArgCompare(arg, ARG("--version")) == 0) {
            printf("wavinfo %s\n", WAVINFO_VERSION);
            return OutputWritten(0);
        } else if (ArgCompare(arg, ARG("--chunks")) == 0) {
            options.chunks = 1;
        } else if (ArgCompare(arg, ARG("--json")) == 0) {
            options.json = 1;
        } else if (ArgCompare(arg, ARG("--no-samples")) == 0) {
            options.noSamples = 1;
        } else if (ArgCompare(arg, ARG("--library")) == 0 || ArgCompare(arg, ARG("--raw")) == 0) {
            if (i + 1 == argc) {
                return UsageError("a value is missing after ", arg);
            }
            if (ArgCompare(arg, ARG("--library")) == 0) {
                library = argv[++i];
            } else {
                options.rawPath = argv[++i];
            }
        } else {
            return UsageError("unknown option ", arg);
        }
    }
    if (files == 0) {
        return UsageError("no file named", NULL);
    }
    if (options.noSamples && options.rawPath != NULL) {
        return UsageError("--raw needs the samples, which --no-samples does not read", NULL);
    }
    void* handle = LoadByName(library);
    Decoder decoder;
    if (handle == NULL) {
        PrintLoadError(library);
        return 2;
    }
    if (!Bind(handle, &decoder)) {
        return 2;
    }
    int failures = 0;
    for (int i = 0; i < files; ++i) {
        failures += !Report(&decoder, argv[i], &options);
        if (OutputWritten(0) != 0) {
            return 2;
        }
    }
    if (files > 1 && !options.json) {
        PrintCounts(files - failures, failures);
    }
    return failures == 0 ? 0 : 1;
}
