// SPDX-License-Identifier: MIT
// UTF-8 to the platform's wchar_t encoding, without the C library's locale;
// and the file helpers that need no call of the platform's own.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestPlatform.h"

namespace testsupport {

// Decodes UTF-8 one sequence at a time, the lead byte giving its length, and emits one wchar_t per
// code point, or a surrogate pair where wchar_t has two bytes. The WriteFile overload hands a
// builder's pieces and total length to the one that takes them.
std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte: it is 0x1F for width 2, 0x0F for 3 and
        // 0x07 for 4.
        uint32_t code = width == 1 ? lead : lead & (0xFF >> (width + 1));
        for (size_t k = 1; k < width && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += width;
        if (sizeof(wchar_t) == 2 && code >= 0x10000) {
            // U+1F600 becomes 0xF600 here, then the pair 0xD83D 0xDE00.
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
    }
    return out;
}

void WriteFile(const std::string& path, const WavBuilder& wav) { WriteFile(path, wav.Pieces(), wav.Size()); }

std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
