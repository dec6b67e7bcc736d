// SPDX-License-Identifier: MIT
// The fuzz target's checks without libFuzzer, against the shipped library:
// each file named is one input, run as libFuzzer runs its seeds, so that the
// committed corpus is replayed wherever the suites run (under an emulator
// too, where no libFuzzer is). A failed check aborts with its message; a
// seed whose reading or checks hang is named by the suites' watchdog.
//   ReplaySeeds FILE...
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "support/Watchdog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: ReplaySeeds FILE...\n");
        return 2;
    }
    testsupport::Watchdog watchdog;
    for (int i = 1; i < argc; ++i) {
        watchdog.Start(argv[i]);
        bool read = false;
        std::vector<uint8_t> bytes;
        testsupport::Promptly("the reading and the checks of the seed", [&] {
            FILE* in = fopen(argv[i], "rb");
            uint8_t block[4096];
            size_t got = 0;
            while (in != nullptr && (got = fread(block, 1, sizeof block, in)) > 0) {
                bytes.insert(bytes.end(), block, block + got);
            }
            read = in != nullptr && !ferror(in) && fclose(in) == 0;
            if (read) {
                LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            }
        });
        watchdog.Stop();
        if (!read) {
            fprintf(stderr, "ReplaySeeds: cannot read %s\n", argv[i]);
            return 1;
        }
        printf("%s: as the checks expect (%zu bytes)\n", argv[i], bytes.size());
    }
    return 0;
}
