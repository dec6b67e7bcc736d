/* SPDX-License-Identifier: MIT */
/*
 * wavinfo: a host program for WavDecoder. It loads the library by name at run
 * time and binds the eight entry points by their exported names, exactly as
 * a host application does, then reports each file given. The verdict is
 * always the module's; where the module refuses a file, wavinfo's own walk
 * of it (WavWalk.c, which reads the file with the C library and shares no
 * code with the module) says which rule the file breaks, and where, and
 * the report names the command that fixes it. That command is often
 * wavinfo --rewrite (WavRewrite.c): integer samples that only their layout
 * keeps from the module, written again in the layout it reads.
 */
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "WavDecoder.h"
#include "WavRewrite.h"
#include "WavWalk.h"

#ifndef WAVINFO_VERSION
#define WAVINFO_VERSION "unknown"
#endif

static const char kUsage[] =
    "usage: wavinfo [OPTION]... FILE...\n"
    "       wavinfo [--library PATH] --rewrite OUT FILE\n"
    "Reports whether WavDecoder accepts each FILE, why not when it refuses it\n"
    "and the command that fixes it, and for a file that opens its sample rate,\n"
    "bits, channels, frames, the bytes delivered of those its \"data\" chunk\n"
    "states, and their CRC-32.\n"
    "\n"
    "  --chunks        also list the chunks as the module walks them\n"
    "  --json          one JSON object per file on standard output instead\n"
    "  --no-samples    report the properties without reading the samples\n"
    "  --raw OUT       write the sample bytes of the last file that opens to OUT\n"
    "  --rewrite OUT   write FILE's samples to OUT as a file the module opens\n"
    "  --library PATH  load this library instead of the installed one\n"
    "  --version       print the version and exit\n"
    "  -h, --help      print this and exit\n"
    "  --              end of options: what follows are file names\n"
    "\n"
    "--rewrite takes one FILE whose samples are integer PCM, refused for its\n"
    "layout alone (WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, a pad byte\n"
    "after an odd-sized chunk, \"data\" before \"fmt \"), and writes OUT: a 16-byte\n"
    "\"fmt \" chunk with tag 1, \"data\" with FILE's sample bytes unchanged, then\n"
    "FILE's \"LIST\" chunks. It writes a file beside OUT and renames it, so OUT\n"
    "is whole or untouched; it never writes over FILE. For float or encoded\n"
    "samples it writes nothing and prints the sox command that converts them.\n"
    "\n"
    "Each FILE is a path: \"-\" is not standard input (name a file \"-\" as ./-).\n"
    "Given more than one FILE (and not --json), a last line on standard error\n"
    "counts the files that open (and of those, the ones cut short) and those\n"
    "refused.\n"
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
    "cannot be written. With --rewrite: 0 when OUT is written, 1 when FILE's\n"
    "samples are not integer PCM (nothing is written), 2 for OUT the same file\n"
    "as FILE or a rewrite that cannot be written whole.\n";

/* The most bytes the module delivers: its lengths are signed 32-bit. */
#define MODULE_LIMIT 0x7FFFFFFFu

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
typedef wchar_t ArgChar;
#define ARG(text) L##text
#define ArgCompare wcscmp
#define ArgLength wcslen
#define ArgFind wcschr
#define DEFAULT_LIBRARY L"WavDecoder.dll"
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
typedef char ArgChar;
#define ARG(text) text
#define ArgCompare strcmp
#define ArgLength strlen
#define ArgFind strchr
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

/* Characters a name may hold unquoted in a command line printed for cmd.exe
 * or PowerShell, besides letters and digits. */
#define NAME_SAFE L"._-+,:@%=/\\"

/* A name in double quotes, which no Windows name holds. */
static void QuoteName(const ArgChar* name, ArgChar* out) {
    out[0] = L'"';
    wcscpy(out + 1, name);
    wcscat(out, L"\"");
}

/* The volume and file index: the same on every name of one file. */
static int FileIdentity(const ArgChar* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int known = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return known;
}

