/*
 * Builds the content once, then hands ReplaceFile a check lambda that captures rows and reopens
 * the file it is given, so the test reads the bytes written to disk and not the text in memory.
 */
#include "platform/ado/index_file.h"

#include <exception>
#include <string>

#include "common/error_text.h"
#include "platform/ado/recordset.h"
#include "platform/ado/replace_file.h"
#include "platform/error.h"

namespace platform::ado {

void SaveIndex(const std::filesystem::path& path, std::string_view text, long rows,
               std::string_view owner) {
    std::string content;
    content.reserve(text.size() + 2);
    content.append(text);
    content += "\r\n";
    const auto check = [rows](const std::filesystem::path& file) {
        Recordset written;
        try {
            // An open failure of any std::exception type is passed on as platform::Error carrying
            // the index error text.
            written.Open(file.string(), "Provider=MSPersist;");
        } catch (const std::exception& e) {
            throw Error(common::IndexNotWhole(e.what()));
        }
        if (written.RecordCount() != rows) {
            throw Error(common::IndexRowsLost(written.RecordCount(), rows));
        }
    };
    ReplaceFile(path, content, {.owner = owner, .check = check});
}

}  // namespace platform::ado
