/* SPDX-License-Identifier: MIT */
/* A host that needs no C runtime, only KERNEL32.dll, so that it links with
 * any toolchain's linker at its defaults (lld-link with /SAFESEH on x86)
 * even where no C runtime or SDK is installed:
 *     bare-host FILE.wav
 * prints "RATE Hz, BITS bits, CHANNELS channels, FRAMES frames, BYTES bytes"
 * and exits 0 when every whole frame was delivered, 1 when the file is not
 * accepted or comes short. It links at build time against WavDecoder.lib. */
#include <WavDecoder.h>

#if defined(_WIN64)
#define KERNEL_CALL
#else
#define KERNEL_CALL __stdcall
#endif
typedef void* Handle;
__declspec(dllimport) wchar_t* KERNEL_CALL GetCommandLineW(void);
__declspec(dllimport) Handle KERNEL_CALL GetStdHandle(uint32_t which);
__declspec(dllimport) int KERNEL_CALL
    WriteFile(Handle file, const void* bytes, uint32_t count, uint32_t* written, void* overlapped);
__declspec(dllimport) void KERNEL_CALL ExitProcess(uint32_t code);

#define STD_OUTPUT (0xFFFFFFF5u) /* STD_OUTPUT_HANDLE, (DWORD)-11 */
#define STD_ERROR (0xFFFFFFF4u)  /* STD_ERROR_HANDLE, (DWORD)-12 */

/* Enough for the example file; a host for any file sizes its buffer by the
 * file, as the README's examples do. */
static unsigned char samples[1 << 20];

static void Write(uint32_t which, const char* text) {
    uint32_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    uint32_t written;
    WriteFile(GetStdHandle(which), text, length, &written, 0);
}

/* In 32 bits: a 64-bit division would call the C runtime on x86. */
static void WriteNumber(uint32_t value, const char* after) {
    char digits[12];
    int at = (int)sizeof digits - 1;
    digits[at] = '\0';
    do {
        digits[--at] = (char)('0' + value % 10u);
        value /= 10u;
    } while (value > 0);
    Write(STD_OUTPUT, digits + at);
    Write(STD_OUTPUT, after);
}

/* The first argument: the rest of the command line after the program's
 * name (quoted or not) and the blanks after it, without quotes. */
static wchar_t* FirstArgument(wchar_t* line) {
    if (*line == L'"') {
        for (++line; *line != L'\0' && *line != L'"'; ++line) {
        }
        if (*line == L'"') {
            ++line;
        }
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') {
            ++line;
        }
    }
    while (*line == L' ' || *line == L'\t') {
        ++line;
    }
    if (*line == L'"') {
        wchar_t* end = ++line;
        while (*end != L'\0' && *end != L'"') {
            ++end;
        }
        *end = L'\0';
    }
    return line;
}

void HostMain(void) {
    const wchar_t* path = FirstArgument(GetCommandLineW());
    if (*path == L'\0') {
        Write(STD_ERROR, "usage: bare-host FILE.wav\n");
        ExitProcess(2);
    }
    if (!ZOLNDecoder_OpenFile(path)) {
        Write(STD_ERROR, "bare-host: the file is not accepted\n");
        ExitProcess(1);
    }
    const int64_t whole =
        (int64_t)ZOLNDecoder_GetSampleLength() * ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8);
    const int32_t got =
        ZOLNDecoder_Decode(samples, whole < (int64_t)sizeof samples ? (int32_t)whole : (int32_t)sizeof samples);
    ZOLNDecoder_CloseFile();
    WriteNumber((uint32_t)ZOLNDecoder_GetFrequency(), " Hz, ");
    WriteNumber(ZOLNDecoder_GetBit(), " bits, ");
    WriteNumber(ZOLNDecoder_GetChannel(), " channels, ");
    WriteNumber((uint32_t)ZOLNDecoder_GetSampleLength(), " frames, ");
    WriteNumber((uint32_t)got, " bytes\n");
    ExitProcess(got == whole ? 0 : 1);
}
