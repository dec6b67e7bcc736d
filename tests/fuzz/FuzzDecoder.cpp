// SPDX-License-Identifier: MIT
// libFuzzer target: each input becomes a file, and the module is driven
// through the calls a host makes on it. What a host relies on is checked
// against wavinfo's walk of the same file (host/WavWalk.c), written apart
// from the module with the C library and 64-bit positions, so that the
// module's 32-bit arithmetic is judged by arithmetic that cannot wrap:
//   - ZOLNDecoder_TestFile and ZOLNDecoder_OpenFile answer as the walk does;
//   - the properties are those of the last accepted format, the sample
//     length is never negative;
//   - ZOLNDecoder_Decode writes at most `length` bytes into a heap buffer of
//     exactly `length` bytes (AddressSanitizer sees a byte more), and they
//     are the file's bytes from the first sample byte on;
//   - testing another file leaves the current one as it was;
//   - every descriptor opened is closed.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "WavDecoder.h"
#include "WavWalk.h"
#include "support/TestPlatform.h"
#include "support/WavBuilder.h"

namespace {

using fuzzsupport::Check;

constexpr uint32_t kDataSizeLimit = 0x7FFFFFFFu;  // what dataSize saturates at
constexpr int32_t kLargestBuffer = 1 << 20;

// What the module must answer on a file, from wavinfo's walk of it.
struct Expected {
    bool accepted = false;  // the format chunk says PCM
    bool opens = false;     // ... and a data chunk follows it
    int32_t frequency = 0;
    uint16_t bit = 0;
    uint8_t channel = 0;
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
};

// A leaked descriptor takes the lowest free number, so the first 64 show it.
int OpenDescriptors() {
    int count = 0;
    for (int fd = 0; fd < 64; ++fd) {
        count += fcntl(fd, F_GETFD) != -1;
    }
    return count;
}

Expected Expect(const std::string& path) {
    WalkVerdict walk;
    WalkFile(path.c_str(), &walk, nullptr, nullptr);
    Check((walk.reason[0] != '\0') == (walk.opens == 0), "the walk gives a reason exactly where it refuses");
    Expected expected;
    expected.accepted = walk.accepted != 0;
    expected.opens = walk.opens != 0;
    expected.frequency = static_cast<int32_t>(walk.format.sampleRate);
    expected.bit = walk.format.bitsPerSample;
    expected.channel = static_cast<uint8_t>(walk.format.channelCount & 0xFFu);
    expected.dataOffset = walk.dataOffset;
    expected.dataSize = std::min(walk.dataSize, kDataSizeLimit);
    return expected;
}

struct Files {
    std::string inputPath;
    std::wstring input;
    std::wstring other;  // a canonical file, tested while the input is current
};

// The files, in a folder of the run's own.
const Files& TheFiles() {
    static const fuzzsupport::RunFolder folder;
    static const Files files = [] {
        const std::string other = folder.Path("other.wav");
        testsupport::WriteFile(other, testsupport::Canonical(1, 8000, 8, "\x01\x02"));
        const std::string input = folder.Path("input.wav");
        return Files{input, testsupport::Wide(input), testsupport::Wide(other)};
    }();
    return files;
}

void WriteInput(const Files& files, const uint8_t* data, size_t size) {
    const int fd = open(files.inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size), "write input");
    close(fd);
}

// Decode into a buffer of exactly `length` bytes and compare with the file.
void CheckDecode(const Expected& verdict, const uint8_t* data, size_t size, int32_t length) {
    uint8_t* buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(length) + (length == 0)));
    const int32_t got = ZOLNDecoder_Decode(buffer, length);
    const uint64_t available = verdict.dataOffset < size ? size - verdict.dataOffset : 0;
    const uint64_t expected = std::min<uint64_t>({static_cast<uint64_t>(length), verdict.dataSize, available});
    Check(got >= 0 && got <= length, "Decode returned more than length");
    Check(static_cast<uint64_t>(got) == expected, "Decode delivered another count than the file holds");
    Check(memcmp(buffer, data + verdict.dataOffset, static_cast<size_t>(got)) == 0,
          "Decode delivered bytes other than the file's samples");
    free(buffer);
}

// The properties of the last accepted format outlive failed opens and closes.
Expected last;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Files& files = TheFiles();
    WriteInput(files, data, size);
    const int descriptors = OpenDescriptors();
    const Expected verdict = Expect(files.inputPath);
    if (verdict.accepted) {
        last = verdict;
    }

    Check(ZOLNDecoder_TestFile(files.input.c_str()) == verdict.accepted, "TestFile disagrees");
    Check(ZOLNDecoder_OpenFile(files.input.c_str()) == verdict.opens, "OpenFile disagrees");
    Check(ZOLNDecoder_GetFrequency() == last.frequency, "frequency");
    Check(ZOLNDecoder_GetBit() == last.bit, "bit");
    Check(ZOLNDecoder_GetChannel() == last.channel, "channel");
    const int32_t frames = ZOLNDecoder_GetSampleLength();
    Check(frames >= 0, "negative sample length");

    if (verdict.opens) {
        const int32_t frameSize = verdict.channel * ((verdict.bit + 7) / 8);
        Check(frames == (frameSize == 0 ? 0 : static_cast<int32_t>(verdict.dataSize) / frameSize), "frame count");
        const int32_t whole = static_cast<int32_t>(std::min<uint32_t>(verdict.dataSize, kLargestBuffer));
        for (const int32_t length : {0, 1, whole, whole + 1, whole + 4096}) {
            CheckDecode(verdict, data, size, length);
        }
        Check(ZOLNDecoder_TestFile(files.other.c_str()), "the other file");
        CheckDecode(verdict, data, size, whole);
        Check(ZOLNDecoder_CloseFile() != 0, "CloseFile with a file current");
    } else {
        uint8_t untouched[16] = {};
        Check(ZOLNDecoder_Decode(untouched, sizeof untouched) == 0, "Decode with no file current");
    }
    Check(ZOLNDecoder_CloseFile() == 0, "CloseFile with no file current");
    Check(OpenDescriptors() == descriptors, "a descriptor was left open");
    return 0;
}
