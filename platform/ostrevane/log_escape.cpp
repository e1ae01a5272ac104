#include "platform/ostrevane/log_escape.h"

#include <cstdint>
#include <cstring>

namespace ostrevane {

namespace {

// The escape of a byte, or nothing for a byte written as it is.
constexpr const char* EscapeOf(char c) {
    switch (c) {
        case '\\':
            return "\\\\";
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// Whether any of the eight bytes of a word is at most CR or a backslash.
constexpr bool AnyToEscape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    const std::uint64_t belowCr = (word - kOnes * ('\r' + 1)) & ~word & kHighs;
    const std::uint64_t x = word ^ (kOnes * '\\');
    const std::uint64_t backslash = (x - kOnes) & ~x & kHighs;
    return (belowCr | backslash) != 0;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Past CR only the backslash is escaped: most bytes are passed over
        // eight at a time.
        if (i + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!AnyToEscape(word)) {
                i += 8;
                continue;
            }
        }
        const char* escaped = EscapeOf(text[i++]);
        if (!escaped) {
            continue;
        }
        out.append(text, plain, i - 1 - plain);
        out += escaped;
        plain = i;
    }
    out.append(text, plain, std::string_view::npos);
}

}  // namespace ostrevane
