/*
 * wavinfo: a host program for WavDecoder. It loads the library by name at run
 * time and binds the eight entry points by their exported names, exactly as
 * a host application does, then reports each file given:
 *
 *     wavinfo [--library PATH] [--raw OUT] FILE...
 *
 * For every file: whether the module accepts it, and when it opens, sample
 * rate, bits, channels, frames, the bytes delivered and their CRC-32 (the
 * checksum of zlib, Python's zlib.crc32 and `rhash --crc32`). --raw writes
 * the sample bytes of the last file to OUT. Exits 1 when any file is refused
 * or cannot be read, 2 on a usage or loading error.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "WavDecoder.h"

#ifdef _WIN32
#include <windows.h>
typedef wchar_t ArgChar;
#define ARG(text) L##text
#define ArgCompare wcscmp
#define DEFAULT_LIBRARY L"WavDecoder.dll"
#else
#include <dlfcn.h>
typedef char ArgChar;
#define ARG(text) text
#define ArgCompare strcmp
#define DEFAULT_LIBRARY "libWavDecoder.so"
#endif

#ifndef WAVINFO_VERSION
#define WAVINFO_VERSION "unknown"
#endif

typedef bool(ZOLNDECODER_CALL* TestFileFn)(const wchar_t*);
typedef bool(ZOLNDECODER_CALL* OpenFileFn)(const wchar_t*);
typedef int32_t(ZOLNDECODER_CALL* GetFrequencyFn)(void);
typedef uint16_t(ZOLNDECODER_CALL* GetBitFn)(void);
typedef uint8_t(ZOLNDECODER_CALL* GetChannelFn)(void);
typedef int32_t(ZOLNDECODER_CALL* GetSampleLengthFn)(void);
typedef int32_t(ZOLNDECODER_CALL* DecodeFn)(void*, int32_t);
typedef int32_t(ZOLNDECODER_CALL* CloseFileFn)(void);

typedef struct {
    TestFileFn TestFile;
    OpenFileFn OpenFile;
    GetFrequencyFn GetFrequency;
    GetBitFn GetBit;
    GetChannelFn GetChannel;
    GetSampleLengthFn GetSampleLength;
    DecodeFn Decode;
    CloseFileFn CloseFile;
} Decoder;

#ifdef _WIN32
static void* LoadByName(const ArgChar* name) { return (void*)LoadLibraryW(name); }
#ifdef _WIN64
#define THIS_PROGRAM "64-bit"
#define OTHER_LIBRARY "32-bit"
#else
#define THIS_PROGRAM "32-bit"
#define OTHER_LIBRARY "64-bit"
#endif
/* A process loads only DLLs of its own architecture: a 64-bit host needs
 * the 64-bit WavDecoder.dll, a 32-bit host the 32-bit one. That mistake is
 * error 193, ERROR_BAD_EXE_FORMAT, and deserves words. */
static void PrintLoadError(const ArgChar* library) {
    const DWORD error = GetLastError();
    if (error == ERROR_BAD_EXE_FORMAT) {
        fprintf(stderr, "wavinfo: %ls is a " OTHER_LIBRARY " library and this program is " THIS_PROGRAM "\n", library);
    } else {
        fprintf(stderr, "wavinfo: cannot load %ls (error %lu)\n", library, (unsigned long)error);
    }
}
static void* Symbol(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }
static FILE* OpenOutput(const ArgChar* path) { return _wfopen(path, L"wb"); }
static void PrintArg(FILE* stream, const ArgChar* text) { fprintf(stream, "%ls", text); }
static const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    (void)scratch;
    (void)capacity;
    return arg; /* UTF-16 already, as the module takes it */
}
#else
static void* LoadByName(const ArgChar* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static void PrintLoadError(const ArgChar* library) {
    fprintf(stderr, "wavinfo: cannot load %s: %s\n", library, dlerror());
}
static void* Symbol(void* library, const char* name) { return dlsym(library, name); }
static FILE* OpenOutput(const ArgChar* path) { return fopen(path, "wb"); }
static void PrintArg(FILE* stream, const ArgChar* text) { fputs(text, stream); }
/* UTF-8 from the command line to the UTF-32 the module takes, whatever the
 * locale; NULL for a malformed name. */
static const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    const unsigned char* in = (const unsigned char*)arg;
    size_t used = 0;
    while (*in != 0) {
        unsigned lead = *in++;
        int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        uint32_t code = more == 0 ? lead : lead & (0x3Fu >> more);
        if (more < 0 || used + 1 >= capacity) {
            return NULL;
        }
        for (; more > 0; --more, ++in) {
            if ((*in & 0xC0) != 0x80) {
                return NULL;
            }
            code = (code << 6) | (*in & 0x3Fu);
        }
        scratch[used++] = (wchar_t)code;
    }
    scratch[used] = 0;
    return scratch;
}
#endif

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

