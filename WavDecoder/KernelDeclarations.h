/* SPDX-License-Identifier: MIT */
// The four kernel functions and the types they take, for a build with no
// Windows SDK (KernelApi.h includes this where there is no <windows.h>).
// Each is declared as the SDK declares it: the same types (DWORD is
// unsigned long, LONG long, BOOL int, HANDLE void*, the security and
// overlapped records the SDK's own structs), the same calling convention
// (WINAPI: __stdcall on x86, the platform's one elsewhere) and the same import, so a
// unit that also includes <windows.h>, before or after this header, sees
// one declaration of each and compiles.
#ifndef WAVDECODER_KERNELDECLARATIONS_H
#define WAVDECODER_KERNELDECLARATIONS_H

// WINAPI, under a name of the module's own: <windows.h> defines WINAPI
// itself, and would meet a second definition. KernelApi.h names the SDK's
// where there is one.
#ifndef WAVDECODER_WINAPI
#if defined(_M_IX86) || defined(__i386__)
#define WAVDECODER_WINAPI __stdcall
#else
#define WAVDECODER_WINAPI
#endif
#endif

extern "C" {

typedef void* HANDLE;
typedef unsigned long DWORD;
typedef long LONG;
typedef int BOOL;
// A distinct pointer type, as the SDK declares it by default (STRICT).
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
struct _SECURITY_ATTRIBUTES;
struct _OVERLAPPED;

__declspec(dllimport) HANDLE WAVDECODER_WINAPI
    CreateFileW(const wchar_t* fileName, DWORD desiredAccess, DWORD shareMode, _SECURITY_ATTRIBUTES* securityAttributes,
                DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
__declspec(dllimport) BOOL WAVDECODER_WINAPI
    ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, _OVERLAPPED* overlapped);
__declspec(dllimport) DWORD WAVDECODER_WINAPI
    SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
__declspec(dllimport) BOOL WAVDECODER_WINAPI CloseHandle(HANDLE object);

}  // extern "C"

#endif  // WAVDECODER_KERNELDECLARATIONS_H
