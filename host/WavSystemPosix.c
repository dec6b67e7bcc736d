/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's system layer on POSIX: a name is bytes, printed as they are,
 * and turned into the module's UTF-16 path as Python's os.fsdecode does.
 */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WavSystem.h"

/* The SONAME, as programs linked against the library load it: the
 * runtime package alone has it (libWavDecoder.so is the development link). */
const ArgChar kDefaultLibrary[] = "libWavDecoder.so.1";
const ArgChar kNameSafe[] = "._-+,:@%=/";

/* A closed pipe is then a write that fails, reported as one, rather than a
 * silent end by signal. */
void SystemStart(void) { signal(SIGPIPE, SIG_IGN); }

void* LoadByName(const ArgChar* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
void PrintName(FILE* stream, const ArgChar* name) { fwrite(name, 1, strlen(name), stream); }
void PrintLoadError(const ArgChar* library) { fprintf(stderr, "wavinfo: cannot load %s: %s\n", library, dlerror()); }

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

/* A file name is bytes. Valid UTF-8 gives its code points; every other byte
 * (a Latin-1 name from an old archive) gives U+DC80 to U+DCFF, as Python's
 * os.fsdecode does it (PEP 383), and the module writes those back as the
 * same bytes. */
size_t NameCode(const ArgChar* name, uint32_t* code) {
    const unsigned char* in = (const unsigned char*)name;
    if (*in == 0) {
        return 0;
    }
    const int length = Utf8Sequence(in, code);
    if (length == 0) {
        *code = 0xDC00u + *in;
        return 1;
    }
    return (size_t)length;
}

const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    size_t used = 0;
    uint32_t code = 0;
    for (size_t length; (length = NameCode(arg, &code)) != 0; arg += length) {
        if (used + 1 >= capacity) {
            return NULL;
        }
        scratch[used++] = (wchar_t)code;
    }
    scratch[used] = 0;
    return scratch;
}

/* Its bytes. */
void NameHex(FILE* stream, const ArgChar* name) {
    for (const unsigned char* in = (const unsigned char*)name; *in != 0; ++in) {
        fprintf(stream, "%02x", (unsigned)*in);
    }
}

/* A name in single quotes, each quote in it as '\''. */
void QuoteName(const ArgChar* name, ArgChar* out) {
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

PathKind PathKindOf(const ArgChar* path) {
    struct stat status;
    if (lstat(path, &status) != 0) {
        return errno == ENOENT ? PATH_NONE : PATH_FILE; /* one the system will not say more of */
    }
    return stat(path, &status) != 0 || S_ISREG(status.st_mode) ? PATH_FILE : PATH_OTHER;
}

int HeldByWriter(const ArgChar* path) {
    (void)path;
    return 0;
}

int SameFile(const ArgChar* one, const ArgChar* other) {
    struct stat a;
    struct stat b;
    return stat(one, &a) == 0 && stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/* A new file beside `out`, named "OUT.wavinfo-XXXXXX", open for writing,
 * with the permissions any new file gets here (mkstemp gives 0600). */
FILE* CreateBeside(const ArgChar* out, ArgChar* temp, size_t capacity) {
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

int FlushToDisk(FILE* file) { return fsync(fileno(file)); }

int ReplaceWith(const ArgChar* temp, const ArgChar* out) { return rename(temp, out); }

void RemoveFile(const ArgChar* path) { unlink(path); }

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

void ArmCleanup(const ArgChar* temp) {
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

void DisarmCleanup(void) { cleanupArmed = 0; }
