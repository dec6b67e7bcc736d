/* SPDX-License-Identifier: MIT */
/* Links the installed library at build time and reads one file through it:
 *     consumer FILE.wav
 * prints "RATE Hz, BITS bits, CHANNELS channels, FRAMES frames, BYTES bytes"
 * and exits 0 when every whole frame was delivered. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <WavDecoder.h>

int main(int argc, char** argv) {
    wchar_t path[1024];
    if (argc != 2 || mbstowcs(path, argv[1], sizeof path / sizeof path[0]) >= sizeof path / sizeof path[0]) {
        fprintf(stderr, "usage: consumer FILE.wav\n");
        return 2;
    }
    if (!ZOLNDecoder_OpenFile(path)) {
        fprintf(stderr, "consumer: %s is not accepted\n", argv[1]);
        return 1;
    }
    /* Never more than the file can fill: a streaming writer's data size of
     * 0xFFFFFFFF states gigabytes for a file of a few kilobytes. */
    int64_t length =
        (int64_t)ZOLNDecoder_GetSampleLength() * ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8);
    FILE* file = fopen(argv[1], "rb");
    if (file != NULL && fseek(file, 0, SEEK_END) == 0 && ftell(file) >= 0 && length > ftell(file)) {
        length = ftell(file);
    }
    if (file != NULL) {
        fclose(file);
    }
    void* samples = malloc(length > 0 ? (size_t)length : 1);
    const int32_t got = samples != NULL ? ZOLNDecoder_Decode(samples, (int32_t)length) : 0;
    ZOLNDecoder_CloseFile();
    free(samples);
    printf("%ld Hz, %u bits, %u channels, %ld frames, %ld bytes\n", (long)ZOLNDecoder_GetFrequency(),
           (unsigned)ZOLNDecoder_GetBit(), (unsigned)ZOLNDecoder_GetChannel(), (long)ZOLNDecoder_GetSampleLength(),
           (long)got);
    return got == (int32_t)ZOLNDecoder_GetSampleLength() * ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8)
               ? 0
               : 1;
}