static int SameFile(const ArgChar* one, const ArgChar* other) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return FileIdentity(one, &a) && FileIdentity(other, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

/* A new file beside `out`, named "OUT.wavinfo-PID-N", open for writing. */
static FILE* CreateBeside(const ArgChar* out, ArgChar* temp, size_t capacity) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        _snwprintf(temp, capacity, L"%ls.wavinfo-%lu-%d", out, (unsigned long)GetCurrentProcessId(), attempt);
        temp[capacity - 1] = 0;
        const int fd = _wopen(temp, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            return _fdopen(fd, "wb");
        }
        if (errno != EEXIST) {
            return NULL;
        }
    }
    return NULL;
}

static int FlushToDisk(FILE* file) { return _commit(_fileno(file)); }

/* MoveFileExW replaces an existing OUT in one step, as rename does on
 * POSIX (the C runtime's _wrename refuses to); its error becomes errno. */
static int ReplaceWith(const ArgChar* temp, const ArgChar* out) {
    if (MoveFileExW(temp, out, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    const DWORD error = GetLastError();
    errno = error == ERROR_ACCESS_DENIED     ? EACCES
            : error == ERROR_PATH_NOT_FOUND  ? ENOENT
            : error == ERROR_DISK_FULL       ? ENOSPC
            : error == ERROR_NOT_SAME_DEVICE ? EXDEV
                                             : EIO;
    return -1;
}

static void RemoveFile(const ArgChar* path) { _wunlink(path); }

/* Windows gives a console program's Ctrl+C to a thread of its own, which
 * cannot remove a file the main thread holds open: an interrupted rewrite
 * may leave its "OUT.wavinfo-*" file (never a partial OUT). */
static void ArmCleanup(const ArgChar* temp) { (void)temp; }
static void DisarmCleanup(void) {}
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

/* Characters a name may hold unquoted in a command line printed for a
 * POSIX shell, besides letters and digits. */
#define NAME_SAFE "._-+,:@%=/"

/* A name in single quotes, each quote in it as '\''. */
static void QuoteName(const ArgChar* name, ArgChar* out) {
    *out++ = '\'';
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\'') {
            memcpy(out, "'\\''", 4);
            out += 4;
        } else {
            *out++ = *c;
        }
    }
    *out++ = '\'';
    *out = '\0';
}

static int SameFile(const ArgChar* one, const ArgChar* other) {
    struct stat a;
    struct stat b;
    return stat(one, &a) == 0 && stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/* A new file beside `out`, named "OUT.wavinfo-XXXXXX", open for writing,
 * with the permissions any new file gets here (mkstemp gives 0600). */
static FILE* CreateBeside(const ArgChar* out, ArgChar* temp, size_t capacity) {
    if ((size_t)snprintf(temp, capacity, "%s.wavinfo-XXXXXX", out) >= capacity) {
        errno = ENAMETOOLONG;
        return NULL;
    }
    const int fd = mkstemp(temp);
    if (fd < 0) {
        return NULL;
    }
    const mode_t mask = umask(0);
    umask(mask);
    FILE* file = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : NULL;
    if (file == NULL) {
        close(fd);
        unlink(temp);
    }
    return file;
}

static int FlushToDisk(FILE* file) { return fsync(fileno(file)); }

static int ReplaceWith(const ArgChar* temp, const ArgChar* out) { return rename(temp, out); }

static void RemoveFile(const ArgChar* path) { unlink(path); }

/* A signal that ends the program while it writes (Ctrl+C, a hang-up, a
 * kill, a file-size limit) first removes the unfinished file, so that an
 * interrupted run leaves nothing beside OUT. */
static char cleanupPath[4200];
static volatile sig_atomic_t cleanupArmed;

static void CleanUpAndEnd(int number) {
    if (cleanupArmed) {
        unlink(cleanupPath);
    }
    signal(number, SIG_DFL);
    raise(number);
}

static void ArmCleanup(const ArgChar* temp) {
    snprintf(cleanupPath, sizeof cleanupPath, "%s", temp);
    cleanupArmed = 1;
    static const int signals[] = {SIGHUP, SIGINT, SIGTERM, SIGXFSZ};
    for (size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i) {
        struct sigaction was;
        /* A signal the caller ignores (nohup, a background job) stays ignored. */
        if (sigaction(signals[i], NULL, &was) == 0 && was.sa_handler != SIG_IGN) {
            signal(signals[i], CleanUpAndEnd);
        }
    }
}

static void DisarmCleanup(void) { cleanupArmed = 0; }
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
    const ArgChar* rewritePath;
} Options;

