#include "platform/ostrevane/log_escape.h"

namespace ostrevane {

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
            case '\\':
                escaped = "\\\\";
                break;
            case '\r':
                escaped = "\\r";
                break;
            case '\n':
                escaped = "\\n";
                break;
            case '\t':
                escaped = "\\t";
                break;
            default:
                continue;
        }
        out.append(text, plain, i - plain);
        out += escaped;
        plain = i + 1;
    }
    out.append(text, plain, std::string_view::npos);
}

}  // namespace ostrevane
