#include "indexer/index_template.h"

#include <stdexcept>
#include <string>

#include "common/error_text.h"
#include "common/index_builder.h"
#include "common/index_row.h"
#include "indexer/global.h"
#include "platform/ado/recordset.h"
#include "platform/ado/replace_file.h"
#include "platform/error.h"
#include "platform/os/os.h"
#include "platform/os/whole_file.h"

namespace kestrune {

namespace {

constexpr char kTemplateName[] = "FolderList.xml";

// Why the template can serve as none: it lacks what the build fills, or
// filled with one row it makes no index that the recordset opens with that
// one row. Empty when it serves.
std::string TemplateFault(const std::string& text) {
    if (std::string fault = common::IndexTemplateFault(text); !fault.empty()) {
        return fault;
    }
    std::string row;
    common::AppendIndexRow(row, "Inbox", "\\\\Personal Folders\\Inbox");
    long records = 0;
    try {
        platform::ado::Recordset index;
        index.OpenXml(common::FillIndexTemplate(text, row));
        records = index.RecordCount();
    } catch (const std::exception& e) {
        return common::TemplateMakesNoWholeIndex(e.what());
    }
    if (records != 1) {
        return common::TemplateMakesNoWholeIndex(common::TemplateRowReadBackAs(records));
    }
    return {};
}

// The data folder's template can serve. Any failure counts as none, since
// the copy beside the program then takes its place.
bool Serves(const std::filesystem::path& file) {
    try {
        return TemplateFault(ReadIndexTemplate(file)).empty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string ReadIndexTemplate(const std::filesystem::path& file) {
    return platform::ReadWholeFile(file, common::kMaxIndexTemplateSize);
}

std::optional<std::filesystem::path> RestoreIndexTemplate(
    std::optional<std::filesystem::path> programFolder) {
    const std::string procedure = common::Source("RestoreIndexTemplate");
    return Trapped({procedure, 1, false}, [&](long&) -> std::optional<std::filesystem::path> {
        const auto target = std::filesystem::path(Helper().GetDataFolder(0)) / kTemplateName;
        if (Serves(target)) {
            return target;
        }
        const auto source =
            (programFolder ? *programFolder : platform::os::ProgramFolder()) / kTemplateName;
        const std::string text = ReadIndexTemplate(source);
        if (const std::string fault = TemplateFault(text); !fault.empty()) {
            throw std::runtime_error(common::InFile(source.string(), fault));
        }
        // By a rename, so that a builder killed half-way leaves no half a
        // template in its place.
        try {
            platform::ReplaceFile(
                target, text, {.owner = common::kIndexBuilderName, .ordinaryPermissions = true});
        } catch (const platform::Error& e) {
            ReportError(common::TemplateNotReplaced(target.string(), source.string(), e.what()), 0,
                        procedure);
            return source;
        }
        return target;
    });
}

}  // namespace kestrune
