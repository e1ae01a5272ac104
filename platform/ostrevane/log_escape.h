#pragma once

#include <string>
#include <string_view>

namespace ostrevane {

// Appends text with TAB, CR and LF written as \t, \r and \n, and a backslash
// as \\, so that the text fills one field of one line: the form of a log
// entry's fields.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace ostrevane
