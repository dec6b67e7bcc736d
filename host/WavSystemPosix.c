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

int HeldByWriter(const ArgChar* path) {
    (void)path;
    return 0;
}

/* ---- Files by identity -------------------------------------------------- */

static void Stamp(const struct stat* status, FileStamp* stamp) {
    stamp->device = (uint64_t)status->st_dev;
    stamp->index = (uint64_t)status->st_ino;
    stamp->size = (uint64_t)status->st_size;
    stamp->modified = (int64_t)status->st_mtim.tv_sec * 1000000000 + status->st_mtim.tv_nsec;
    stamp->mode = (uint32_t)status->st_mode;
    stamp->owner = (uint32_t)status->st_uid;
    stamp->group = (uint32_t)status->st_gid;
}

int NameIsFree(const ArgChar* path) {
    struct stat status;
    return lstat(path, &status) != 0 && errno == ENOENT;
}

int StampOf(const ArgChar* path, FileStamp* stamp) {
    struct stat status;
    if (stat(path, &status) != 0) {
        return 0;
    }
    Stamp(&status, stamp);
    return 1;
}

int SameFile(const FileStamp* one, const FileStamp* other) {
    return one->device == other->device && one->index == other->index;
}

/* ---- FILE: opened once -------------------------------------------------- */

/* What the name stands for, where it is no regular file that is open. */
static void NotOpened(WalkSource* source, WalkKind kind, int fd) {
    source->kind = kind;
    source->error = errno;
    if (fd >= 0) {
        close(fd);
    }
}

void OpenInput(const ArgChar* path, Input* input) {
    memset(input, 0, sizeof *input);
    WalkSource* source = &input->source;
    /* Only a regular file is opened: opening a device may act on it (a
     * tape rewinds), and a FIFO's open waits for a writer. O_NONBLOCK, in
     * case a FIFO takes the name between the look and the open, is taken
     * off again for the regular file, where it changes nothing anyway. */
    struct stat status;
    if (stat(path, &status) != 0) {
        NotOpened(source, WALK_FAILED, -1);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        NotOpened(source, S_ISDIR(status.st_mode) ? WALK_DIRECTORY : WALK_NOT_REGULAR, -1);
        return;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || fstat(fd, &status) != 0) {
        NotOpened(source, WALK_FAILED, fd);
    } else if (!S_ISREG(status.st_mode)) {
        NotOpened(source, S_ISDIR(status.st_mode) ? WALK_DIRECTORY : WALK_NOT_REGULAR, fd);
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (source->file = fdopen(fd, "rb")) == NULL) {
        NotOpened(source, WALK_FAILED, fd);
    } else {
        source->kind = WALK_REGULAR;
        source->size = (uint64_t)status.st_size;
        Stamp(&status, &input->stamp);
    }
}

/* Linux names every open file /proc/self/fd/N: opened by that name, the
 * module reads the file wavinfo holds, whatever stands at FILE's name by
 * then. Where that name does not reach it (no /proc), FILE's own name. */
const wchar_t* InputModulePath(Input* input, const ArgChar* path) {
    const size_t capacity = sizeof input->modulePath / sizeof input->modulePath[0];
    if (input->source.kind == WALK_REGULAR) {
        char name[40];
        snprintf(name, sizeof name, "/proc/self/fd/%d", fileno(input->source.file));
        FileStamp there;
        if (StampOf(name, &there) && SameFile(&there, &input->stamp)) {
            input->moduleByName = 0;
            return ModulePath(name, input->modulePath, capacity);
        }
    }
    input->moduleByName = 1;
    return ModulePath(path, input->modulePath, capacity);
}

int OpenFileStamp(const Input* input, FileStamp* now) {
    struct stat status;
    if (input->source.kind != WALK_REGULAR || fstat(fileno(input->source.file), &status) != 0) {
        return 0;
    }
    Stamp(&status, now);
    return 1;
}

void CloseInput(Input* input) { WalkClose(&input->source); }

/* ---- OUT: a new file beside it ------------------------------------------ */

/* The system's own trees, where a name is a device or a process's state
 * and never a file of the user's: nothing there is written. */
static int InSystemTree(const char* folder) {
    static const char* const kTrees[] = {"/dev", "/proc", "/sys"};
    char* real = realpath(folder, NULL);
    int inside = 0;
    for (size_t i = 0; real != NULL && i < sizeof kTrees / sizeof kTrees[0]; ++i) {
        const size_t length = strlen(kTrees[i]);
        inside |= strncmp(real, kTrees[i], length) == 0 && (real[length] == '/' || real[length] == '\0');
    }
    free(real);
    return inside;
}

int OpenBeside(const ArgChar* out, Beside* beside) {
    memset(beside, 0, sizeof *beside);
    beside->out = out;
    beside->folder = -1;
    const char* slash = strrchr(out, '/');
    beside->name = slash != NULL ? slash + 1 : out;
    if (*beside->name == '\0' || strcmp(beside->name, ".") == 0 || strcmp(beside->name, "..") == 0) {
        return EISDIR; /* "folder/", ".": a folder, never a file's name */
    }
    char folder[4200];
    if (slash == NULL || slash == out) {
        snprintf(folder, sizeof folder, slash == NULL ? "." : "/");
    } else if ((size_t)(slash - out) + 1 > sizeof folder) {
        return ENAMETOOLONG;
    } else {
        memcpy(folder, out, (size_t)(slash - out));
        folder[slash - out] = '\0';
    }
    beside->folder = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (beside->folder < 0) {
        return errno;
    }
    if (InSystemTree(folder)) {
        beside->name = NULL; /* BesideKind says so */
    }
    return 0;
}