static uint32_t Crc32(const unsigned char* bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

/* Reports one file; 1 when it was accepted and read whole. */
static int Report(const Decoder* decoder, const ArgChar* arg, const ArgChar* rawPath) {
    static wchar_t scratch[4096];
    const wchar_t* path = ModulePath(arg, scratch, sizeof scratch / sizeof scratch[0]);
    PrintArg(stdout, arg);
    if (path == NULL || !decoder->TestFile(path)) {
        printf(": not accepted (missing, unreadable, or not a PCM WAVE file)\n");
        return 0;
    }
    if (!decoder->OpenFile(path)) {
        printf(": PCM WAVE, but it cannot be opened (no \"data\" chunk after \"fmt \")\n");
        return 0;
    }
    const int32_t frequency = decoder->GetFrequency();
    const uint16_t bit = decoder->GetBit();
    const uint8_t channel = decoder->GetChannel();
    const int32_t frames = decoder->GetSampleLength();
    const int64_t bytes = (int64_t)frames * channel * ((bit + 7) / 8);
    unsigned char* samples = malloc(bytes > 0 ? (size_t)bytes : 1);
    const int32_t delivered = samples != NULL ? decoder->Decode(samples, (int32_t)bytes) : 0;
    decoder->CloseFile();

    printf(": PCM WAVE\n");
    printf("  sample rate  %ld Hz\n", (long)frequency);
    printf("  bits         %u\n", (unsigned)bit);
    printf("  channels     %u\n", (unsigned)channel);
    printf("  frames       %ld\n", (long)frames);
    printf("  bytes        %ld of %lld\n", (long)delivered, (long long)bytes);
    printf("  crc32        %08lx\n", (unsigned long)Crc32(samples, (size_t)delivered));

    int ok = samples != NULL && delivered == bytes;
    if (!ok) {
        fprintf(stderr, "wavinfo: the file ends before its stated samples do\n");
    }
    if (rawPath != NULL && samples != NULL) {
        FILE* out = OpenOutput(rawPath);
        if (out == NULL || fwrite(samples, 1, (size_t)delivered, out) != (size_t)delivered) {
            fprintf(stderr, "wavinfo: cannot write the raw samples\n");
            ok = 0;
        }
        if (out != NULL && fclose(out) != 0) {
            ok = 0;
        }
    }
    free(samples);
    return ok;
}

static int Usage(void) {
    fprintf(stderr, "usage: wavinfo [--library PATH] [--raw OUT] FILE...\n       wavinfo --version\n");
    return 2;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    const ArgChar* library = DEFAULT_LIBRARY;
    const ArgChar* rawPath = NULL;
    int first = 1;
    for (; first < argc && argv[first][0] == ARG('-'); ++first) {
        if (ArgCompare(argv[first], ARG("--version")) == 0) {
            printf("wavinfo %s\n", WAVINFO_VERSION);
            return 0;
        } else if (ArgCompare(argv[first], ARG("--library")) == 0 && first + 1 < argc) {
            library = argv[++first];
        } else if (ArgCompare(argv[first], ARG("--raw")) == 0 && first + 1 < argc) {
            rawPath = argv[++first];
        } else {
            return Usage();
        }
    }
    if (first == argc) {
        return Usage();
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
    for (int i = first; i < argc; ++i) {
        failures += !Report(&decoder, argv[i], rawPath);
    }
    return failures == 0 ? 0 : 1;
}
