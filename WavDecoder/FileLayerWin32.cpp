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
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
    // With no high part, Windows fails a target before the start of the
    // file and one that does not fit in 32 bits. Wine moves to the latter
    // and reports its low 32 bits; a forward move that lands below its own
    // distance has done so, and is taken back so that it fails in place
    // everywhere.
    HANDLE handle = Win32Handle(file);
    const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_CURRENT;
    const DWORD position = SetFilePointer(handle, distance, nullptr, method);
    if (method == FILE_CURRENT && distance > 0 && position != INVALID_SET_FILE_POINTER &&
        position < static_cast<DWORD>(distance)) {
        SetFilePointer(handle, -distance, nullptr, FILE_CURRENT);
        return kBadPosition;
    }
    return position;
}

bool FileClose(FileHandle file) { return CloseHandle(Win32Handle(file)) != FALSE; }

}  // namespace wavdecoder
