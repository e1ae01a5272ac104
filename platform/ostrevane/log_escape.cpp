#include "platform/ostrevane/log_escape.h"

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

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Past CR only the backslash is escaped: most bytes are passed over
        // at once.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c > '\r' && c != '\\') {
            continue;
        }
        const char* escaped = EscapeOf(static_cast<char>(c));
        if (!escaped) {
            continue;
        }
        out.append(text, plain, i - plain);
        out += escaped;
        plain = i + 1;
    }
    out.append(text, plain, std::string_view::npos);
}

}  // namespace ostrevane