void CloseBeside(Beside* beside) {
    if (beside->folder >= 0) {
        close(beside->folder);
        beside->folder = -1;
    }
}

OutKind BesideKind(const Beside* beside, FileStamp* stamp) {
    struct stat status;
    if (beside->name == NULL) {
        return OUT_SYSTEM;
    }
    if (fstatat(beside->folder, beside->name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? OUT_NONE : OUT_ERROR;
    }
    Stamp(&status, stamp);
    return S_ISLNK(status.st_mode) ? OUT_LINK : S_ISREG(status.st_mode) ? OUT_FILE : OUT_OTHER;
}

/* A signal that ends the program while it writes (every one whose default
 * action ends it: Ctrl+C, Ctrl+\, a hang-up, a kill, a timer, a limit, an
 * abort) first removes the unfinished file, so that an interrupted run
 * leaves nothing beside OUT. Only SIGKILL, which no program can catch,
 * leaves it. */
static volatile sig_atomic_t cleanupFolder = -1;
static char cleanupName[40];

void RemoveUnplaced(void) {
    const int folder = cleanupFolder;
    if (folder >= 0) {
        unlinkat(folder, cleanupName, 0);
    }
}

static void CleanUpAndEnd(int number) {
    RemoveUnplaced();
    signal(number, SIG_DFL);
    raise(number); /* delivered with the default action once this returns */
}

static const int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

static void Catch(int number) {
    struct sigaction was;
    /* A signal the caller ignores (nohup, a background job) stays ignored. */
    if (sigaction(number, NULL, &was) == 0 && was.sa_handler != SIG_IGN) {
        signal(number, CleanUpAndEnd);
    }
}

static void ArmCleanup(const Beside* beside) {
    snprintf(cleanupName, sizeof cleanupName, "%s", beside->temp);
    cleanupFolder = beside->folder;
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
        Catch(kEndingSignals[i]);
    }
#ifdef SIGRTMIN
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        Catch(number);
    }
#endif
}

static void DisarmCleanup(void) { cleanupFolder = -1; }

/* ".wavinfo-" and the process and a count in base 36: short whatever OUT's
 * name, and created only where no file has it. */
FILE* CreateBeside(Beside* beside) {
    static unsigned long count;
    const mode_t mask = umask(0);
    umask(mask);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long number = (unsigned long)getpid() * 1000u + count++;
        char digits[24];
        int at = (int)sizeof digits;
        digits[--at] = '\0';
        do {
            digits[--at] = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
            number /= 36;
        } while (number != 0);
        snprintf(beside->temp, sizeof beside->temp, ".wavinfo-%s", digits + at);
        const int fd =
            openat(beside->folder, beside->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666 & ~mask);
        if (fd >= 0) {
            ArmCleanup(beside);
            beside->file = fdopen(fd, "wb");
            if (beside->file == NULL) {
                const int error = errno;
                close(fd);
                RemoveBeside(beside);
                errno = error;
            }
            return beside->file;
        }
        if (errno != EEXIST) {
            return NULL;
        }
    }
    return NULL;
}

int FlushToDisk(FILE* file) { return fsync(fileno(file)); }

/* renameat2's RENAME_NOREPLACE places the file only where OUT's name is
 * free, in one step; where the file system has no such rename, link() does
 * the same (it fails on an existing name) and the new file's own name is
 * removed after it. */
int PlaceNew(Beside* beside) {
    int placed = -1;
#ifdef RENAME_NOREPLACE
    placed = renameat2(beside->folder, beside->temp, beside->folder, beside->name, RENAME_NOREPLACE);
    if (placed != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        const int error = errno;
        RemoveBeside(beside);
        return error;
    }
#endif
    if (placed != 0) {
        if (linkat(beside->folder, beside->temp, beside->folder, beside->name, 0) != 0) {
            const int error = errno;
            RemoveBeside(beside);
            return error;
        }
        unlinkat(beside->folder, beside->temp, 0);
    }
    DisarmCleanup();
    beside->temp[0] = '\0';
    return 0;
}

/* As cp over an existing file and sed -i: the owner and group first (where
 * the run may set them: root, or a group of the user's), then the
 * permissions, which a change of owner may have cleared the set-id bits
 * of. */
int PlaceOver(Beside* beside, const FileStamp* was) {
    const int fd = openat(beside->folder, beside->temp, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && fchown(fd, (uid_t)was->owner, (gid_t)was->group) != 0 &&
        fchown(fd, (uid_t)-1, (gid_t)was->group) != 0) {
        errno = 0; /* another's file, as a user: the user's own, as cp makes it */
    }
    if (fd < 0 || fchmod(fd, (mode_t)(was->mode & 07777)) != 0) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        RemoveBeside(beside);
        return error;
    }
    close(fd);
    if (renameat(beside->folder, beside->temp, beside->folder, beside->name) != 0) {
        const int error = errno;
        RemoveBeside(beside);
        return error;
    }
    DisarmCleanup();
    beside->temp[0] = '\0';
    return 0;
}

void RemoveBeside(Beside* beside) {
    if (beside->file != NULL) {
        fclose(beside->file);
        beside->file = NULL;
    }
    if (beside->temp[0] != '\0') {
        unlinkat(beside->folder, beside->temp, 0);
        beside->temp[0] = '\0';
    }
    DisarmCleanup();
}
