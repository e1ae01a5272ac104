#include "host/profile_access.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/error_text.h"
#include "host/listing.h"
#include "platform/error.h"
#include "platform/home.h"
#include "platform/settings/settings_store.h"

namespace host {

namespace {

void WriteCurrentProfile(const std::string& name) {
    platform::settings::SaveSetting("HalvoxSoftware", "HalvoxSoftware", "CurrentProfile",
                                    "HalvoxSoftware - " + name);
}

// What a path names that is no folder: "a regular file", "a FIFO"...
std::string KindOf(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::regular:
            return "a regular file";
        case file_type::fifo:
            return "a FIFO";
        case file_type::socket:
            return "a socket";
        case file_type::block:
        case file_type::character:
            return "a device";
        default:
            return "neither a file nor a folder";
    }
}

}  // namespace

void CheckHome() {
    namespace fs = std::filesystem;
    const fs::path home = platform::Home();
    const char* variable = std::getenv("OSTREVANE_HOME");
    const std::string named =
        variable && *variable ? "OSTREVANE_HOME" : "the home (OSTREVANE_HOME is not set)";
    std::error_code ec;
    const fs::file_status status = fs::status(home, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        throw platform::Error(
            common::HomeNotAFolder(named, home.string(), "unreachable (" + ec.message() + ")"));
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw platform::Error(common::HomeNotAFolder(named, home.string(), KindOf(status.type())));
    }
    // A link to nothing: nothing can be made there.
    if (!fs::exists(status) && fs::is_symlink(fs::symlink_status(home, ec))) {
        throw platform::Error(
            common::HomeNotAFolder(named, home.string(), "a symbolic link to nothing"));
    }
}

mailstore::ProfilePtr OpenProfile(const std::string& name) {
    auto profile = mailstore::Profile::Open(name);
    WriteCurrentProfile(name);
    return profile;
}

mailstore::ProfilePtr CreateProfile(const std::string& name) {
    auto profile = mailstore::Profile::Create(name);
    WriteCurrentProfile(name);
    return profile;
}

mailstore::Id FolderAt(mailstore::Profile& profile, const std::string& path) {
    auto id = profile.FolderByLevels(ParseListedPath(path));
    if (!id) {
        throw platform::Error("no folder at '" + path + "' in the profile '" + profile.Name() +
                              "'");
    }
    return *id;
}

std::vector<std::string> FoldersHolding(mailstore::Profile& profile, const outlook::ItemPtr& item) {
    auto parent = item->Parent();
    auto id = profile.ItemByEntryId(item->EntryID(), parent ? parent->StoreID() : "");
    if (!id) {
        throw platform::Error("the sent mail is no longer in the profile");
    }
    std::vector<std::string> paths;
    std::set<mailstore::Id> seen;
    for (auto copy : profile.ItemsByMessageId(profile.Item(*id).internetMessageId)) {
        auto folder = profile.Item(copy).folderId;
        if (folder && seen.insert(*folder).second) {
            paths.push_back(ListedPath(profile, *folder));
        }
    }
    return paths;
}

}  // namespace host
