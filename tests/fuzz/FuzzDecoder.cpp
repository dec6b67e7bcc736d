// libFuzzer target: each input becomes a file, and the module is driven
// through the calls a host makes on it. What a host relies on is checked
// against a small model of the format that works in 64-bit positions, so
// that the module's 32-bit arithmetic is judged by arithmetic that cannot
// wrap:
//   - ZOLNDecoder_TestFile and ZOLNDecoder_OpenFile answer as the model does;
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

#include "WavDecoder.h"
#include "support/TestPlatform.h"
#include "support/WavBuilder.h"

namespace {

constexpr uint64_t kPositionLimit = 0xFFFFFFFFu;  // positions are 32-bit
constexpr uint32_t kDataSizeLimit = 0x7FFFFFFFu;  // what dataSize saturates at
constexpr int32_t kLargestBuffer = 1 << 20;

struct Model {
    bool accepted = false;  // the format chunk says PCM
    bool opens = false;     // ... and a data chunk follows it
    int32_t frequency = 0;
    uint16_t bit = 0;
    uint8_t channel = 0;
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
};

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The chunk walk: on success `position` is the body's first byte.
bool Walk(const uint8_t* data, size_t size, const char* id, uint64_t& position, uint32_t& bodySize) {
    for (;;) {
        if (position + 8 > size) {
            return false;
        }
        const bool match = memcmp(data + position, id, 4) == 0;
        bodySize = Le32(data + position + 4);
        position += 8;
        if (match) {
            return true;
        }
        position += bodySize;
        if (position > kPositionLimit) {
            return false;
        }
    }
}

Model Expect(const uint8_t* data, size_t size) {
    Model model;
    if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) {
        return model;
    }
    uint64_t position = 12;
    uint32_t formatSize = 0;
    if (!Walk(data, size, "fmt ", position, formatSize)) {
        return model;
    }
    uint8_t record[18] = {};
    const uint32_t asked = std::min<uint32_t>(formatSize, sizeof record);
    const size_t got = std::min<uint64_t>(asked, size - position);
    memcpy(record, data + position, got);
    position += got;
    model.accepted = Le16(record) == 1;
    if (!model.accepted) {
        return model;
    }
    model.channel = record[2];
    model.frequency = static_cast<int32_t>(Le32(record + 4));
    model.bit = Le16(record + 14);

    position += formatSize - asked;
    uint32_t dataSize = 0;
    if (position > kPositionLimit || !Walk(data, size, "data", position, dataSize)) {
        return model;
    }
    model.opens = true;
    model.dataOffset = position;
    model.dataSize = std::min(dataSize, kDataSizeLimit);
    return model;
}

// A leaked descriptor takes the lowest free number, so the first 64 show it.
int OpenDescriptors() {
    int count = 0;
    for (int fd = 0; fd < 64; ++fd) {
        count += fcntl(fd, F_GETFD) != -1;
    }
    return count;
}

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "fuzz: %s\n", what);
    abort();
}

void Check(bool ok, const char* what) {
    if (!ok) {
        Fail(what);
    }
}

struct Files {
    std::string inputPath;
    std::wstring input;
    std::wstring other;  // a canonical file, tested while the input is current
};

// A folder of the run's own, made on the first input.
const Files& TheFiles() {
    static const Files files = [] {
        const std::string dir = testsupport::MakeTempDir();
        const std::string other = testsupport::Join(dir, "other.wav");
        testsupport::WriteFile(other, testsupport::Canonical(1, 8000, 8, "\x01\x02"));
        const std::string input = testsupport::Join(dir, "input.wav");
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
void CheckDecode(const Model& model, const uint8_t* data, size_t size, int32_t length) {
    uint8_t* buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(length) + (length == 0)));
    const int32_t got = ZOLNDecoder_Decode(buffer, length);
    const uint64_t available = model.dataOffset < size ? size - model.dataOffset : 0;
    const uint64_t expected = std::min<uint64_t>({static_cast<uint64_t>(length), model.dataSize, available});
    Check(got >= 0 && got <= length, "Decode returned more than length");
    Check(static_cast<uint64_t>(got) == expected, "Decode delivered another count than the file holds");
    Check(memcmp(buffer, data + model.dataOffset, static_cast<size_t>(got)) == 0,
          "Decode delivered bytes other than the file's samples");
    free(buffer);
}

// The properties of the last accepted format outlive failed opens and closes.
Model last;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Files& files = TheFiles();
    WriteInput(files, data, size);
    const int descriptors = OpenDescriptors();
    const Model model = Expect(data, size);
    if (model.accepted) {
        last = model;
    }

    Check(ZOLNDecoder_TestFile(files.input.c_str()) == model.accepted, "TestFile disagrees");
    Check(ZOLNDecoder_OpenFile(files.input.c_str()) == model.opens, "OpenFile disagrees");
    Check(ZOLNDecoder_GetFrequency() == last.frequency, "frequency");
    Check(ZOLNDecoder_GetBit() == last.bit, "bit");
    Check(ZOLNDecoder_GetChannel() == last.channel, "channel");
    const int32_t frames = ZOLNDecoder_GetSampleLength();
    Check(frames >= 0, "negative sample length");

    if (model.opens) {
        const int32_t frameSize = model.channel * ((model.bit + 7) / 8);
        Check(frames == (frameSize == 0 ? 0 : static_cast<int32_t>(model.dataSize) / frameSize), "frame count");
        const int32_t whole = static_cast<int32_t>(std::min<uint32_t>(model.dataSize, kLargestBuffer));
        for (const int32_t length : {0, 1, whole, whole + 1, whole + 4096}) {
            CheckDecode(model, data, size, length);
        }
        Check(ZOLNDecoder_TestFile(files.other.c_str()), "the other file");
        CheckDecode(model, data, size, whole);
        Check(ZOLNDecoder_CloseFile() != 0, "CloseFile with a file current");
    } else {
        uint8_t untouched[16] = {};
        Check(ZOLNDecoder_Decode(untouched, sizeof untouched) == 0, "Decode with no file current");
    }
    Check(ZOLNDecoder_CloseFile() == 0, "CloseFile with no file current");
    Check(OpenDescriptors() == descriptors, "a descriptor was left open");
    return 0;
}
