/* SPDX-License-Identifier: MIT */
/*
 * wavinfo's system layer on Windows: names are UTF-16 as wmain gives them
 * and the module takes them, shown to a console as UTF-16 and written to a
 * file or a pipe as UTF-8.
 */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include "WavSystem.h"

#ifdef _WIN64
#define THIS_PROGRAM "64-bit"
#define OTHER_LIBRARY "32-bit"
#else
#define THIS_PROGRAM "32-bit"
#define OTHER_LIBRARY "64-bit"
#endif

const ArgChar kDefaultLibrary[] = L"WavDecoder.dll";
const ArgChar kNameSafe[] = L"._-+,:@%=/\\";

void SystemStart(void) {}

/* A system error as the errno the C runtime would give it. */
static int SystemErrno(DWORD error) {
    return error == ERROR_ACCESS_DENIED       ? EACCES
           : error == ERROR_FILE_NOT_FOUND    ? ENOENT
           : error == ERROR_PATH_NOT_FOUND    ? ENOENT
           : error == ERROR_DISK_FULL         ? ENOSPC
           : error == ERROR_HANDLE_DISK_FULL  ? ENOSPC
           : error == ERROR_NOT_SAME_DEVICE   ? EXDEV
           : error == ERROR_FILE_EXISTS       ? EEXIST
           : error == ERROR_SHARING_VIOLATION ? EACCES
                                              : EIO;
}

void* LoadByName(const ArgChar* name) { return (void*)LoadLibraryW(name); }
void* Symbol(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }
const wchar_t* ModulePath(const ArgChar* arg, wchar_t* scratch, size_t capacity) {
    (void)scratch;
    (void)capacity;
    return arg; /* UTF-16 already, as the module takes it */
}

/* A name: to a console as UTF-16 (WriteConsoleW shows every character the
 * console font has), to a file or a pipe as UTF-8. */
void PrintName(FILE* stream, const ArgChar* name) {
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
        fwrite(utf8, 1, (size_t)size - 1, stream);
    }
    free(utf8);
}

/* A surrogate pair is one code point; a lone surrogate stays itself. */
size_t NameCode(const ArgChar* name, uint32_t* code) {
    if (name[0] == 0) {
        return 0;
    }
    if (name[0] >= 0xD800 && name[0] <= 0xDBFF && name[1] >= 0xDC00 && name[1] <= 0xDFFF) {
        *code = 0x10000 + ((name[0] - 0xD800u) << 10) + (name[1] - 0xDC00u);
        return 2;
    }
    *code = name[0];
    return 1;
}

/* UTF-16LE code units. */
void NameHex(FILE* stream, const ArgChar* name) {
    for (const wchar_t* c = name; *c != 0; ++c) {
        fprintf(stream, "%02x%02x", (unsigned)(*c & 0xFF), (unsigned)(*c >> 8));
    }
}

/* A process loads only DLLs of its own architecture: a 64-bit host needs
 * the 64-bit WavDecoder.dll, a 32-bit host the 32-bit one. That mistake is
 * error 193, ERROR_BAD_EXE_FORMAT, and deserves words. */
void PrintLoadError(const ArgChar* library) {
    const DWORD error = GetLastError();
    fprintf(stderr, "wavinfo: ");
    PrintName(stderr, library);
    if (error == ERROR_BAD_EXE_FORMAT) {
        fprintf(stderr, " is a " OTHER_LIBRARY " library and this program is " THIS_PROGRAM "\n");
    } else {
        fprintf(stderr, ": cannot be loaded (error %lu)\n", (unsigned long)error);
    }
}

/* A name in double quotes, which no Windows name holds; for cmd.exe and
 * PowerShell alike. */
void QuoteName(const ArgChar* name, ArgChar* out) {
    out[0] = L'"';
    wcscpy(out + 1, name);
    wcscat(out, L"\"");
}

static void Stamp(const BY_HANDLE_FILE_INFORMATION* info, FileStamp* stamp) {
    memset(stamp, 0, sizeof *stamp);
    stamp->device = info->dwVolumeSerialNumber;
    stamp->index = (uint64_t)info->nFileIndexHigh << 32 | info->nFileIndexLow;
    stamp->size = (uint64_t)info->nFileSizeHigh << 32 | info->nFileSizeLow;
    stamp->modified =
        (int64_t)((uint64_t)info->ftLastWriteTime.dwHighDateTime << 32 | info->ftLastWriteTime.dwLowDateTime);
    stamp->mode = info->dwFileAttributes;
}

/* The volume and file index: the same on every name of one file. */
int NameIsFree(const ArgChar* path) {
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int StampOf(const ArgChar* path, FileStamp* stamp) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const int known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) {
        Stamp(&info, stamp);
    }
    return known;
}

int SameFile(const FileStamp* one, const FileStamp* other) {
    return one->device == other->device && one->index == other->index;
}

/* Opened as the module opens it: a sharing violation there, on a file that
 * a reader who shares it with writers can read, is a writer's handle. */
