// SPDX-License-Identifier: MIT
// The DLL's load-time entry. The library needs no set-up or tear-down: its
// one record is constant-initialised, and a file still current at unload is
// the host's to close. It is the image's entry point itself, with no C
// runtime start-up in front of it. The signature is the documented one:
// BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved).
#include "KernelApi.h"

extern "C" BOOL WAVDECODER_WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;  // TRUE, for every notification
}
