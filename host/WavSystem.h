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

/* What a name stands for: nothing, a file (or a link to one, or a link to
 * nothing), or something else (a folder, a device, a pipe). */
typedef enum PathKind { PATH_NONE, PATH_FILE, PATH_OTHER } PathKind;
PathKind PathKindOf(const ArgChar* path);

/* 1 when another program has the file open for writing in a way that
 * keeps the module (which shares a file with readers alone) from opening
 * it; never on POSIX, whose files have no share modes. */
int HeldByWriter(const ArgChar* path);

/* 1 when both names are one file (the same device and inode, or volume and
 * file index), through any link. */
int SameFile(const ArgChar* one, const ArgChar* other);

/* A new file beside `out`, its name in `temp`, open for writing. */
FILE* CreateBeside(const ArgChar* out, ArgChar* temp, size_t capacity);
int FlushToDisk(FILE* file);

/* `temp` takes `out`'s name in one step, replacing any file of that name;
 * -1 with errno set when it cannot. */
int ReplaceWith(const ArgChar* temp, const ArgChar* out);
void RemoveFile(const ArgChar* path);

/* While armed, a signal that ends the program first removes `temp`. */
void ArmCleanup(const ArgChar* temp);
void DisarmCleanup(void);

#endif /* WAVINFO_WAVSYSTEM_H */
