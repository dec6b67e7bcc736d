/* SPDX-License-Identifier: MIT */
/*
 * What wavinfo needs of the operating system, and nothing else of it: the
 * library loaded by name, the names of files as the system holds them
 * (printed, quoted for its shell, turned into the module's UTF-16 path),
 * the identity of a file under any of its names, a new file beside an
 * output that is renamed onto it at the end, and the removal of that file
 * when a signal ends the program. One source per system provides them:
 * WavSystemWin32.c and WavSystemPosix.c. The rest of wavinfo holds no code
 * of either.
 */
#ifndef WAVINFO_WAVSYSTEM_H
#define WAVINFO_WAVSYSTEM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "WavWalk.h"

/* A name as the program is given it: UTF-16 on Windows (wmain), bytes on
 * POSIX. It is the walk's path character, so a name goes to the walk as it
 * came. */
typedef WalkPathChar ArgChar;

#ifdef _WIN32
#define ARG(text) L##text
#define ArgCompare wcscmp
#define ArgLength wcslen
#define ArgFind wcschr
#define WAVINFO_MAIN wmain
#else
#define ARG(text) text
#define ArgCompare strcmp
#define ArgLength strlen
#define ArgFind strchr
#define WAVINFO_MAIN main
#endif

/* The library's name as a program that links it loads it. */
extern const ArgChar kDefaultLibrary[];

/* Characters a name may hold unquoted in a command line printed for this
 * system's shell, besides letters and digits. */
extern const ArgChar kNameSafe[];

/* Whatever the system needs before the program's first output. */
void SystemStart(void);

/* The library by name, or NULL; then PrintLoadError says why. */
void* LoadByName(const ArgChar* name);
void* Symbol(void* library, const char* name);
void PrintLoadError(const ArgChar* library);

/* The name as the module takes it (UTF-16), in `scratch` or the argument
 * itself; NULL for a name that does not fit. */
const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity);

/* A name on a stream, as the system shows it. */
void PrintName(FILE* stream, const ArgChar* name);

/* The code point at `name` and the count of the name's units it takes, 0 at
 * its end. A unit that is not text (a lone surrogate of UTF-16, a byte that
 * is not UTF-8) is one unit and a code point of the surrogate range, which
 * JSON can only write as \uXXXX. */
size_t NameCode(const ArgChar* name, uint32_t* code);

/* The name as the system holds it, in hexadecimal. */
void NameHex(FILE* stream, const ArgChar* name);

/* `name` quoted for this system's shell into `out`, which has room for
 * four units per unit of the name and three more. */
void QuoteName(const ArgChar* name, ArgChar* out);

/* 1 when another program has the file open for writing in a way that
 * keeps the module (which shares a file with readers alone) from opening
 * it; never on POSIX, whose files have no share modes. */
int HeldByWriter(const ArgChar* path);

/* ---- Files by identity -------------------------------------------------- */

/* Who a file is, whatever its name (the device and inode, or the volume
 * and file index), and what it was when it was looked at. */
typedef struct FileStamp {
    uint64_t device;
    uint64_t index;
    uint64_t size;
    int64_t modified; /* the last change of its bytes, in the system's units */
    uint32_t mode;    /* POSIX: its permissions, and who owns it */
    uint32_t owner;
    uint32_t group;
} FileStamp;

/* 1 when nothing at all stands at the name (not even a link to nothing),
 * so that a file made there replaces nothing; 0 for anything else, and for
 * a name the system will not say of. */
int NameIsFree(const ArgChar* path);

/* The file a name stands for now, through any link: 0 when there is none. */
int StampOf(const ArgChar* path, FileStamp* stamp);
int SameFile(const FileStamp* one, const FileStamp* other);

/* ---- FILE: opened once -------------------------------------------------- */

/* A FILE opened once for the whole run: the walk, the report, the
 * rewrite's scan and its copy read this one open file (source). The module
 * opens by name (that is its interface), so it is given the name that
 * reaches this open file where the system has one (/proc/self/fd/N). On
 * Windows the file is opened sharing it with readers alone, so that while
 * wavinfo holds it no program can write it, rename it or put another file
 * at its name, and the module's open of the name is of this same file.
 * Elsewhere the name is held to the open file's identity before the
 * module's open and after its close (InputChanged). */
