// SPDX-License-Identifier: MIT
#include <windows.h>
#include <winternl.h>

#include <mutex>
#include <stdexcept>

#include "TestPlatform.h"

namespace testsupport {
namespace {

void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
    }
}

std::string Narrow(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size) - 1);
    return out;
}

// Removes the folder `dir` and everything under it, folders included. A
// link to a folder (a junction or a symbolic link) is removed, never
// followed.
void RemoveFolder(const std::wstring& dir) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = dir + L"\\" + name;
            const DWORD attributes = entry.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                DeleteFileW(path.c_str());
            } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                RemoveDirectoryW(path.c_str());
            } else {
                RemoveFolder(path);
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
}

}  // namespace

std::string MakeTempDir() {
    wchar_t base[MAX_PATH];
    Check(GetTempPathW(MAX_PATH, base) != 0, "GetTempPathW");
    for (unsigned attempt = GetTickCount();; ++attempt) {
        const std::wstring dir = std::wstring(base) + L"wavdecoder-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(attempt);
        if (CreateDirectoryW(dir.c_str(), nullptr)) {
            return Narrow(dir);
        }
        Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
    }
}

void RemoveTree(const std::string& dir) { RemoveFolder(Wide(dir)); }

std::string Join(const std::string& dir, const std::string& name) { return dir + "\\" + name; }

void WriteFile(const std::string& path, const std::vector<Piece>& pieces, uint64_t size) {
    const HANDLE file =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "create " + path);
    // Marked sparse, so that the holes of a multi-GiB file take no room.
    DWORD unused = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    bool ok = true;
    for (const Piece& piece : pieces) {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(piece.offset);
        DWORD written = 0;
        ok = ok && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
             ::WriteFile(file, piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()), &written, nullptr) &&
             written == piece.bytes.size();
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    Check(ok, "write " + path);
}

bool FileExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void CloneFile(const std::string& from, const std::string& to) {
    Check(CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0, "copy " + from);
}

int OpenHandleCount() {
    // The process's file handles, each handle value asked for its type in
    // turn (NtQueryObject): GetProcessHandleCount would count every handle,
    // but Wine's answers 0 whatever is open. Only files are counted, for
    // they are all the module can open; the threads, events and semaphores
    // that the watchdog and the C++ runtime make as they go are not. (The
    // system's table of handles, NtQuerySystemInformation, would list them
    // too, but asking Wine's server for it while the suites' programs come
    // and go ended the server mid-run, and every program of the prefix with
    // it.) Handle values are multiples of 4, given out from the lowest one
    // free, so those of a test program lie far below the bound probed; one
    // near it fails the count rather than leave handles above it unseen.
    using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    Check(query != nullptr, "NtQueryObject");
    constexpr ULONG kObjectTypeInformation = 2;
    constexpr uintptr_t kValuesProbed = 1024;
    const std::wstring file = L"File";
    int held = 0;
    for (uintptr_t value = 4; value < kValuesProbed; value += 4) {
        // OBJECT_TYPE_INFORMATION, which starts with the type's name.
        alignas(8) unsigned char type[512];
        ULONG size = 0;
        if (query(reinterpret_cast<HANDLE>(value), kObjectTypeInformation, type, sizeof type, &size) != 0) {
            continue;
        }
        Check(value < kValuesProbed - kValuesProbed / 4, "a handle near the bound probed: " + std::to_string(value));
        const auto* name = reinterpret_cast<const UNICODE_STRING*>(type);
        held += std::wstring(name->Buffer, name->Length / sizeof(wchar_t)) == file;
    }
    return held;
}

// A thread's allocations cannot be counted from outside the C runtime
// here, so the count is left to the DLL's import table (checked by the
// image test: no allocator, no HeapAlloc, nothing but four file calls).
int64_t HeapAllocations() { return -1; }

int64_t HeapBlocksHeld() {
    // Every busy block of every heap of the process, walked under its lock.
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    if (count == 0 || count > 64) {
        return -1;
    }
    int64_t busy = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (HeapLock(heaps[i]) == 0) {
            return -1;
        }
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry) != 0) {
            busy += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0;
        }
        HeapUnlock(heaps[i]);
    }
    return busy;
}

GuardedBuffer::GuardedBuffer(size_t size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    const size_t pages = (size + page - 1) / page;
    mappingSize_ = (pages + 1) * page;
    mapping_ = VirtualAlloc(nullptr, mappingSize_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    Check(mapping_ != nullptr, "VirtualAlloc");
    char* guard = static_cast<char*>(mapping_) + pages * page;
    DWORD old = 0;
    Check(VirtualProtect(guard, page, PAGE_NOACCESS, &old) != 0, "VirtualProtect");
    data_ = guard - size;
}

GuardedBuffer::~GuardedBuffer() { VirtualFree(mapping_, 0, MEM_RELEASE); }

void* LoadModule(const std::string& path) { return reinterpret_cast<void*>(LoadLibraryW(Wide(path).c_str())); }

void* ModuleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

static std::wstring SelfDirectory() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, length);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir;
}

// The job every wavinfo runs in: made once, the first time a case runs
// one, and never closed, so that the programs in it end with the suite's
// program too.
static HANDLE WavinfoJob() {
    static const HANDLE job = [] {
        const HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return made;
    }();
    return job;
}

// Held while a wavinfo is started and put in the job.
static std::mutex& WavinfoStart() {
    static std::mutex lock;
    return lock;
}

std::string RunWavinfo(const std::vector<std::string>& arguments, int* status, bool withErrors, WavinfoBuild build) {
    // wavinfo.exe beside the suites, its output through a pipe. Each
    // argument in double quotes, as the C runtime splits a command line.
    std::wstring command =
        L"\"" + SelfDirectory() + (build == WavinfoBuild::Seam ? L"wavinfo-seam.exe\"" : L"wavinfo.exe\"");
    for (const std::string& argument : arguments) {
        command += L" \"" + Wide(argument) + L"\"";
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    Check(CreatePipe(&readEnd, &writeEnd, &inherit, 0) != 0, "CreatePipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = withErrors ? writeEnd : GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // Started suspended, and let run once it is in the job that
    // EndRunningWavinfo ends; the two under the lock that it takes, so that
    // no wavinfo is ever outside the job, suspended, when the job is ended
    // (it would hold the suite's standard error open after the suite).
    std::unique_lock<std::mutex> starting(WavinfoStart());
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started == 0) {
        CloseHandle(readEnd);
        Check(false, "CreateProcessW");
    }
    if (AssignProcessToJobObject(WavinfoJob(), process.hProcess) == 0) {
        TerminateProcess(process.hProcess, 3);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(readEnd);
        Check(false, "AssignProcessToJobObject");
    }
    ResumeThread(process.hThread);
    starting.unlock();
    std::string output;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        output.append(chunk, got);
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    *status = static_cast<int>(code);
    return output;
}

// A wavinfo that has ended has left the job, and the job is an object of
// this program's, not a number that the system hands out again: what it
// ends is only ever a wavinfo that still runs.
void EndRunningWavinfo() {
    const std::lock_guard<std::mutex> starting(WavinfoStart());
    TerminateJobObject(WavinfoJob(), 3);
}

std::string LibraryUnderTest() {
    // The DLL sits next to the test program, where a host keeps it too.
    return Narrow(SelfDirectory()) + WAVDECODER_LIBRARY_UNDER_TEST;
}

}  // namespace testsupport