/* What a report says besides its figures, one line each; JSON joins them
 * with "; " into one string. */
#define WARNINGS 6
typedef struct Warnings {
    char text[WARNINGS][420];
    int count;
} Warnings;

static void Warn(Warnings* warnings, const char* format, ...) {
    if (warnings->count == WARNINGS) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(warnings->text[warnings->count++], sizeof warnings->text[0], format, arguments);
    va_end(arguments);
}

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
    int writeError; /* errno, when writeFailed */
    Warnings warnings;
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
        errno = 0;
        FILE* out = OpenOutput(options->rawPath);
        const size_t count = (size_t)(result->delivered > 0 ? result->delivered : 0);
        result->writeFailed = out == NULL || fwrite(samples, 1, count, out) != count;
        if (out != NULL && fclose(out) != 0) {
            result->writeFailed = 1;
        }
        result->writeError = errno;
    }
    free(samples);
}

/* The file opened but not all the bytes its "data" chunk states reached
 * wavinfo: the file ends before them, or they are more than the module
 * delivers. */
static int CutShort(const Result* result) {
    return result->opened &&
           (result->pastEnd || result->overLimit ||
            (result->samplesRead && !result->allocationFailed && result->delivered != result->expected));
}

/* The file opened and every byte its "data" chunk states reached wavinfo
 * (or, with --no-samples, could reach it). */
static int ResultOk(const Result* result) {
    const int read = !result->samplesRead ||
                     (!result->allocationFailed && !result->writeFailed && result->delivered == result->expected);
    return result->opened && !result->pastEnd && !result->overLimit && read;
}

/* The warning for a "data" chunk larger than the module delivers. */
static void LimitWarning(uint64_t dataSize, Warnings* warnings) {
    Warn(warnings,
         "the \"data\" chunk states %llu bytes, more than the module delivers (at most %lu: its lengths are signed "
         "32-bit)",
         (unsigned long long)dataSize, (unsigned long)MODULE_LIMIT);
}

/* One field of the format record that the module reports as 0: stated so,
 * or beyond the end of a "fmt " chunk too short to hold it. */
static void ZeroWarning(const char* stated, const char* field, unsigned offset, uint32_t formatSize, const char* so,
                        Warnings* warnings) {
    if (formatSize < offset + 2) {
        Warn(warnings,
             "the \"fmt \" chunk holds %lu byte%s, which end before its %s (at offset %u of its body): the "
             "module reports 0%s",
             (unsigned long)formatSize, formatSize == 1 ? "" : "s", field, offset, so);
    } else {
        Warn(warnings, "the \"fmt \" chunk states %s%s", stated, so);
    }
}

/* The values the module reports otherwise than a host would read them in
 * the file: a channel count past 255 (the module keeps its low byte), and 0
 * bits, channels or rate. `count` is the channel count the "fmt " chunk
 * states; the others are what the module reports. */
static void ValueWarnings(uint16_t count, uint8_t channel, uint16_t bit, int32_t frequency, uint32_t formatSize,
                          Warnings* warnings) {
    if (count > 0xFF) {
        Warn(warnings, "the \"fmt \" chunk states %u channels; the module reports only the low byte of the count, %u%s",
             (unsigned)count, (unsigned)channel, channel == 0 ? ", so 0 frames" : "");
    } else if (channel == 0) {
        ZeroWarning("0 channels", "channel count", 2, formatSize, ", so 0 frames", warnings);
    }
    if (bit == 0) {
        ZeroWarning("0 bits per sample", "bits per sample", 14, formatSize, ", so 0 frames", warnings);
    }
    if (frequency == 0) {
        ZeroWarning("a sample rate of 0", "sample rate", 4, formatSize, "", warnings);
    }
}

