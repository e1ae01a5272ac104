#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane {

// The log file under OSTREVANE_HOME. Once it is past kLogRotationSize it is
// moved to the same path with ".1" (replacing an older one), and the next
// entries go to a new file. Where the path is a symbolic link, the file it
// names is moved, beside itself. A move that fails is reported once per
// process, as an error, and so is a log that cannot be written.
std::string LogFilePath();
inline constexpr std::uintmax_t kLogRotationSize = 10 * 1024 * 1024;

// Tests and benchmarks only: moves the log aside past this size instead. Gives the size set
// before.
std::uintmax_t SetLogRotationSizeForTests(std::uintmax_t bytes);

// Appends one entry to the log file: the time stamp and the fields, each
// escaped, TAB between. Gives the texts of the errors about the log itself
// that are to be reported, each once per process.
std::vector<std::string> AppendToLog(std::initializer_list<std::string_view> fields);

}  // namespace ostrevane
