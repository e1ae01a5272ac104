/*
 * Tests ReplaceFile and RemoveLeftoverFiles in the fixture's home folder. They cover the content
 * and permissions after a replacement, that a failure or a failed check leaves the old file in
 * place, how the new file's mode is chosen, and which leftover names are removed. Entries counts
 * the folder's entries, so an unchanged count shows that no temporary file stayed behind.
 */
#include "platform/ado/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public testkit::HomeTest {
  protected:
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // Reading in binary keeps embedded NUL bytes.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(home.Path()), fs::directory_iterator()));
    }
};

TEST_F(ReplaceFileTest, ReplacesAndKeepsPermissions) {
    const fs::path file = home.Path() / "MyFolderList.xml";
    platform::ReplaceFile(file, "first");
    EXPECT_EQ(Read(file), "first");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::size_t entries = Entries();
    // The length 15 is given so the NUL at byte 6 and what follows are written too.
    platform::ReplaceFile(file, std::string("second\0with nul", 15));
    EXPECT_EQ(Read(file), std::string("second\0with nul", 15));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), entries);
}

TEST_F(ReplaceFileTest, FailureLeavesTheOldFile) {
    // A folder in the file's place cannot be replaced by a file.
    const fs::path folder = home.Path() / "MyFolderList.xml";
    // A file cannot be renamed over a folder, so the folder stays and the new file is unlinked.
    fs::create_directory(folder);
    const std::size_t entries = Entries();
    EXPECT_THROW(platform::ReplaceFile(folder, "text"), platform::Error);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Entries(), entries);
    // A missing parent folder makes mkstemp fail before any file exists.
    EXPECT_THROW(platform::ReplaceFile(home.Path() / "missing" / "f.xml", "text"), platform::Error);
}

// The old file's permissions are kept, unless ordinary ones are asked for;
// a new file gets 0666 or 0644 less the umask.
TEST_F(ReplaceFileTest, PermissionsAreKeptUnlessOrdinaryOnesAreAsked) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto perms = [](mode_t mode) { return static_cast<fs::perms>(mode); };
    // Only an existing file without ordinaryPermissions keeps its 0600; with umask 002 the other
    // cases get 0644, 0664 and 0644.
    const struct {
        const char* name;
        bool exists, ordinary;
        fs::perms after;
    } cases[] = {
        {"kept", true, false, fs::perms::owner_read | fs::perms::owner_write},
        {"ordinary", true, true, perms(0644 & ~mask)},
        {"new", false, false, perms(0666 & ~mask)},
        {"new ordinary", false, true, perms(0644 & ~mask)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = home.Path() / c.name;
        if (c.exists) {
            std::ofstream(file) << "old";
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        }
        platform::ReplaceFile(file, "new", {.ordinaryPermissions = c.ordinary});
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(fs::status(file).permissions(), c.after);
    }
}

// Whatever the check raises comes out as platform::Error with its
// description, and leaves the old file and nothing beside it.
TEST_F(ReplaceFileTest, FailedCheckRaisesPlatformErrorAndKeepsTheOldFile) {
    const fs::path file = home.Path() / "MyFolderList.xml";
    std::ofstream(file) << "old";
    const std::size_t entries = Entries();
    try {
        // The check sees the complete new content under the temporary name.
        platform::ReplaceFile(file, "new", {.check = [](const fs::path& written) {
                                  EXPECT_EQ(Read(written), "new");
                                  throw std::runtime_error("not whole");
                              }});
        ADD_FAILURE() << "replaced";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.Description(), "not whole");
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), entries);
}

}  // namespace

// Only the new files of that owner go; another writer's may be in use.
TEST_F(ReplaceFileTest, LeftoverFilesOfTheOwnerAreRemoved) {
    // This first call with an owner renames its new file, so it leaves nothing for the removal to
    // find.
    const fs::path file = home.Path() / "MyFolderList.xml";
    platform::ReplaceFile(file, "index", "Kestrune");
    // Each kept name misses the match: no owner, too many characters after the prefix, or another
    // target's name.
    const std::vector<std::string> kept = {"MyFolderList.xml", ".MyFolderList.xml.a1B2c3",
                                           ".MyFolderList.xml.Kestrune.toolong",
                                           ".Other.xml.Kestrune.a1B2c3"};
    for (const auto& name : kept) {
        std::ofstream(home.Path() / name) << "x";
    }
    std::ofstream(home.Path() / ".MyFolderList.xml.Kestrune.a1B2c3") << "part of an ind";
    std::ofstream(home.Path() / ".MyFolderList.xml.Kestrune.Zz9Yy8") << "part";

    // Only the two names with exactly six characters after the owner's prefix go, whatever their
    // content.
    EXPECT_EQ(platform::RemoveLeftoverFiles(file, "Kestrune"), 2);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    auto expected = kept;
    std::sort(expected.begin(), expected.end());
    // Names ending in .log are left out of the comparison, so such files in the home folder do not
    // affect it.
    std::erase_if(names, [](const std::string& n) { return n.ends_with(".log"); });
    EXPECT_EQ(names, expected);
    // The target was overwritten with "x" by the loop above and the removal leaves it alone.
    EXPECT_EQ(Read(file), "x");
}