/* Why the module refused the file, in words; the walk's reason when it has
 * one. */
static const char* Reason(const WalkVerdict* verdict) {
    return verdict->reason[0] != '\0' ? verdict->reason
                                      : "wavinfo's own reading of the file finds no reason (please report this file)";
}

/* ---- The fix ------------------------------------------------------------- */

/* A name in a printed command: text as it is, or a JSON string's body. */
static void PutName(FILE* stream, int json, const ArgChar* name) {
    if (json) {
        JsonName(stream, name);
    } else {
        PrintName(stream, name);
    }
}

/* A name as a shell takes it: as it is when it holds only letters, digits
 * and NAME_SAFE, else quoted. */
static void PutQuoted(FILE* stream, int json, const ArgChar* name) {
    int plain = name[0] != 0;
    for (const ArgChar* c = name; *c != 0; ++c) {
        if (!((*c >= ARG('a') && *c <= ARG('z')) || (*c >= ARG('A') && *c <= ARG('Z')) ||
              (*c >= ARG('0') && *c <= ARG('9')) || ArgFind(NAME_SAFE, *c) != NULL)) {
            plain = 0;
        }
    }
    ArgChar* quoted = malloc((ArgLength(name) * 4 + 3) * sizeof(ArgChar));
    if (plain || quoted == NULL) {
        PutName(stream, json, name);
    } else {
        QuoteName(name, quoted);
        PutName(stream, json, quoted);
    }
    free(quoted);
}

/* The name a fix writes to: FILE's, its extension (if any) replaced by
 * "-pcm.wav", beside it. */
static void PutFixOutput(FILE* stream, int json, const ArgChar* file) {
    const size_t length = ArgLength(file);
    ArgChar* out = malloc((length + 9) * sizeof(ArgChar));
    if (out == NULL) {
        return;
    }
    memcpy(out, file, length * sizeof(ArgChar));
    size_t stem = length;
    for (size_t i = length; i > 0 && file[i - 1] != ARG('/') && file[i - 1] != ARG('\\'); --i) {
        if (file[i - 1] == ARG('.') && i > 1 && file[i - 2] != ARG('/') && file[i - 2] != ARG('\\')) {
            stem = i - 1;
            break;
        }
    }
    memcpy(out + stem, ARG("-pcm.wav"), 9 * sizeof(ArgChar));
    PutQuoted(stream, json, out);
    free(out);
}

/* The bits sox is asked for, for float samples: 24 for 32-bit floats,
 * whose 24-bit mantissa that holds at full scale, 32 for 64-bit ones. */
static unsigned FloatTarget(const RewritePlan* plan) { return plan->bits == 64 ? 32 : 24; }

/* Whether there is a command that fixes the file: wavinfo --rewrite for
 * integer samples, else sox where sox reads the file. */
static int HasFix(const RewritePlan* plan) {
    return plan->kind == REWRITE_INTEGER || (plan->kind != REWRITE_NONE && plan->soxReads);
}

/* The command that fixes the file, on `stream`; 0 (and nothing written)
 * where there is none. */
static int PutFix(FILE* stream, int json, const ArgChar* file, const RewritePlan* plan) {
    if (!HasFix(plan)) {
        return 0;
    }
    switch (plan->kind) {
        case REWRITE_NONE:
            return 0;
        case REWRITE_INTEGER:
            fprintf(stream, "wavinfo --rewrite ");
            PutFixOutput(stream, json, file);
            fprintf(stream, " ");
            PutQuoted(stream, json, file);
            return 1;
        case REWRITE_FLOAT:
        case REWRITE_DECODE:
        case REWRITE_OTHER_FILE:
            fprintf(stream, "sox ");
            PutQuoted(stream, json, file);
            fprintf(stream, " -e signed-integer");
            if (plan->kind == REWRITE_FLOAT) {
                fprintf(stream, " -b %u", FloatTarget(plan));
            } else if (plan->kind == REWRITE_DECODE) {
                fprintf(stream, " -b 16");
            }
            fprintf(stream, " -t wavpcm ");
            PutFixOutput(stream, json, file);
            return 1;
    }
    return 0;
}

