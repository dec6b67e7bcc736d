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

PathKind PathKindOf(const ArgChar* path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PATH_NONE : PATH_FILE;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PATH_OTHER : PATH_FILE;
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

int SameFile(const ArgChar* one, const ArgChar* other) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return FileIdentity(one, &a) && FileIdentity(other, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

/* A new file beside `out`, named "OUT.wavinfo-PID-N", open for writing. It
 * is shared for deletion, so that a Ctrl+C can remove it while it is open
 * (ArmCleanup). */
FILE* CreateBeside(const ArgChar* out, ArgChar* temp, size_t capacity) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        _snwprintf(temp, capacity, L"%ls.wavinfo-%lu-%d", out, (unsigned long)GetCurrentProcessId(), attempt);
        temp[capacity - 1] = 0;
        HANDLE handle = CreateFileW(temp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
        if (handle != INVALID_HANDLE_VALUE) {
            const int fd = _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
            FILE* file = fd >= 0 ? _fdopen(fd, "wb") : NULL;
            if (file == NULL) {
                if (fd >= 0) {
                    _close(fd);
                } else {
                    CloseHandle(handle);
                }
                DeleteFileW(temp);
                errno = EIO;
            }
            return file;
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

/* MoveFileExW replaces an existing OUT in one step, as rename does on
 * POSIX (the C runtime's _wrename refuses to). */
int ReplaceWith(const ArgChar* temp, const ArgChar* out) {
    if (MoveFileExW(temp, out, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    errno = SystemErrno(GetLastError());
    return -1;
}

void RemoveFile(const ArgChar* path) { _wunlink(path); }

/* Windows gives a console program's Ctrl+C (and Ctrl+Break, and the
 * closing of its console) to a thread of its own. That thread deletes the
 * unfinished file, which its sharing allows while the main thread writes
 * it; the system removes it as the process ends, when the last handle to it
 * closes. */
static wchar_t cleanupPath[4200];
static volatile LONG cleanupArmed;

static BOOL WINAPI CleanUpAndEnd(DWORD event) {
    (void)event;
    if (cleanupArmed) {
        DeleteFileW(cleanupPath);
    }
    return FALSE; /* on to the default handler, which ends the process */
}

void ArmCleanup(const ArgChar* temp) {
    static int installed;
    _snwprintf(cleanupPath, sizeof cleanupPath / sizeof cleanupPath[0], L"%ls", temp);
    cleanupPath[sizeof cleanupPath / sizeof cleanupPath[0] - 1] = 0;
    cleanupArmed = 1;
    if (!installed) {
        installed = SetConsoleCtrlHandler(CleanUpAndEnd, TRUE) != 0;
    }
}

void DisarmCleanup(void) { cleanupArmed = 0; }
