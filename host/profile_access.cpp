/*
 * Checks the host's home path, opens or creates named mail profiles, and maps between listed
 * folder paths and profile folders. CheckHome throws if the home exists but is not a folder, or
 * cannot be reached. OpenProfile and CreateProfile record the chosen profile as the current one
 * only after it succeeds. FolderAt and FoldersHolding use the same path format as listings. Every
 * failure surfaces as platform::Error.
 */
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
    // The stored value is the name with a fixed prefix, not the bare name.
    platform::settings::SaveSetting("HalvoxSoftware", "HalvoxSoftware", "CurrentProfile",
                                    "HalvoxSoftware - " + name);
}

// What a path names that is no folder.
const char* KindOf(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::regular:
            return common::kHomeRegularFile;
        case file_type::fifo:
            return common::kHomeFifo;
        case file_type::socket:
            return common::kHomeSocket;
        case file_type::block:
        case file_type::character:
            return common::kHomeDevice;
        default:
            return common::kHomeOtherKind;
    }
}

}  // namespace

void CheckHome() {
    namespace fs = std::filesystem;
    const fs::path home = platform::Home();
    const char* variable = std::getenv("OSTREVANE_HOME");
    // An empty OSTREVANE_HOME counts as unset, so the error message does not blame the variable.
    const bool fromVariable = variable && *variable;
    const auto fail = [&](const std::string& what) {
        return platform::Error(common::HomeNotAFolder(fromVariable, home.string(), what));
    };
    std::error_code ec;
    const fs::file_status status = fs::status(home, ec);
    // A missing home passes, but any other status error throws. For example, a path below a
    // regular file gives "not a directory" and lands here.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        throw fail(common::HomeUnreachable(ec.message()));
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw fail(KindOf(status.type()));
    }
    // A link to nothing: nothing can be made there.
    if (!fs::exists(status) && fs::is_symlink(fs::symlink_status(home, ec))) {
        throw fail(common::kHomeDanglingLink);
    }
}

mailstore::ProfilePtr OpenProfile(const std::string& name) {
    auto profile = mailstore::Profile::Open(name);
    // Runs only after Open returns, so a failed open leaves the recorded profile unchanged.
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
    // An item without a parent is looked up with an empty store id.
    auto id = profile.ItemByEntryId(item->EntryID(), parent ? parent->StoreID() : "");
    if (!id) {
        throw platform::Error("the sent mail is no longer in the profile");
    }
    std::vector<std::string> paths;
    std::set<mailstore::Id> seen;
    for (auto copy : profile.ItemsByMessageId(profile.Item(*id).internetMessageId)) {
        auto folder = profile.Item(copy).folderId;
        // Copies share the Internet message id. Items with no folder are skipped, and the set
        // lists each folder only once.
        if (folder && seen.insert(*folder).second) {
            paths.push_back(ListedPath(profile, *folder));
        }
    }
    return paths;
}

}  // namespace host