/* What the fix loses, in words; NULL where it loses nothing. */
static const char* FixLoss(const RewritePlan* plan) {
    switch (plan->kind) {
        case REWRITE_FLOAT:
            return plan->bits == 64 ? "rounds each sample to a 32-bit integer and clips any beyond full scale"
                   : plan->bits == 32
                       ? "rounds each sample to a 24-bit integer (a 32-bit float's precision at full scale) and clips "
                         "any beyond full scale"
                       : "rounds each sample to a 24-bit integer and clips any beyond full scale";
        case REWRITE_DECODE:
            return "none where sox decodes the encoding (IMA and MS ADPCM, GSM 6.10, A-law, mu-law: 16 bits hold "
                   "every sample they decode to); sox refuses others";
        case REWRITE_OTHER_FILE:
            return "none for integer samples where sox reads the kind of file (FLAC, AIFF; Ogg Vorbis and MP3 are "
                   "lossy already)";
        default:
            return NULL;
    }
}

/* The fix as text lines of the report. */
static void PrintFixLines(const ArgChar* arg, const RewritePlan* plan) {
    printf("  fix          ");
    if (PutFix(stdout, 0, arg, plan)) {
        printf("\n");
        if (FixLoss(plan) != NULL) {
            printf("  loss         %s\n", FixLoss(plan));
        }
    } else {
        printf("none (%s)\n", plan->why);
    }
}

/* ---- The report ---------------------------------------------------------- */

static void PrintText(const ArgChar* arg, const WalkVerdict* verdict, const Result* result, const RewritePlan* fix) {
    PrintName(stdout, arg);
    if (!result->accepted || !result->opened) {
        printf(!result->accepted ? ": not accepted: %s\n" : ": PCM WAVE, but it does not open: %s\n", Reason(verdict));
        PrintFixLines(arg, fix);
        return;
    }
    printf(": PCM WAVE\n");
    printf("  sample rate  %ld Hz\n", (long)result->frequency);
    printf("  bits         %u\n", (unsigned)result->bit);
    printf("  channels     %u\n", (unsigned)result->channel);
    printf("  frames       %ld\n", (long)result->frames);
    if (!result->samplesRead) {
        printf("  bytes        %lld of %lu (not read)\n", (long long)result->expected,
               (unsigned long)verdict->dataSize);
    } else {
        printf("  bytes        %ld of %lu\n", (long)result->delivered, (unsigned long)verdict->dataSize);
    }
    if (result->samplesRead && !result->allocationFailed) {
        printf("  crc32        %08lx\n", (unsigned long)result->crc);
    }
    for (int i = 0; i < result->warnings.count; ++i) {
        printf("  warning      %s\n", result->warnings.text[i]);
    }
    if (result->pastEnd && fix->kind == REWRITE_INTEGER) {
        PrintFixLines(arg, fix);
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

/* "fix" (and "fix_loss") where the file has a fix. */
static void PrintJsonFix(const ArgChar* arg, const RewritePlan* fix) {
    if (!HasFix(fix)) {
        return;
    }
    printf(", \"fix\": \"");
    PutFix(stdout, 1, arg, fix);
    printf("\"");
    if (FixLoss(fix) != NULL) {
        printf(", \"fix_loss\": ");
        PrintJsonString(FixLoss(fix));
    }
}

static void PrintJson(const ArgChar* arg, const WalkVerdict* verdict, const Result* result, const RewritePlan* fix) {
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
        if (result->warnings.count > 0) {
            printf(", \"warning\": \"");
            for (int i = 0; i < result->warnings.count; ++i) {
                printf("%s", i > 0 ? "; " : "");
                PrintJsonBody(result->warnings.text[i]);
            }
            printf("\"");
        }
        if (result->pastEnd && fix->kind == REWRITE_INTEGER) {
            PrintJsonFix(arg, fix);
        }
    } else {
        printf(", \"reason\": ");
        PrintJsonString(Reason(verdict));
        PrintJsonFix(arg, fix);
    }
    printf("}\n");
}

/* A line on standard error about one file: "wavinfo: FILE: what". The
 * report so far goes out first, so that the line follows what it is
 * about. */
static void ErrorAbout(const ArgChar* arg, const char* format, ...) {
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, arg);
    fprintf(stderr, ": ");
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fprintf(stderr, "\n");
}

