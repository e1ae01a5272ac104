#pragma once

// What the tests of the host program share.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings_keys.h"
#include "indexer/global.h"
#include "platform/ostrevane/settings_helper.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/testkit.h"

namespace host_test {

// A run of the host program on the test's home.
inline testkit::ProgramResult Ostrevane(const std::vector<std::string>& args) {
    return testkit::RunProgram(OSTREVANE_BIN, args);
}

// An index in the home's data folder, so that no run starts the index builder.
inline void PutIndex(const std::filesystem::path& home) {
    std::filesystem::create_directories(home / "data");
    std::ofstream(home / "data" / "MyFolderList.xml") << "index";
}

// A setting of the add-in, in the home's settings database.
inline void SetPlovanex(const std::string& key, const std::string& value) {
    platform::settings::SaveSetting(ostrevane::SettingsHelper().SettingsAppName(),
                                    common::keys::SectionPlovanex, key, value);
}

// The demo profile with the built add-in installed and its index as the
// builder writes it (no run starts the builder), after a first send in which
// the add-in writes its first-run settings.
inline void MakeAddInHome() {
    namespace fs = std::filesystem;
    namespace keys = common::keys;
    ASSERT_EQ(Ostrevane({"profile", "create", "--demo"}).exitCode, 0);
    const fs::path bin = fs::path(OSTREVANE_BIN).parent_path();
    ASSERT_EQ(Ostrevane({"module", "install", (bin / "libPlovanex.so").string()}).exitCode, 0);
    const fs::path data = ostrevane::SettingsHelper().GetDataFolder(0);
    fs::copy_file(bin / "FolderList.xml", data / "FolderList.xml");
    SetPlovanex(keys::DelayLength, "0");
    SetPlovanex(keys::KeepGoingWanted, "1");
    kestrune::BuildIndex();
    auto first = Ostrevane({"send", "--to", "lead@example.com", "--subject", "first run"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
}

}  // namespace host_test
