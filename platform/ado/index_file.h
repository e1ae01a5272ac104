#pragma once

#include <filesystem>
#include <string_view>

namespace platform::ado {

// Replaces the folder index at path with text and CR LF by ReplaceFile, once
// the new file, written whole, opens as a recordset that holds `rows`
// records: a reader sees the old index or a whole new one. Raises
// platform::Error, the old index kept, when the new one would not open or
// reads back with another number of records. A writer that names itself as
// owner gets new files of its own name.
void SaveIndex(const std::filesystem::path& path, std::string_view text, long rows,
               std::string_view owner = {});

}  // namespace platform::ado