/* What became of one file, for the count line. */
typedef enum Outcome { WHOLE, CUT_SHORT, NOT_READ_WHOLE, REFUSED } Outcome;

/* Reports one file. */
static Outcome Report(const Decoder* decoder, const ArgChar* arg, const Options* options) {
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
    if (result.opened) {
        if (verdict.warning[0] != '\0') {
            Warn(&result.warnings, "%s", verdict.warning);
        }
        if (result.overLimit) {
            LimitWarning(verdict.dataSize, &result.warnings);
        }
        ValueWarnings(verdict.format.channelCount, result.channel, result.bit, result.frequency, verdict.formatSize,
                      &result.warnings);
    }
    RewritePlan fix;
    memset(&fix, 0, sizeof fix);
    if (!result.opened || result.pastEnd) {
        RewriteScan(arg, &fix);
    }
    if (options->json) {
        PrintJson(arg, &verdict, &result, &fix);
    } else {
        PrintText(arg, &verdict, &result, &fix);
    }
    if (result.allocationFailed) {
        ErrorAbout(arg, "cannot allocate %lld bytes for the samples", (long long)result.expected);
    } else if (result.opened && (result.pastEnd || (result.samplesRead && result.delivered != result.expected))) {
        ErrorAbout(arg, "the file ends before its samples do");
    }
    if (result.overLimit) {
        ErrorAbout(arg, "the module delivers only the first %lu bytes of the samples", (unsigned long)MODULE_LIMIT);
    }
    if (result.writeFailed) {
        ErrorAbout(arg, "cannot write the raw samples: %s",
                   result.writeError != 0 ? strerror(result.writeError) : "the file was not written whole");
    }
    return ResultOk(&result) ? WHOLE : !result.opened ? REFUSED : CutShort(&result) ? CUT_SHORT : NOT_READ_WHOLE;
}

/* ---- The rewrite ----------------------------------------------------------- */

/* The rewritten file as the module sees it: it opens, with FILE's rate,
 * bits and (the low byte of its) channels. Checked before it takes OUT's
 * name. */
static int ModuleOpens(const Decoder* decoder, const ArgChar* temp, const RewritePlan* plan) {
    static wchar_t scratch[4200];
    const wchar_t* path = ModulePath(temp, scratch, sizeof scratch / sizeof scratch[0]);
    if (path == NULL || !decoder->OpenFile(path)) {
        return 0;
    }
    const int agrees = decoder->GetFrequency() == (int32_t)plan->rate && decoder->GetBit() == plan->bits &&
                       decoder->GetChannel() == (uint8_t)plan->channels;
    decoder->CloseFile();
    return agrees;
}

