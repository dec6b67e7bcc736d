// SPDX-License-Identifier: MIT
// libFuzzer target for wavinfo's --rewrite: each input becomes a file,
// which the rewrite's scan (host/WavRewrite.c) reads by RIFF's rules; where
// it plans a rewrite, the copy is written and read back here, by a reader
// of its own that knows only the canonical layout, and by the module:
//   - the header is canonical: "RIFF", its size the copy's less 8, "WAVE",
//     a 16-byte "fmt " with tag 1, a block align that is the frame's size
//     (nonzero, at most 65535) and a byte rate that is the rate times it
//     (within 32 bits), then "data";
//   - "data" holds whole frames, and they are the input's sample bytes: the
//     bytes of a "data" chunk of the input, from its first, each sample
//     turned round for RIFX;
//   - after it come only "LIST" chunks, each padded to an even size, to
//     the end of the copy, as many as the plan keeps;
//   - the module opens the copy with the rate, bits and channels planned;
//   - a scan that plans nothing says why.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "WavDecoder.h"
#include "WavRewrite.h"
#include "support/TestPlatform.h"

namespace {

using fuzzsupport::Check;

// `width` bytes at `at`, least significant first.
uint32_t Le(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = width; i > 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

uint32_t Le32(const std::string& bytes, size_t at) { return Le(bytes, at, 4); }

uint16_t Le16(const std::string& bytes, size_t at) { return static_cast<uint16_t>(Le(bytes, at, 2)); }

// The input's samples as the copy must hold them: `count` bytes from
// `offset`, each sample of `width` bytes turned round where `width` > 1.
std::string Expected(const std::string& input, uint64_t offset, uint64_t count, unsigned width) {
    Check(offset <= input.size() && count <= input.size() - offset, "the planned samples lie past the input's end");
    std::string samples = input.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
    for (size_t at = 0; width > 1 && at + width <= samples.size(); at += width) {
        std::reverse(samples.begin() + static_cast<std::ptrdiff_t>(at),
                     samples.begin() + static_cast<std::ptrdiff_t>(at + width));
    }
    return samples;
}

// The copy by the canonical layout alone, held to the plan and the input.
void CheckCopy(const std::string& copy, const RewritePlan& plan, const std::string& input) {
    Check(copy.size() >= 44 && copy.compare(0, 4, "RIFF") == 0 && copy.compare(8, 8, "WAVEfmt ") == 0 &&
              copy.compare(36, 4, "data") == 0,
          "the copy's header is not canonical");
    Check(Le32(copy, 4) == copy.size() - 8, "the RIFF size is not the copy's size less 8");
    Check(Le32(copy, 16) == 16 && Le16(copy, 20) == 1, "the \"fmt \" chunk is not 16 bytes of tag 1");
    const uint16_t channels = Le16(copy, 22);
    const uint32_t rate = Le32(copy, 24);
    const uint16_t bits = Le16(copy, 34);
    const uint64_t frame = uint64_t{channels} * ((bits + 7u) / 8u);
    Check(channels == plan.channels && rate == plan.rate && bits == plan.bits, "the format is not the planned one");
    Check(frame != 0 && Le16(copy, 32) == frame, "the block align is not a frame's nonzero size");
    Check(Le32(copy, 28) == frame * rate, "the byte rate is not the rate times the frame's size");
    const uint32_t dataSize = Le32(copy, 40);
    Check(dataSize % frame == 0, "the \"data\" chunk holds a partial frame");
    Check(dataSize == plan.dataHeld && 44 + uint64_t{dataSize} + (dataSize & 1u) <= copy.size(),
          "the \"data\" chunk does not hold the planned bytes");

    // The samples are those of a "data" chunk of the input, from its first
    // byte, which states at least as many (or 0xFFFFFFFF, RF64's and
    // BW64's, whose "ds64" states the size).
    const bool rifx = input.compare(0, 4, "RIFX") == 0;
    Check(plan.dataOffset >= 8 && input.compare(static_cast<size_t>(plan.dataOffset - 8), 4, "data") == 0,
          "the samples do not come from a \"data\" chunk");
    uint32_t stated = Le32(input, static_cast<size_t>(plan.dataOffset - 4));
    if (rifx) {
        stated = __builtin_bswap32(stated);
    }
    Check(stated == 0xFFFFFFFFu || stated >= dataSize, "the samples are more than the \"data\" chunk states");
    const unsigned width = rifx && bits > 8 ? (bits + 7u) / 8u : 1u;
    Check(copy.compare(44, dataSize, Expected(input, plan.dataOffset, dataSize, width)) == 0,
          "the copy's samples are not the input's");

    // Then "LIST" chunks to the end, each padded with a 0.
    uint32_t kept = 0;
    size_t at = 44 + dataSize;
    if ((dataSize & 1u) != 0) {
        Check(copy[at++] == '\0', "the pad byte after \"data\" is not 0");
    }
    while (at < copy.size()) {
        Check(at + 8 <= copy.size() && copy.compare(at, 4, "LIST") == 0, "a chunk after \"data\" is not a LIST");
        const uint64_t size = Le32(copy, at + 4);
        const uint64_t end = at + 8 + size + (size & 1u);
        Check(end <= copy.size(), "a LIST after \"data\" runs past the end of the copy");
        Check((size & 1u) == 0 || copy[static_cast<size_t>(end - 1)] == '\0', "a LIST's pad byte is not 0");
        at = static_cast<size_t>(end);
        ++kept;
    }
    Check(kept == plan.keptCount, "the copy holds other LIST chunks than the plan keeps");
}

struct Paths {
    std::string input;
    std::string copy;
    std::wstring wideCopy;
};

// The input and its copy, in a folder of the run's own.
const Paths& ThePaths() {
    static const fuzzsupport::RunFolder folder;
    static const Paths paths{folder.Path("input.wav"), folder.Path("copy.wav"),
                             testsupport::Wide(folder.Path("copy.wav"))};
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Paths& paths = ThePaths();
    const std::string input(reinterpret_cast<const char*>(data), size);
    testsupport::WriteFile(paths.input, {{0, input}}, size);
    RewritePlan plan;
    RewriteScan(paths.input.c_str(), &plan);
    Check(plan.kind != REWRITE_NONE || plan.why[0] != '\0', "the scan plans nothing and says no reason");
    if (plan.kind != REWRITE_INTEGER) {
        return 0;
    }
    FILE* out = fopen(paths.copy.c_str(), "wb");
    Check(out != nullptr, "the copy cannot be made");
    const int status = RewriteCopy(paths.input.c_str(), &plan, out);
    Check(fclose(out) == 0 && status == 0, "the copy of a file that did not change failed");
    CheckCopy(testsupport::ReadBytes(paths.copy).value_or(""), plan, input);
    Check(ZOLNDecoder_OpenFile(paths.wideCopy.c_str()), "the module does not open the copy");
    Check(ZOLNDecoder_GetFrequency() == static_cast<int32_t>(plan.rate) && ZOLNDecoder_GetBit() == plan.bits &&
              ZOLNDecoder_GetChannel() == static_cast<uint8_t>(plan.channels),
          "the module opens the copy with another format");
    Check(ZOLNDecoder_CloseFile() != 0, "CloseFile with the copy current");
    return 0;
}
