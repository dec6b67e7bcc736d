/* SPDX-License-Identifier: MIT */
// The Windows kernel functions, types and constants the module uses. Where
// the Windows SDK's <windows.h> is there (mingw-w64, Visual Studio) they are
// the SDK's own, so that a unit may include <windows.h> and this header in
// either order. Where it is not (clang-cl with no SDK installed), the
// module declares them itself, exactly as the SDK does
// (KernelDeclarations.h), so the sources build with no SDK at all and
// still agree with it wherever there is one.
#ifndef WAVDECODER_KERNELAPI_H
#define WAVDECODER_KERNELAPI_H

#if defined(__has_include)
#if __has_include(<windows.h>)
#define WAVDECODER_HAVE_WINDOWS_H 1
#endif
#endif

#ifdef WAVDECODER_HAVE_WINDOWS_H
// Not WIN32_LEAN_AND_MEAN: a unit that includes this header first and
// <windows.h> after it gets the whole of <windows.h>, as it asked.
#include <windows.h>
#ifndef WAVDECODER_WINAPI
#define WAVDECODER_WINAPI WINAPI
#endif
#else
#include "KernelDeclarations.h"
#endif

namespace wavdecoder {
namespace kernel {

constexpr DWORD kGenericRead = 0x80000000u;             // GENERIC_READ
constexpr DWORD kFileShareRead = 0x00000001u;           // FILE_SHARE_READ
constexpr DWORD kOpenExisting = 3;                      // OPEN_EXISTING
constexpr DWORD kFileAttributeNormal = 0x00000080u;     // FILE_ATTRIBUTE_NORMAL
constexpr DWORD kFileFlagSequentialScan = 0x08000000u;  // FILE_FLAG_SEQUENTIAL_SCAN
constexpr DWORD kFileBegin = 0;                         // FILE_BEGIN
constexpr DWORD kFileCurrent = 1;                       // FILE_CURRENT

#ifdef WAVDECODER_HAVE_WINDOWS_H
// The same values that an SDK-less build passes, held to the SDK's.
static_assert(kGenericRead == GENERIC_READ && kFileShareRead == FILE_SHARE_READ && kOpenExisting == OPEN_EXISTING &&
                  kFileAttributeNormal == FILE_ATTRIBUTE_NORMAL &&
                  kFileFlagSequentialScan == FILE_FLAG_SEQUENTIAL_SCAN && kFileBegin == FILE_BEGIN &&
                  kFileCurrent == FILE_CURRENT,
              "a kernel constant differs from <windows.h>'s");
#endif

}  // namespace kernel
}  // namespace wavdecoder

#endif  // WAVDECODER_KERNELAPI_H