/* What the rewrite kept, dropped and changed, after its first line. */
static void PrintRewriteNotes(const RewritePlan* plan) {
    char tag[80];
    if (plan->extensible) {
        WalkFormatTagText(plan->sampleTag, tag, sizeof tag);
        printf("  note         the format tag was 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is %s)\n", tag);
    }
    if (plan->extensible && plan->validBits != 0 && plan->validBits != plan->bits) {
        printf(
            "  note         the file states %u valid bits in each %u-bit sample: the rewritten one states %u bits, "
            "with the same bytes (the lowest %d bits of each sample are padding)\n",
            (unsigned)plan->validBits, (unsigned)plan->bits, (unsigned)plan->bits,
            (int)plan->bits - (int)plan->validBits);
    }
    if (plan->channelMask != 0) {
        printf("  note         the speaker mask 0x%08lx is not kept: a file with format tag 1 has none\n",
               (unsigned long)plan->channelMask);
    }
    if (plan->form == FORM_RIFX) {
        printf(plan->bits > 8 ? "  note         the file was RIFX, big-endian: each sample's bytes are now in "
                                "little-endian order, with the same values\n"
                              : "  note         the file was RIFX, big-endian: its 8-bit samples are as they were, "
                                "its headers now little-endian\n");
    } else if (plan->form == FORM_RF64 || plan->form == FORM_BW64) {
        printf("  note         the file was %s, its sizes in a \"ds64\" chunk: the rewritten one is RIFF\n",
               plan->form == FORM_RF64 ? "RF64" : "BW64");
    }
    for (int i = 0; i < plan->listedCount; ++i) {
        const RewriteChunk* chunk = &plan->listed[i];
        char id[20];
        WalkIdText(chunk->id, id);
        printf("  %-13s%s at offset %llu, %llu byte%s%s\n", chunk->role == ROLE_KEPT ? "kept" : "dropped", id,
               (unsigned long long)chunk->offset, (unsigned long long)chunk->size, chunk->size == 1 ? "" : "s",
               chunk->held < chunk->size ? ", cut short by the end of the file" : "");
    }
    uint32_t keptListed = 0;
    for (int i = 0; i < plan->listedCount; ++i) {
        keptListed += plan->listed[i].role == ROLE_KEPT;
    }
    const uint32_t keptMore = plan->keptCount - keptListed;
    const uint32_t droppedMore = plan->droppedCount - ((uint32_t)plan->listedCount - keptListed);
    if (keptMore > 0) {
        printf("  kept         %lu more chunk%s\n", (unsigned long)keptMore, keptMore == 1 ? "" : "s");
    }
    if (droppedMore > 0) {
        printf("  dropped      %lu more chunk%s\n", (unsigned long)droppedMore, droppedMore == 1 ? "" : "s");
    }
    Warnings warnings;
    warnings.count = 0;
    if (plan->dataHeld < plan->dataSize) {
        Warn(&warnings,
             "the \"data\" chunk states %llu bytes, but the file holds %llu of them: the rewritten one "
             "states and holds those %llu",
             (unsigned long long)plan->dataSize, (unsigned long long)plan->dataHeld,
             (unsigned long long)plan->dataHeld);
    }
    if (plan->dataHeld > MODULE_LIMIT) {
        LimitWarning(plan->dataHeld, &warnings);
    }
    ValueWarnings(plan->channels, (uint8_t)plan->channels, plan->bits, (int32_t)plan->rate, 16, &warnings);
    for (int i = 0; i < warnings.count; ++i) {
        printf("  warning      %s\n", warnings.text[i]);
    }
}

/* A rewrite that could not be finished: the unfinished file removed, the
 * reason on standard error, exit status 2. */
static int RewriteFailed(const ArgChar* temp, const ArgChar* name, const char* what, const char* why) {
    if (temp != NULL) {
        RemoveFile(temp);
        DisarmCleanup();
    }
    fflush(stdout);
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, name);
    fprintf(stderr, ": %s: %s\n", what, why);
    return 2;
}

/* wavinfo --rewrite OUT FILE: FILE's samples in the module's layout, or
 * the command that converts them. */