int HeldByWriter(const ArgChar* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

/* The length of the folder part of `path`, up to its last separator (or a
 * drive's colon). */
static size_t FolderLength(const wchar_t* path) {
    size_t folder = 0;
    for (size_t i = 0; path[i] != 0; ++i) {
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') {
            folder = i + 1;
        }
    }
    return folder;
}

/* The system's own names: devices (\\.\, \\?\GLOBALROOT, and the DOS
 * device names CON, NUL, PRN, AUX, COM1-9 and LPT1-9, which name a device
 * in any folder and with any extension). */
static int IsSystemName(const wchar_t* path, const wchar_t* name) {
    if (wcsncmp(path, L"\\\\.\\", 4) == 0 || _wcsnicmp(path, L"\\\\?\\GLOBALROOT", 14) == 0) {
        return 1;
    }
    static const wchar_t* const kDevices[] = {L"CON", L"NUL", L"PRN", L"AUX"};
    size_t stem = wcscspn(name, L".");
    while (stem > 0 && (name[stem - 1] == L' ')) {
        --stem;
    }
    for (size_t i = 0; i < sizeof kDevices / sizeof kDevices[0]; ++i) {
        if (stem == 3 && _wcsnicmp(name, kDevices[i], 3) == 0) {
            return 1;
        }
    }
    return stem == 4 && (_wcsnicmp(name, L"COM", 3) == 0 || _wcsnicmp(name, L"LPT", 3) == 0) && name[3] >= L'1' &&
           name[3] <= L'9';
}

/* ---- FILE: opened once -------------------------------------------------- */

/* FILE is shared with readers alone, as the module shares it: while
 * wavinfo holds it, no program can write it, rename it or put another file
 * at its name, so the module's open of the name is of this file. A file
 * that a writer holds already is opened sharing it with writers, as the C
 * library does (the module refuses it then), and held to its stamp. */
void OpenInput(const ArgChar* path, Input* input) {
    memset(input, 0, sizeof *input);
    WalkSource* source = &input->source;
    input->moduleByName = 1;
    /* A device's name (NUL, COM1) is not opened: opening one may act on
     * it. */
    if (IsSystemName(path, path + FolderLength(path))) {
        source->kind = WALK_NOT_REGULAR;
        return;
    }
    HANDLE handle =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, NULL);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE) {
        source->kind = WALK_FAILED;
        source->error = SystemErrno(GetLastError());
        return;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        source->kind = WALK_NOT_REGULAR;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        source->kind = WALK_DIRECTORY;
    } else {
        const int fd = _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_BINARY);
        source->file = fd >= 0 ? _fdopen(fd, "rb") : NULL;
        if (source->file != NULL) {
            source->kind = WALK_REGULAR;
            Stamp(&info, &input->stamp);
            source->size = input->stamp.size;
            return;
        }
        source->kind = WALK_FAILED;
        source->error = EIO;
        if (fd >= 0) {
            _close(fd);
            return;
        }
    }
    CloseHandle(handle);
}

const wchar_t* InputModulePath(Input* input, const ArgChar* path) {
    (void)input;
    return path; /* UTF-16 already, as the module takes it */
}

int OpenFileStamp(const Input* input, FileStamp* now) {
    BY_HANDLE_FILE_INFORMATION info;
    if (input->source.kind != WALK_REGULAR ||
        !GetFileInformationByHandle((HANDLE)_get_osfhandle(_fileno(input->source.file)), &info)) {
        return 0;
    }
    Stamp(&info, now);
    return 1;
}

void CloseInput(Input* input) { WalkClose(&input->source); }

/* ---- OUT: a new file beside it ------------------------------------------ */

int OpenBeside(const ArgChar* out, Beside* beside) {
    memset(beside, 0, sizeof *beside);
    beside->out = out;
    const size_t folder = FolderLength(out);
    if (out[folder] == 0) {
        return EISDIR;
    }
    if (folder + 40 > sizeof beside->temp / sizeof beside->temp[0]) {
        return ENAMETOOLONG;
    }
    /* The folder as "FOLDER\." (".", "C:\.", "C:."): the folder itself,
     * and a file's own attributes where FOLDER is a file. */
    wcsncpy(beside->temp, out, folder);
    beside->temp[folder] = L'.';
    beside->temp[folder + 1] = 0;
    const DWORD attributes = GetFileAttributesW(beside->temp);
    beside->temp[folder] = 0;
    if (!IsSystemName(out, out + folder)) {
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND ? ENOENT : SystemErrno(error);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return ENOTDIR;
        }
    }
    return 0;
}

void CloseBeside(Beside* beside) { (void)beside; }

OutKind BesideKind(const Beside* beside, FileStamp* stamp) {
    const wchar_t* out = beside->out;
    if (IsSystemName(out, out + FolderLength(out))) {
        return OUT_SYSTEM;
    }
    const DWORD attributes = GetFileAttributesW(out);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return OUT_NONE;
        }
        errno = SystemErrno(error);
        return OUT_ERROR;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return OUT_LINK;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OUT_OTHER;
    }
    HANDLE file = CreateFileW(out, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        errno = SystemErrno(GetLastError());
        return OUT_ERROR;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const int disk = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!disk) {
        return OUT_OTHER;
    }
    Stamp(&info, stamp);
    return OUT_FILE;
}

