/*
 * WavDecoder: uncompressed PCM from RIFF WAVE files, behind the eight
 * ZOLNDecoder_ entry points of a host's decoder interface.
 *
 * A host opens one file at a time, reads its properties, has its sample
 * bytes copied into a buffer of its own in one call, and closes it:
 *
 *     if (ZOLNDecoder_OpenFile(path)) {
 *         int64_t bytes = (int64_t)ZOLNDecoder_GetSampleLength()
 *                       * ZOLNDecoder_GetChannel()
 *                       * ((ZOLNDecoder_GetBit() + 7) / 8);
 *         if (bytes > file_size) bytes = file_size;
 *         ... allocate bytes, then ZOLNDecoder_Decode(buffer, (int32_t)bytes) ...
 *         ZOLNDecoder_CloseFile();
 *     }
 *
 * The buffer is every whole frame, but never more than the file's size
 * (file_size, from stat or GetFileAttributesExW): a streaming writer leaves
 * 0xFFFFFFFF as the data size, and the module then reports 2 GiB of
 * samples for a file of a few kilobytes.
 *
 * Sample bytes are delivered exactly as the file stores them (little-endian,
 * frames interleaved); nothing is converted. Failure is only ever a false or
 * zero result. The module keeps one current file for the whole process:
 * every call but ZOLNDecoder_TestFile must be serialised by the host.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef WAVDECODER_H
#define WAVDECODER_H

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

/* On Windows the export table comes from WavDecoder.def; on other platforms
 * the library is built with hidden visibility and exports only these. */
#if !defined(_WIN32) && defined(WAVDECODER_BUILDING)
#define ZOLNDECODER_API __attribute__((visibility("default")))
#else
#define ZOLNDECODER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* True when `path` names a RIFF WAVE file whose format chunk says PCM
 * (format tag 1). Needs no data chunk; never touches the current file. */
ZOLNDECODER_API bool ZOLNDECODER_CALL ZOLNDecoder_TestFile(const wchar_t* path);

/* Makes `path` the current file. True when it is PCM WAVE with a "data"
 * chunk after its "fmt " chunk. Never closes a file that is already
 * current: call ZOLNDecoder_CloseFile first. */
ZOLNDECODER_API bool ZOLNDECODER_CALL ZOLNDecoder_OpenFile(const wchar_t* path);

/* Properties of the last file whose format chunk was accepted by
 * ZOLNDecoder_OpenFile; 0 before any. */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_GetFrequency(void);
ZOLNDECODER_API uint16_t ZOLNDECODER_CALL ZOLNDecoder_GetBit(void);
ZOLNDECODER_API uint8_t ZOLNDECODER_CALL ZOLNDecoder_GetChannel(void);

/* Whole sample frames in the data chunk; 0 when a frame has no bytes. */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_GetSampleLength(void);

/* Copies up to `length` sample bytes, always from the first one, into
 * `buffer`; returns how many it wrote (never more than `length`). */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_Decode(void* buffer, int32_t length);

/* Closes the current file: nonzero when one was open and is now closed. */
ZOLNDECODER_API int32_t ZOLNDECODER_CALL ZOLNDecoder_CloseFile(void);

#ifdef __cplusplus
}
#endif

#endif /* WAVDECODER_H */