static int Rewrite(const Decoder* decoder, const ArgChar* out, const ArgChar* in) {
    if (SameFile(in, out)) {
        fprintf(stderr, "wavinfo: ");
        PrintName(stderr, out);
        fprintf(stderr, " is the file it would rewrite: --rewrite never writes over the file it reads\n");
        return 2;
    }
    RewritePlan plan;
    RewriteScan(in, &plan);
    if (plan.kind != REWRITE_INTEGER) {
        char tag[80];
        WalkFormatTagText(plan.sampleTag, tag, sizeof tag);
        PrintName(stdout, in);
        printf(": not rewritten: ");
        if (plan.kind == REWRITE_NONE) {
            printf("%s\n", plan.why);
        } else if (plan.kind == REWRITE_OTHER_FILE) {
            printf("it is not a WAVE file but another kind of sound file\n");
        } else {
            printf("its samples are %s (format tag %s%s), not integer PCM\n",
                   plan.kind == REWRITE_FLOAT ? "floating-point" : "encoded", tag,
                   plan.extensible
                       ? (plan.subFormatKnown ? ", under WAVE_FORMAT_EXTENSIBLE" : ", a sub-format of its own")
                       : "");
        }
        PrintFixLines(in, &plan);
        return 1;
    }
    static ArgChar temp[4200];
    FILE* file = CreateBeside(out, temp, sizeof temp / sizeof temp[0]);
    if (file == NULL) {
        return RewriteFailed(NULL, out, "cannot be written", strerror(errno));
    }
    ArmCleanup(temp);
    errno = 0;
    int status = RewriteCopy(in, &plan, file);
    int error = errno;
    if (status == 0 && (fflush(file) != 0 || FlushToDisk(file) != 0)) {
        status = 2;
        error = errno;
    }
    if (fclose(file) != 0 && status == 0) {
        status = 2;
        error = errno;
    }
    if (status == 1) {
        return RewriteFailed(temp, in, "cannot be read again", error != 0 ? strerror(error) : "it changed");
    }
    if (status == 2) {
        return RewriteFailed(temp, out, "cannot be written", error != 0 ? strerror(error) : "a write failed");
    }
    if (!ModuleOpens(decoder, temp, &plan)) {
        return RewriteFailed(temp, out, "not written",
                             "the module does not open the rewritten file as it should (please report the file)");
    }
    if (ReplaceWith(temp, out) != 0) {
        return RewriteFailed(temp, out, "cannot be written", strerror(errno));
    }
    DisarmCleanup();
    PrintName(stdout, in);
    printf(": rewritten as ");
    PrintName(stdout, out);
    printf(": format tag 1 (PCM), %lu Hz, %u bit%s, %u channel%s, %llu sample byte%s\n", (unsigned long)plan.rate,
           (unsigned)plan.bits, plan.bits == 1 ? "" : "s", (unsigned)plan.channels, plan.channels == 1 ? "" : "s",
           (unsigned long long)plan.dataHeld, plan.dataHeld == 1 ? "" : "s");
    PrintRewriteNotes(&plan);
    return 0;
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

static const char* Files(int count) { return count == 1 ? "file" : "files"; }

/* After several files, how many opened (and of those, how many were cut
 * short) and how many were refused, as checksum tools end. */
static void PrintCounts(int opened, int cutShort, int refused) {
    fprintf(stderr, "wavinfo: %d %s %s", opened, Files(opened), opened == 1 ? "opens" : "open");
    if (cutShort > 0) {
        fprintf(stderr, opened == 1 ? " (cut short)" : " (%d of them cut short)", cutShort);
    }
    fprintf(stderr, ", %d %s %s refused\n", refused, Files(refused), refused == 1 ? "is" : "are");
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
    Options options = {0, 0, 0, NULL, NULL};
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
        } else if (ArgCompare(arg, ARG("--library")) == 0 || ArgCompare(arg, ARG("--raw")) == 0 ||
                   ArgCompare(arg, ARG("--rewrite")) == 0) {
            if (i + 1 == argc) {
                return UsageError("a value is missing after ", arg);
            }
            if (ArgCompare(arg, ARG("--library")) == 0) {
                library = argv[++i];
            } else if (ArgCompare(arg, ARG("--raw")) == 0) {
                options.rawPath = argv[++i];
            } else {
                options.rewritePath = argv[++i];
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
    if (options.rewritePath != NULL && (options.chunks || options.json || options.noSamples || options.rawPath)) {
        return UsageError("--rewrite takes no other option but --library", NULL);
    }
    if (options.rewritePath != NULL && files != 1) {
        return UsageError("--rewrite takes one FILE", NULL);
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
    if (options.rewritePath != NULL) {
        const int status = Rewrite(&decoder, options.rewritePath, argv[0]);
        return OutputWritten(status);
    }
    int counts[REFUSED + 1] = {0, 0, 0, 0};
    for (int i = 0; i < files; ++i) {
        ++counts[Report(&decoder, argv[i], &options)];
        if (OutputWritten(0) != 0) {
            return 2;
        }
    }
    if (files > 1 && !options.json) {
        PrintCounts(files - counts[REFUSED], counts[CUT_SHORT], counts[REFUSED]);
    }
    return counts[WHOLE] == files ? 0 : 1;
}
