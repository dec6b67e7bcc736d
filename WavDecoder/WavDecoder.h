/* SPDX-License-Identifier: MIT */
/*
 * WavDecoder: uncompressed PCM from RIFF WAVE files, behind the eight
 * ZOLNDecoder_ entry points of a host's decoder interface.
 *
 * This header is the module's manual: what each entry point takes, returns,
 * changes and leaves, and how it fails, is written above its declaration;
 * the files it reads and the behaviours a host meets are described once,
 * below. It compiles as C99 and as C++.
 *
 *
 * USE
 *
 * A host opens one file at a time, reads its properties, has its sample
 * bytes copied into a buffer of its own in one call, and closes it:
 *
 *     if (ZOLNDecoder_OpenFile(path)) {
 *         int32_t frameSize = ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8);
 *         int32_t frames = ZOLNDecoder_GetSampleLength();
 *         if (frameSize > 0 && frames == 0x7FFFFFFF / frameSize) {
 *             ... 2 GiB or more stated: more than the module delivers ...
 *         }
 *         int64_t bytes = (int64_t)frames * frameSize;
 *         if (bytes > file_size) bytes = file_size;
 *         ... allocate bytes, then ZOLNDecoder_Decode(buffer, (int32_t)bytes) ...
 *         ZOLNDecoder_CloseFile();
 *     }
 *
 * Size the buffer by the file too (file_size from stat, or from
 * GetFileAttributesExW): a "data" chunk may state more bytes than the file
 * holds, and a streaming writer leaves 0xFFFFFFFF there, which the module
 * reports as 2 GiB of samples in a file of a few kilobytes.
 *
 *
 * THE CALLING ORDER AND THREADS
 *
 * The module keeps one current file for the whole process, in one record
 * that every entry point but ZOLNDecoder_TestFile reads or writes. The
 * order is: ZOLNDecoder_OpenFile; then the getters, ZOLNDecoder_GetSampleLength
 * and ZOLNDecoder_Decode, any number of times in any order;
 * ZOLNDecoder_CloseFile. Close the current file before opening the next.
 * ZOLNDecoder_TestFile may be called at any time.
 *
 * The module starts no thread, takes no lock and keeps nothing per thread.
 * Any thread may make any call, but the host serialises every call other
 * than ZOLNDecoder_TestFile (one at a time, in the order above), for
 * instance under one lock of its own. ZOLNDecoder_TestFile uses only its
 * own handle and its own stack, so it may run on any number of threads at
 * once, beside any other call.
 *
 * Loading the library sets nothing up (the load-time entry does nothing),
 * and unloading it closes nothing: call ZOLNDecoder_CloseFile before the
 * library is unloaded, or the current file's handle stays open until the
 * process ends.
 *
 *
 * FILES ACCEPTED AND REFUSED
 *
 * All numbers in the file are little-endian; identifiers are four bytes,
 * matched exactly (letter case included).
 *
 *   - Bytes 0 to 3 are "RIFF" and bytes 8 to 11 "WAVE". The size at byte 4
 *     is not examined. RIFX, RF64 and every other first four bytes are
 *     refused.
 *   - From byte 12 on, chunks follow one another: an 8-byte header (id,
 *     then body size) and the body. The first chunk whose id is "fmt "
 *     holds the format; the file is accepted when its format tag is 1
 *     (WAVE_FORMAT_PCM). Every other tag is refused, among them 3 (IEEE
 *     float) and 0xFFFE (WAVE_FORMAT_EXTENSIBLE), whatever sub-format the
 *     extensible record names. Many writers choose that form by themselves
 *     for files of more than 16 bits, more than two channels or a high
 *     rate (sox, ffmpeg and flac among them), so a file of 24-bit samples
 *     or of 5.1 channels is often refused. A second "fmt " chunk is
 *     skipped like any other.
 *   - The file opens when a "data" chunk follows the "fmt " chunk; the
 *     first one found holds the samples. A "data" chunk placed before the
 *     "fmt " chunk is not found, and such a file does not open.
 *   - Chunks of every other id ("LIST", "fact", "JUNK", ...) are skipped
 *     unread, however many and however large. The walk only moves forward,
 *     so no chunk size can make it loop; it ends with "not found" at the end
 *     of the file, at a header the file cuts short, and at a skip whose
 *     target would lie at byte 0xFFFFFFFF or beyond. A chunk of size 0 is
 *     stepped over wherever it lies.
 *   - A file whose first sample byte would lie at 0xFFFFFFFF or beyond does
 *     not open: positions are 32-bit.
 *   - Of the format record, the first 18 bytes of the "fmt " body, the
 *     module reads the tag, the channel count, the sample rate and the bits
 *     per sample. The block alignment and the average byte rate are not
 *     used. A "fmt " chunk shorter than 16 bytes, or one the file cuts
 *     short, leaves 0 in the fields it does not reach.
 *   - Directories are refused. On Linux a FIFO never opens (it cannot be
 *     positioned), though ZOLNDecoder_TestFile may accept a header that a
 *     writer has put in it; a device is read like a file.
 *
 * Behaviours a host should know, all deliberate:
 *
 *   - No pad byte. After a chunk of odd size, the next chunk header is read
 *     at the byte right after the body. A writer that put a pad byte there
 *     makes the module read the next header from the pad byte on, one
 *     byte early, and the chunks after it are then as a rule not found.
 *   - The channel count's low byte only: 258 channels report 2, 256 report
 *     0 (and then 0 frames).
 *   - 8-bit samples are unsigned (0 to 255, silence at 128), as the format
 *     stores them; wider ones are signed. Nothing is converted: the bytes
 *     are the file's own, frames interleaved.
 *   - The data size is held at 0x7FFFFFFF. The module's lengths are signed
 *     32-bit, so a "data" chunk that states 2 GiB or more (0x80000000 to
 *     0xFFFFFFFF, the last being what a streaming writer leaves) is taken
 *     as 0x7FFFFFFF bytes: ZOLNDecoder_GetSampleLength never goes negative,
 *     and ZOLNDecoder_Decode delivers at most the first 0x7FFFFFFF bytes of
 *     a longer recording. A host recognises it by the frame count: it is
 *     then exactly 0x7FFFFFFF / frame size (536870911 for 16-bit stereo).
 *     A file that states between 0x7FFFFFFF - frame size + 1 and 0x7FFFFFFF
 *     bytes shows the same count, so a host treats that count as "this file
 *     cannot be delivered whole".
 *   - A data size below that is kept as the file states it, even when it
 *     runs past the end of the file; ZOLNDecoder_Decode then delivers the
 *     bytes that are there.
 *
 * Two sharp edges:
 *
 *   - ZOLNDecoder_OpenFile over a current file does not close it. The new
 *     file becomes current, and the earlier handle stays open until the
 *     process ends: no call reaches it any more. Call ZOLNDecoder_CloseFile
 *     first.
 *   - After an ZOLNDecoder_OpenFile that returned false because no "data"
 *     chunk follows an accepted "fmt " chunk, the getters describe the
 *     refused file (its rate, bits and channels), while the current file,
 *     if there is one, stays current and ZOLNDecoder_Decode still reads it;
 *     ZOLNDecoder_GetSampleLength then divides the current file's data size
 *     by the refused file's frame size. Trust the getters only after an
 *     ZOLNDecoder_OpenFile that returned true.
 *
 *
 * CALLS THAT CAN BLOCK
 *
 * ZOLNDecoder_TestFile, ZOLNDecoder_OpenFile, ZOLNDecoder_Decode and
 * ZOLNDecoder_CloseFile wait as long as the system's open, read,
 * positioning and closing of the file take. On
 * Linux the file is opened non-blocking, so a FIFO without a writer, or a
 * terminal, is refused at once rather than waited on. On Windows a named
 * pipe (\\.\pipe\...) or a device path is opened and read like a file, and
 * the call waits until the other end writes. Anywhere, a file on a network
 * file system that stops answering holds the call until the system gives
 * up (non-blocking opening does nothing for a regular file). Pass paths of
 * plain files, or call from a thread that may wait.
 *
 *
 * FAILURE
 *
 * Failure is only ever a false or zero result: no error code, no message,
 * no log. The module sets no error value of its own: errno and
 * GetLastError hold whatever the system's calls left there, which is no
 * reason a host can rely on. It allocates no memory and reads no setting,
 * environment variable or registry value.
 */
