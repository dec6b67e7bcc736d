// SPDX-License-Identifier: MIT
// The stand-ins on Windows. A DLL reaches the kernel through its import
// address table: one slot per imported function, which the loader fills
// with the function's address. BindStandIns finds the slots of the four
// file calls by the names of the image's import table and writes the
// stand-ins' addresses there, so that the DLL as shipped (or the program's
// own copy of the file layer) calls them; they pass each call on to the
// kernel's own function, looked up by name, so that a slot of the program
// itself may point at them too.
#include <windows.h>

#include <string.h>

#include "PlatformCalls.h"

namespace testsupport {
namespace {

template <typename Function>
Function Kernel(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}
struct RealCalls {
    decltype(&CreateFileW) createFile = Kernel<decltype(&CreateFileW)>("CreateFileW");
    decltype(&ReadFile) readFile = Kernel<decltype(&ReadFile)>("ReadFile");
    decltype(&SetFilePointer) setFilePointer = Kernel<decltype(&SetFilePointer)>("SetFilePointer");
    decltype(&CloseHandle) closeHandle = Kernel<decltype(&CloseHandle)>("CloseHandle");
};
const RealCalls& Real() {
    static const RealCalls calls;
    return calls;
}
[[maybe_unused]] const RealCalls& resolvedAtLoad = Real();

// Counts the call; true when the plan picks it.
CallTrace* Picked(PlatformCall call, bool usualArguments) {
    CallTrace* trace = CountCall();
    return trace != nullptr && trace->Take(call, usualArguments) ? trace : nullptr;
}

// Whether the file has nothing left after its position: the one place
// where a failed read may be taken for the end of the file.
bool AtEnd(HANDLE file) {
    LARGE_INTEGER size;
    LARGE_INTEGER at;
    const LARGE_INTEGER none = {};
    return GetFileSizeEx(file, &size) != 0 && SetFilePointerEx(file, none, &at, FILE_CURRENT) != 0 &&
           at.QuadPart >= size.QuadPart;
}

// The arguments of the file layer's calls are those it must pass: read
// access shared with readers only, an existing file, the sequential-scan
// hint; synchronous reads into a count; 32-bit moves from the start or
// from where the file stands.
HANDLE WINAPI StandInCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE model) {
    const bool usual = access == GENERIC_READ && share == FILE_SHARE_READ && security == nullptr &&
                       disposition == OPEN_EXISTING && flags == (FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL) &&
                       model == nullptr;
    if (Picked(PlatformCall::Open, usual) != nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return Real().createFile(path, access, share, security, disposition, flags, model);
}

// A failing read zeroes the count first, as the kernel's does.
BOOL WINAPI StandInReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED overlapped) {
    if (CallTrace* failing = Picked(PlatformCall::Read, got != nullptr && overlapped == nullptr)) {
        failing->failedAtEnd = AtEnd(file);
        *got = 0;
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    CallTrace* trace = ArmedTrace();
    if (trace == nullptr) {
        return Real().readFile(file, buffer, count, got, overlapped);
    }
    const DWORD largest = static_cast<DWORD>(trace->largestRead);
    const BOOL ok = Real().readFile(file, buffer, largest != 0 && count > largest ? largest : count, got, overlapped);
    trace->bytesRead += *got;
    return ok;
}

DWORD WINAPI StandInSetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
    CallTrace* picked = Picked(PlatformCall::Seek, high == nullptr && (method == FILE_BEGIN || method == FILE_CURRENT));
    if (picked == nullptr) {
        return Real().setFilePointer(file, distance, high, method);
    }
    if (!picked->misplace) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const DWORD landed = Real().setFilePointer(file, distance, high, method);
    return landed == INVALID_SET_FILE_POINTER ? landed : Real().setFilePointer(file, 1, nullptr, FILE_CURRENT);
}

// A failed close still releases the handle, as the POSIX stand-in's does.
BOOL WINAPI StandInCloseHandle(HANDLE object) {
    const bool fails = Picked(PlatformCall::Close, true) != nullptr;
    const BOOL closed = Real().closeHandle(object);
    if (fails) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return closed;
}

// Writes `function` into an import slot, which the loader leaves read-only
// (and which lld-link's merged sections put among the code).
bool Patch(void** slot, void* function) {
    DWORD was = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_EXECUTE_READWRITE, &was) == 0) {
        return false;
    }
    *slot = function;
    DWORD unused = 0;
    VirtualProtect(slot, sizeof *slot, was, &unused);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
    return true;
}

}  // namespace

bool BindStandIns(void* module) {
    auto* base = static_cast<unsigned char*>(module != nullptr ? module : GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE || imports.VirtualAddress == 0) {
        return false;
    }
    struct StandIn {
        const char* name;
        void* function;
        bool bound;
    };
    StandIn standIns[] = {
        {"CreateFileW", reinterpret_cast<void*>(&StandInCreateFileW), false},
        {"ReadFile", reinterpret_cast<void*>(&StandInReadFile), false},
        {"SetFilePointer", reinterpret_cast<void*>(&StandInSetFilePointer), false},
        {"CloseHandle", reinterpret_cast<void*>(&StandInCloseHandle), false},
    };
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        // The names are in the lookup table; the slots of the address table
        // beside it hold addresses once the image is loaded.
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0 ||
            library->OriginalFirstThunk == 0) {
            continue;
        }
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto** slots = reinterpret_cast<void**>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (StandIn& standIn : standIns) {
                if (strcmp(reinterpret_cast<const char*>(byName->Name), standIn.name) == 0) {
                    standIn.bound = Patch(slots, standIn.function) || standIn.bound;
                }
            }
        }
    }
    bool all = true;
    for (const StandIn& standIn : standIns) {
        all = all && standIn.bound;
    }
    return all;
}

}  // namespace testsupport
