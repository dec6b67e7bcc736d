// SPDX-License-Identifier: MIT
// Writes the fuzzer's seed corpus: one file for each kind of layout the
// decoder table covers, made by the tests' WAV builder.
//   MakeSeeds DIR
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "support/WavBuilder.h"

using testsupport::Canonical;
using testsupport::Fmt;
using testsupport::FmtExtensible;
using testsupport::Samples;
using testsupport::U32;
using testsupport::WavBuilder;

// Returns 2 on a wrong argument count and 1 at the first seed that cannot be written, leaving the
// seeds before it in place. DIR must already exist, since fopen creates no folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: MakeSeeds DIR\n");
        return 2;
    }
    const std::string eight = Samples(8);
    // Each name becomes a file name, so a repeated one would overwrite the earlier seed. The last
    // two entries reach the edges of FuzzDecoder.cpp's arithmetic: 258 channels are kept as 258 &
    // 0xFF = 2, and 65535 bits make a sample of (65535 + 7) / 8 = 8192 bytes, so shorter data
    // holds no whole frame and the frame count must be 0.
    const std::vector<std::pair<const char*, WavBuilder>> seeds = {
        {"canonical", Canonical(2, 44100, 16, eight)},
        {"mono8", Canonical(1, 8000, 8, Samples(5))},
        {"format18", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16, 18)).Chunk("data", eight)},
        {"format14", WavBuilder().Chunk("fmt ", Fmt(1, 2, 22050, 16, 14)).Chunk("data", eight)},
        {"extensible", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 24)).Chunk("data", eight)},
        {"float", WavBuilder().Chunk("fmt ", Fmt(3, 1, 48000, 32)).Chunk("data", eight)},
        {"list-fact", WavBuilder()
                          .Chunk("LIST", std::string(10, 'x'))
                          .Chunk("fmt ", Fmt(1, 2, 44100, 16))
                          .Chunk("fact", U32(2))
                          .Chunk("data", eight)},
        {"odd-chunk", WavBuilder().Chunk("LIST", "abc").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", eight)},
        {"two-formats",
         WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", eight)},
        {"no-data", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16))},
        {"data-first", WavBuilder().Chunk("data", eight).Chunk("fmt ", Fmt(1, 2, 44100, 16))},
        {"data-ffffffff", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", eight, 0xFFFFFFFFu)},
        {"data-past-end", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", eight, 1000)},
        {"junk-fffffff8",
         WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("JUNK", "", 0xFFFFFFF8u).Chunk("data", eight)},
        {"format-80000000", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16, 18), 0x80000000u).Chunk("data", eight)},
        {"channels-258", WavBuilder().Chunk("fmt ", Fmt(1, 258, 8000, 8)).Chunk("data", eight)},
        {"bits-65535", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 65535)).Chunk("data", eight)},
    };
    for (const auto& [name, wav] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name + ".wav";
        // The bytes may include zeros, so the length has to come from size() and not from a
        // terminator.
        const std::string bytes = wav.Bytes();
        FILE* out = fopen(path.c_str(), "wb");
        // The tests run left to right: a null stream never reaches fwrite, and fclose comes last
        // because it flushes what stdio still buffers, so a full disk may show only there.
        if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) {
            fprintf(stderr, "MakeSeeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
