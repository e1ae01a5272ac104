#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrune {

// The template in file, refused (with the reason "Larger than <limit>
// bytes") when it is far larger than a template could be, before it is read
// whole.
std::string ReadIndexTemplate(const std::filesystem::path& file);

// Makes sure the data folder holds an index template that can serve, and
// gives the file the build is to use. One that is missing, cannot be read
// (no regular file, too large), lacks the marker or "<rs:insert>", or filled
// with a row makes no index that reads back with that one row is replaced
// by the copy in the program's folder (or the one given), when that copy
// can serve, with ordinary permissions. When it cannot be replaced (a folder
// in its place, a folder that cannot be written), the copy beside the
// program is given, after one warning. Nothing, after one report of the real
// cause, when neither can serve.
std::optional<std::filesystem::path> RestoreIndexTemplate(
    std::optional<std::filesystem::path> programFolder = std::nullopt);

}  // namespace kestrune
