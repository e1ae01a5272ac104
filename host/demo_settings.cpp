/*
 * Writes the demo's settings into the add-in's section: a default folder, one account override,
 * one keyword rule, one contact rule and the order in which they are tried. Each folder is stored
 * under three keys, its path text, its EntryID and its store's EntryID, all through SaveFolder.
 * WriteDemoSettings calls CheckDemoFolders before the first SaveSetting, so a missing folder
 * raises before anything is written.
 */
#include "host/demo_settings.h"

#include "common/error_text.h"
#include "common/settings_keys.h"
#include "host/listing.h"
#include "host/profile_access.h"
#include "platform/error.h"
#include "platform/ostrevane/settings_helper.h"
#include "platform/settings/settings_store.h"

namespace host {

namespace {

namespace keys = common::keys;

// The demo's rules, under keys of their own.
constexpr int kKeywordRule = 101;
// The rule numbers only need to differ from each other, so each rule's keys stay apart.
constexpr int kContactRule = 202;

// The folders the demo's settings name.
constexpr char kArchive[] = "\\\\Personal Folders\\Archive\\2026";
constexpr char kGlobex[] = "\\\\Personal Folders\\Clients\\Globex";
constexpr char kAcme[] = "\\\\Personal Folders\\Clients\\Acme";
constexpr char kApollo[] = "\\\\Personal Folders\\Projects\\Apollo";
// CheckDemoFolders checks exactly these paths, so a folder used by WriteDemoSettings must be
// listed here.
constexpr const char* kDemoFolders[] = {kArchive, kGlobex, kAcme, kApollo};

// Writes a folder's path text and ids under three keys.
void SaveFolder(mailstore::Profile& profile, const std::string& path, const std::string& nameKey,
                const std::string& entryKey, const std::string& storeKey) {
    // FolderAt turns the path into a folder id, and the row gives that folder's EntryID and store
    // id.
    auto row = profile.Folder(FolderAt(profile, path));
    auto app = ostrevane::SettingsHelper().SettingsAppName();
    // Drops the first two characters of FolderPath's text. For a path written like the
    // kDemoFolders paths, that is the leading double backslash, so the stored text begins with the
    // store name.
    auto text = profile.FolderPath(row.id).substr(2);
    platform::settings::SaveSetting(app, keys::SectionPlovanex, nameKey, text);
    platform::settings::SaveSetting(app, keys::SectionPlovanex, entryKey, row.entryId);
    platform::settings::SaveSetting(app, keys::SectionPlovanex, storeKey,
                                    profile.Store(row.storeId).entryId);
}

}  // namespace

void CheckDemoFolders(mailstore::Profile& profile) {
    for (const char* path : kDemoFolders) {
        // The listed-path form is split into levels, and a folder missing at any level gives an
        // empty result.
        if (!profile.FolderByLevels(ParseListedPath(path))) {
            throw platform::Error(common::DemoFolderMissing(path, profile.Name()));
        }
    }
}

void WriteDemoSettings(mailstore::Profile& profile) {
    // Checking comes first so that a missing folder leaves the store untouched rather than half
    // written.
    CheckDemoFolders(profile);
    SaveFolder(profile, kArchive, keys::MoveToFolderName, keys::MoveToFolderEntryId,
               keys::MoveToFolderStoreId);
    auto app = ostrevane::SettingsHelper().SettingsAppName();
    // Index 1 joins the account with the folder saved under the index-1 keys that follow.
    platform::settings::SaveSetting(app, keys::SectionPlovanex, keys::FromAccount(1),
                                    "team@example.com");
    SaveFolder(profile, kGlobex, keys::FromOutlookFolderName(1), keys::FromOutlookFolderEntryId(1),
               keys::FromOutlookFolderStoreId(1));

    // A keyword rule and a contact rule, as the rule editors write them.
    const auto save = [&app](const std::string& key, const std::string& value) {
        platform::settings::SaveSetting(app, keys::SectionPlovanex, key, value);
    };
    // An index of 0 means the key carries no index, and the two-argument RuleValueName is used; an
    // index of 1 names the first folder or contact of the rule.
    const auto rule = [](int key, const std::string& stem, int i = 0) {
        return i == 0 ? keys::RuleValueName(key, stem) : keys::RuleValueName(key, stem, i);
    };
    save(rule(kKeywordRule, keys::Keywords), "Acme");
    // The counts of "1" match the single entry each list stores at index 1.
    save(rule(kKeywordRule, keys::KeywordFolderCount), "1");
    SaveFolder(profile, kAcme, rule(kKeywordRule, keys::KeywordFolderName, 1),
               rule(kKeywordRule, keys::KeywordFolderEntryId, 1),
               rule(kKeywordRule, keys::KeywordFolderStoreId, 1));
    save(rule(kContactRule, keys::AssocContactCount), "1");
    save(rule(kContactRule, keys::AssocContactName, 1), "Project Lead");
    save(rule(kContactRule, keys::AssocContactTag, 1), "lead@example.com");
    save(rule(kContactRule, keys::AssocFolderCount), "1");
    SaveFolder(profile, kApollo, rule(kContactRule, keys::AssocFolderName, 1),
               rule(kContactRule, keys::AssocFolderEntryId, 1),
               rule(kContactRule, keys::AssocFolderStoreId, 1));
    // Keywords first, then contacts, then the default folder and overrides.
    save(keys::Order(1), std::to_string(keys::ModeKeyword));
    save(keys::Order(2), std::to_string(keys::ModeContact));
    save(keys::Order(3), std::to_string(keys::ModeConfirmation));
}

}  // namespace host
