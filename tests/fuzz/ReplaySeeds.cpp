// SPDX-License-Identifier: MIT
// The fuzz target's checks without libFuzzer, against the shipped library:
// each file named is one input, run as libFuzzer runs its seeds, so that the
// committed corpus is replayed wherever the suites run (under an emulator
// too, where no libFuzzer is). A failed check aborts with its message.
//   ReplaySeeds FILE...
#include <stdint.h>
#include <stdio.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: ReplaySeeds FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        FILE* in = fopen(argv[i], "rb");
        std::vector<uint8_t> bytes;
        uint8_t block[4096];
        size_t got = 0;
        while (in != nullptr && (got = fread(block, 1, sizeof block, in)) > 0) {
            bytes.insert(bytes.end(), block, block + got);
        }
        if (in == nullptr || ferror(in) || fclose(in) != 0) {
            fprintf(stderr, "ReplaySeeds: cannot read %s\n", argv[i]);
            return 1;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        printf("%s: as the checks expect (%zu bytes)\n", argv[i], bytes.size());
    }
    return 0;
}
