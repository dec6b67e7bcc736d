// The DLL's load-time entry. The library needs no set-up or tear-down: its
// one record is constant-initialised, and a file still current at unload is
// the host's to close. It is the image's entry point itself, with no C
// runtime start-up in front of it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