typedef struct Input {
    WalkSource source;
    FileStamp stamp;  /* the open file, as opened */
    int moduleByName; /* the module is given FILE's own name */
    wchar_t modulePath[4200];
} Input;

/* Opens `path` (never waiting: a FIFO or a device is only looked at). */
void OpenInput(const ArgChar* path, Input* input);

/* The path that the module is to open for the open file; NULL for a name
 * that does not fit. */
const wchar_t* InputModulePath(Input* input, const ArgChar* path);

/* The open file's stamp now: 0 for a file that is not open. */
int OpenFileStamp(const Input* input, FileStamp* now);
void CloseInput(Input* input);

/* ---- OUT: a new file beside it, placed at the end ----------------------- */

/* What stands at OUT now, not following a link. */
typedef enum OutKind {
    OUT_NONE,   /* nothing: the name is free */
    OUT_FILE,   /* a regular file */
    OUT_LINK,   /* a symbolic link (or a Windows reparse point), to anything or nothing */
    OUT_OTHER,  /* a folder, a device, a FIFO, a socket */
    OUT_SYSTEM, /* anything in the system's own trees (/dev, /proc, \\.\): never written */
    OUT_ERROR,  /* the system will not say (errno) */
} OutKind;

/* OUT's folder, opened once: the new file is made in that same folder
 * under a short name of its own (".wavinfo-" and a few characters), so
 * that every name the folder takes can be OUT, and it is placed at OUT's
 * name in it. */
typedef struct Beside {
    const ArgChar* out;
#ifdef _WIN32
    wchar_t temp[4200]; /* the new file's path */
#else
    int folder;       /* a descriptor of OUT's folder */
    const char* name; /* OUT's last part, in it */
    char temp[40];    /* the new file's name, in it */
#endif
    FILE* file; /* open on the new file while it is written */
} Beside;

/* 0, or the errno of why OUT's folder cannot be opened (ENOENT, ENOTDIR,
 * EACCES, ELOOP...), or EINVAL for a name that ends in a folder's
 * separator. */
int OpenBeside(const ArgChar* out, Beside* beside);
void CloseBeside(Beside* beside);

/* What stands at OUT now; for a file, its stamp. */
OutKind BesideKind(const Beside* beside, FileStamp* stamp);

/* The new file, created (never an existing one), open for writing, with
 * the permissions any new file gets here; removed by a signal that ends the
 * program until it is placed or removed. NULL with errno set. */
FILE* CreateBeside(Beside* beside);
int FlushToDisk(FILE* file);

/* The new file placed at OUT only where nothing stands there: 0, EEXIST
 * when something does (it is kept), or the errno of the failure. */
int PlaceNew(Beside* beside);

/* The new file placed over the file at OUT whose stamp is `was` (taken
 * just before), with that file's permissions and, where the run may set
 * it, its owner and group: 0 or the errno of the failure. */
int PlaceOver(Beside* beside, const FileStamp* was);

/* The new file removed: OUT as it was. */
void RemoveBeside(Beside* beside);

/* The new file of the run, where one is made and not yet placed or
 * removed, removed by its name: for an end of the run other than a signal
 * that leaves no time for RemoveBeside (the seam's failed step). */
void RemoveUnplaced(void);

/* ---- A seam for the tests ----------------------------------------------- */

/* A point of the run where the tests' own build of wavinfo (wavinfo-seam,
 * which links WavSeam.c) acts as a test tells it: between the reading of
 * FILE and the copy ("scanned"), between the judging of the file at OUT as
 * no original and the check of OUT ("judged"), and between that check and
 * the placing ("placing"), so that a race becomes a step of the test. wavinfo itself has no seam: the call
 * is nothing. */
#ifdef WAVINFO_SEAM
void Seam(const char* point);
#else
static inline void Seam(const char* point) { (void)point; }
#endif

#endif /* WAVINFO_WAVSYSTEM_H */
