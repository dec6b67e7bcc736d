/*
 * CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320,
 * initial value and final XOR 0xFFFFFFFF), at the speed of memory: sixteen
 * bytes a step through tables (slicing-by-16), and a large buffer cut into
 * pieces that threads take at once, whose CRCs are then joined.
 */
#ifndef WAVINFO_CRC32_H
#define WAVINFO_CRC32_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The CRC of `count` bytes, on one thread. Start with crc 0; pass the
 * result back in to go on with the bytes that follow. */
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count);

/* The CRC of A followed by B, from the CRC of each and B's length. */
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

/* The CRC of `count` bytes, on as many threads as the machine has (up to
 * 16) when the buffer is large enough to pay for them; the same value as
 * Crc32Update(0, bytes, count). */
uint32_t Crc32(const void* bytes, size_t count);

#ifdef __cplusplus
}
#endif

#endif /* WAVINFO_CRC32_H */
