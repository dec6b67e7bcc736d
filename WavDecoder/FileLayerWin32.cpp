// The file layer on Windows: the four kernel calls, with the arguments the
// module has always passed. Nothing here needs the C runtime.
#include <windows.h>

#include "FileLayer.h"

namespace wavdecoder {
namespace {

HANDLE Win32Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileHandle FileOpen(const wchar_t* path) {
    // Other readers may share the file, writers may not: the samples cannot
    // change under a host that has the file open.
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
    return reinterpret_cast<FileHandle>(file);
}

uint32_t FileRead(FileHandle file, void* destination, uint32_t count) {
    // ReadFile zeroes the count before it checks anything, so a failed read
    // reports 0 bytes; its own result says nothing more.
    DWORD delivered = 0;
    ReadFile(Win32Handle(file), destination, count, &delivered, nullptr);
    return delivered;
}

uint32_t FileSeek(FileHandle file, int32_t distance, SeekOrigin origin) {
    // With no high part, SetFilePointer fails any target that does not fit
    // in 32 bits, as well as one before the start of the file.
    const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_CURRENT;
    return SetFilePointer(Win32Handle(file), distance, nullptr, method);
}

bool FileClose(FileHandle file) { return CloseHandle(Win32Handle(file)) != FALSE; }

}  // namespace wavdecoder
