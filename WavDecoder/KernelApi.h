/* SPDX-License-Identifier: MIT */
// The Windows kernel functions and constants the module uses, declared here
// from their documented signatures instead of taken from <windows.h>: the
// Windows sources then compile with mingw-w64's gcc, clang-cl and MSVC's cl
// alike, with no SDK at hand. The widths are the documented ones (DWORD and
// LONG are 32 bits, BOOL an int, HANDLE a pointer); the calling convention
// is WINAPI, which is __stdcall on x86 and the platform's one on x64.
#ifndef WAVDECODER_KERNELAPI_H
#define WAVDECODER_KERNELAPI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_M_IX86) || defined(__i386__)
#define WAVDECODER_WINAPI __stdcall
#else
#define WAVDECODER_WINAPI
#endif

extern "C" {

__declspec(dllimport) void* WAVDECODER_WINAPI
    CreateFileW(const wchar_t* fileName, uint32_t desiredAccess, uint32_t shareMode, void* securityAttributes,
                uint32_t creationDisposition, uint32_t flagsAndAttributes, void* templateFile);
__declspec(dllimport) int WAVDECODER_WINAPI
    ReadFile(void* file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead, void* overlapped);
__declspec(dllimport) uint32_t WAVDECODER_WINAPI
    SetFilePointer(void* file, int32_t distance, int32_t* distanceHigh, uint32_t moveMethod);
__declspec(dllimport) int WAVDECODER_WINAPI CloseHandle(void* object);

}  // extern "C"

namespace wavdecoder {
namespace kernel {

constexpr uint32_t kGenericRead = 0x80000000u;             // GENERIC_READ
constexpr uint32_t kFileShareRead = 0x00000001u;           // FILE_SHARE_READ
constexpr uint32_t kOpenExisting = 3;                      // OPEN_EXISTING
constexpr uint32_t kFileAttributeNormal = 0x00000080u;     // FILE_ATTRIBUTE_NORMAL
constexpr uint32_t kFileFlagSequentialScan = 0x08000000u;  // FILE_FLAG_SEQUENTIAL_SCAN
constexpr uint32_t kFileBegin = 0;                         // FILE_BEGIN
constexpr uint32_t kFileCurrent = 1;                       // FILE_CURRENT

}  // namespace kernel
}  // namespace wavdecoder

#endif  // WAVDECODER_KERNELAPI_H