/* Windows gives a console program's Ctrl+C (and Ctrl+Break, and the
 * closing of its console, a logoff, a shutdown) to a thread of its own.
 * That thread deletes the unfinished file, which its sharing allows while
 * the main thread writes it; the system removes it as the process ends,
 * when the last handle to it closes. TerminateProcess runs no code of the
 * program's, and leaves it. */
static wchar_t cleanupPath[4200];
static volatile LONG cleanupArmed;

void RemoveUnplaced(void) {
    if (cleanupArmed) {
        DeleteFileW(cleanupPath);
    }
}

static BOOL WINAPI CleanUpAndEnd(DWORD event) {
    (void)event;
    RemoveUnplaced();
    return FALSE; /* on to the default handler, which ends the process */
}

static void ArmCleanup(const wchar_t* temp) {
    static int installed;
    _snwprintf(cleanupPath, sizeof cleanupPath / sizeof cleanupPath[0], L"%ls", temp);
    cleanupPath[sizeof cleanupPath / sizeof cleanupPath[0] - 1] = 0;
    cleanupArmed = 1;
    if (!installed) {
        installed = SetConsoleCtrlHandler(CleanUpAndEnd, TRUE) != 0;
    }
}

static void DisarmCleanup(void) { cleanupArmed = 0; }

/* ".wavinfo-PID-N" in OUT's folder, whatever the length of OUT's name. It
 * is shared for deletion, so that a Ctrl+C can remove it while it is
 * open. */
FILE* CreateBeside(Beside* beside) {
    static int count;
    const size_t folder = FolderLength(beside->out);
    const size_t capacity = sizeof beside->temp / sizeof beside->temp[0] - folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        _snwprintf(beside->temp + folder, capacity, L".wavinfo-%lu-%d", (unsigned long)GetCurrentProcessId(), count++);
        beside->temp[sizeof beside->temp / sizeof beside->temp[0] - 1] = 0;
        HANDLE handle = CreateFileW(beside->temp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
        if (handle != INVALID_HANDLE_VALUE) {
            ArmCleanup(beside->temp);
            const int fd = _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
            beside->file = fd >= 0 ? _fdopen(fd, "wb") : NULL;
            if (beside->file == NULL) {
                if (fd >= 0) {
                    _close(fd);
                } else {
                    CloseHandle(handle);
                }
                RemoveBeside(beside);
                errno = EIO;
            }
            return beside->file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            errno = SystemErrno(GetLastError());
            return NULL;
        }
    }
    errno = EEXIST;
    return NULL;
}

int FlushToDisk(FILE* file) { return _commit(_fileno(file)); }

static int Placed(Beside* beside) {
    DisarmCleanup();
    beside->temp[FolderLength(beside->out)] = 0;
    return 0;
}

/* MoveFileExW without MOVEFILE_REPLACE_EXISTING fails on an existing name
 * rather than replace it. */
int PlaceNew(Beside* beside) {
    if (MoveFileExW(beside->temp, beside->out, MOVEFILE_WRITE_THROUGH)) {
        return Placed(beside);
    }
    const DWORD error = GetLastError();
    RemoveBeside(beside);
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : SystemErrno(error);
}

/* The new file takes the replaced one's attributes (hidden, system,
 * archive, not indexed; a read-only file is not replaced at all), and
 * ReplaceFileW its place, as cp over an existing file keeps its mode. */
int PlaceOver(Beside* beside, const FileStamp* was) {
    const DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((was->mode & kept) != 0 && !SetFileAttributesW(beside->temp, was->mode & kept)) {
        const DWORD error = GetLastError();
        RemoveBeside(beside);
        return SystemErrno(error);
    }
    /* Both by their full paths: Wine's ReplaceFileW fails on a name alone
     * (ERROR_DIRECTORY), an OUT in the current folder. */
    static wchar_t replaced[4200];
    static wchar_t replacement[4200];
    const DWORD capacity = sizeof replaced / sizeof replaced[0];
    const DWORD outLength = GetFullPathNameW(beside->out, capacity, replaced, NULL);
    const DWORD tempLength = GetFullPathNameW(beside->temp, capacity, replacement, NULL);
    if (outLength > 0 && outLength < capacity && tempLength > 0 && tempLength < capacity &&
        ReplaceFileW(replaced, replacement, NULL, REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL)) {
        return Placed(beside);
    }
    const int tooLong = outLength >= capacity || tempLength >= capacity;
    const DWORD error = tooLong ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
    RemoveBeside(beside);
    return SystemErrno(error);
}

void RemoveBeside(Beside* beside) {
    if (beside->file != NULL) {
        fclose(beside->file);
        beside->file = NULL;
    }
    const size_t folder = FolderLength(beside->out);
    if (beside->temp[folder] != 0) {
        DeleteFileW(beside->temp);
        beside->temp[folder] = 0;
    }
    DisarmCleanup();
}