#ifndef WAVDECODER_H
#define WAVDECODER_H

/* The version of this header, and of the library built with it (the
 * VERSIONINFO of the DLL, the file name of the Linux library): the major
 * number changes only when the ABI does, and the Linux library's SONAME,
 * libWavDecoder.so.1, carries it. */
#define WAVDECODER_VERSION_MAJOR 1
#define WAVDECODER_VERSION_MINOR 1
#define WAVDECODER_VERSION_PATCH 0
#define WAVDECODER_VERSION "1.1.0"

#include <stddef.h> /* wchar_t, in C */
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The calling convention of every entry point: __cdecl on 32-bit Windows,
 * the platform's C convention elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZOLNDECODER_CALL __cdecl
#else
#define ZOLNDECODER_CALL
#endif

/*
 * Linking on Windows. A host that links the import library WavDecoder.lib
 * needs no macro: the declarations below are __declspec(dllimport), so
 * each call goes through the import table's pointer to the function
 * (__imp_ZOLNDecoder_...) instead of through a jump the linker adds, and
 * the address of an entry point is the DLL's own.
 *
 * Define WAVDECODER_NO_DLLIMPORT (before this header, or with
 * -DWAVDECODER_NO_DLLIMPORT, /D WAVDECODER_NO_DLLIMPORT for every unit) in
 * a program that does not link WavDecoder.lib:
 *
 *   - one that compiles the module's sources in with its own, which needs
 *     it: a function it defines cannot be dllimport;
 *   - one that loads the DLL at run time (LoadLibraryW, then
 *     GetProcAddress for each name), which calls none of these
 *     declarations, only the pointers it binds, and so builds either way.
 *
 * The library's own build defines WAVDECODER_BUILDING: on Windows its
 * exports are the names WavDecoder.def lists; elsewhere it is built with
 * hidden visibility and exports these eight alone. Off Windows the macro
 * changes nothing.
 */
#if defined(WAVDECODER_BUILDING)
#if defined(_WIN32)
#define ZOLNDECODER_API
#else
#define ZOLNDECODER_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32) && !defined(WAVDECODER_NO_DLLIMPORT)
#define ZOLNDECODER_API __declspec(dllimport)
#else
#define ZOLNDECODER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Paths. Every path is a zero-terminated wchar_t string, which is what an
 * L"..." literal, a wmain argument, Python's ctypes.c_wchar_p and C#'s
 * CharSet.Unicode (on Windows) pass. On Windows it is UTF-16 and goes to
 * CreateFileW unchanged. On Linux it is UTF-32 and is encoded as UTF-8 for
 * the kernel; U+DC80 to U+DCFF stand for the bytes 0x80 to 0xFF of a name
 * that is not UTF-8 (as Python's os.fsdecode gives them). A null or empty
 * path, one with any other surrogate or a code point past U+10FFFF, and one
 * of PATH_MAX bytes or more as UTF-8 (PATH_MAX counts the terminator) are
 * refused like a missing file.
 */

/*
 * ZOLNDecoder_TestFile: is `path` a file the module reads?
 *
 * Result: true when the file is a RIFF WAVE file whose first "fmt " chunk
 * has format tag 1 (see FILES ACCEPTED AND REFUSED). It needs no "data"
 * chunk, so a file may pass this test and still not open.
 * Fails (false) when: the path is refused or the file cannot be opened for
 * reading (missing, a directory, no access, or on Windows held open for
 * writing by another program); the first 12 bytes are not "RIFF", any
 * size, "WAVE"; no "fmt " chunk is found; its format tag is not 1.
 * Changes: nothing. The current file, its position and every value the
 * getters report stay as they were; the file is opened, read and closed
 * within the call.
 * Order and threads: at any time, whether or not a file is current, on any
 * thread, beside any other call.
 */
ZOLNDECODER_API bool ZOLNDECODER_CALL ZOLNDecoder_TestFile(const wchar_t* path);

/*
 * ZOLNDecoder_OpenFile: makes `path` the current file.
 *
 * Result: true when the file passes ZOLNDecoder_TestFile and a "data" chunk
 * follows its "fmt " chunk; the file then stays open until
 * ZOLNDecoder_CloseFile (on Windows shared with other readers, not with
 * writers).
 * Fails (false) when: ZOLNDecoder_TestFile would say false; no "data"
 * chunk follows the "fmt " chunk; the first sample byte would lie at
 * 0xFFFFFFFF or beyond; the file cannot be positioned at its first sample
 * byte (a FIFO).
 * Changes, on success: the current file, and all that the getters,
 * ZOLNDecoder_GetSampleLength and ZOLNDecoder_Decode report, are the new
 * file's. A data size of 2 GiB or more is held at 0x7FFFFFFF.
 * Changes, on failure: nothing, except that a failure after the "fmt "
 * chunk was accepted (no "data" chunk, or none the module can reach) leaves
 * that file's rate, bits and channels in the getters; the current file, if
 * any, stays current (the second sharp edge above). The file is closed.
 * Leaves: a file that was current before the call. It is never closed
 * here: on success its handle stays open for good (the first sharp edge
 * above), so call ZOLNDecoder_CloseFile first.
 * Order and threads: when no file is current (after load, or after
 * ZOLNDecoder_CloseFile); serialised with every call but
 * ZOLNDecoder_TestFile.
 */
ZOLNDECODER_API bool ZOLNDECODER_CALL ZOLNDecoder_OpenFile(const wchar_t* path);

/*
 * The properties of the last file whose "fmt " chunk ZOLNDecoder_OpenFile
 * accepted, read from its format record:
 *
 *   ZOLNDecoder_GetFrequency  the sample rate in Hz (samples per second of
 *                             each channel), as the file states it; the
 *                             file's field is unsigned 32-bit, so a rate of
 *                             2^31 or more (which no recording has) reads
 *                             negative
 *   ZOLNDecoder_GetBit        bits per sample, as stated (8, 16, 24, ...;
 *                             12 or 20 are stored in 2 or 3 bytes)
 *   ZOLNDecoder_GetChannel    the low byte of the channel count
 *
 * Result: the value; 0 before any such file. They do not fail.
 * Changes: nothing; no call reaches the file.
 * Order and threads: at any time, serialised with every call but
 * ZOLNDecoder_TestFile. After ZOLNDecoder_CloseFile they still report the
 * last file. After a failed ZOLNDecoder_OpenFile they may report the file
 * it refused (the second sharp edge above).
 */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_GetFrequency(void);
ZOLNDECODER_API uint16_t ZOLNDECODER_CALL ZOLNDecoder_GetBit(void);
ZOLNDECODER_API uint8_t ZOLNDECODER_CALL ZOLNDecoder_GetChannel(void);

/*
 * ZOLNDecoder_GetSampleLength: the number of whole sample frames.
 *
 * Result: the data size divided by the frame size, where the frame size is
 * ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8); the bytes of
 * a trailing partial frame are not counted, and the format's block
 * alignment is not consulted. Never negative. 0 when the frame size is 0
 * (0 channels or 0 bits, or before any file opened). Exactly
 * 0x7FFFFFFF / frame size when the data size was held (see "The data size
 * is held at 0x7FFFFFFF" above): the file states more than the module
 * delivers. The count is the file's statement: the file may hold fewer
 * bytes, and ZOLNDecoder_Decode says how many it does.
 * frames * frame size never exceeds 0x7FFFFFFF, so it fits in int32_t.
 * Changes: nothing; no call reaches the file.
 * Order and threads: as for the getters; meaningful while a file is
 * current and after it is closed.
 */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_GetSampleLength(void);

/*
 * ZOLNDecoder_Decode: copies the sample bytes of the current file into
 * `buffer`, which must have room for `length` bytes.
 *
 * Result: the number of bytes written, from the first sample byte on,
 * read straight into `buffer` with no copy of the module's own: the smaller
 * of `length` and the data size, or fewer when the file ends first (a
 * "data" chunk that states more than the file holds). Never more than
 * `length` and never negative. Every call starts again at
 * the first sample byte: two calls with the same length deliver the same
 * bytes, and there is no way to go on from where a call stopped. A buffer
 * of ZOLNDecoder_GetSampleLength() * frame size bytes (no more than the
 * file's size) takes every whole frame in one call.
 * Fails (0, nothing written) when: no file is current; `buffer` is null;
 * `length` is negative; the file cannot be positioned at its first sample
 * byte. A read error ends the copy: the result counts the bytes delivered
 * before it.
 * Changes: the bytes of `buffer` up to the count returned; no byte past
 * `length`. The file's position moves, which no other call depends on;
 * the values the getters report stay.
 * Order and threads: while a file is current; serialised with every call
 * but ZOLNDecoder_TestFile. It may block (see CALLS THAT CAN BLOCK).
 */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_Decode(void* buffer, int32_t length);

/*
 * ZOLNDecoder_CloseFile: closes the current file.
 *
 * Result: nonzero when a file was current and the system closed it; 0 when
 * no file was current (and then nothing is done), or when the system
 * reported a failure to close.
 * Changes: no file is current afterwards, whatever the result.
 * Leaves: the values the getters and ZOLNDecoder_GetSampleLength report:
 * they still describe the last file.
 * Order and threads: after ZOLNDecoder_OpenFile, and before the next one
 * and before the library is unloaded; serialised with every call but
 * ZOLNDecoder_TestFile. It may block (see CALLS THAT CAN BLOCK).
 */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_CloseFile(void);

#ifdef __cplusplus
}
#endif

#endif /* WAVDECODER_H */
