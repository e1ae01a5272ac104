/*
 * Tests the settings store on real SQLite files in the home folder that testkit::HomeTest
 * prepares. The checks cover defaults, names that ignore case, creation order, all-or-nothing
 * batches, deletion, and kept reads seeing changes made through the same store, another Store or a
 * raw sqlite3 connection. DamagedFileTest covers files the store must refuse or report: garbage
 * bytes, another program's database, a full disk, a directory in place of the file and a home path
 * that is a regular file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/testkit.h"

namespace {

using platform::settings::Setting;
using platform::settings::Store;

class SettingsStoreTest : public testkit::HomeTest {
  protected:
    // Initialized after the HomeTest base is built, so Default() finds its file in the fixture's
    // home.
    Store& store = platform::settings::Default();
};

TEST_F(SettingsStoreTest, ReadGivesDefaultUntilWritten) {
    EXPECT_EQ(store.Read("Ostrevane", "Plovanex", "Order1", "-1"), "-1");
    store.Write("Ostrevane", "Plovanex", "Order1", "1");
    EXPECT_EQ(store.Read("Ostrevane", "Plovanex", "Order1", "-1"), "1");
}

TEST_F(SettingsStoreTest, TypedDefaultsBecomeText) {
    using platform::settings::GetSetting;
    // The int and bool overloads turn defaults into text; the string literal takes the const char*
    // overload and stays "Off".
    EXPECT_EQ(GetSetting("A", "S", "K", -1), "-1");
    EXPECT_EQ(GetSetting("A", "S", "K", false), "False");
    EXPECT_EQ(GetSetting("A", "S", "K", true), "True");
    EXPECT_EQ(GetSetting("A", "S", "K", "Off"), "Off");
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepFirstCase) {
    store.Write("Ostrevane", "Plovanex", "MoveWanted", "1");
    // Differs from the first write only in case, so it updates that row instead of adding one.
    store.Write("OSTREVANE", "plovanex", "movewanted", "0");
    EXPECT_EQ(store.Read("ostrevane", "PLOVANEX", "MOVEWANTED", "x"), "0");
    auto all = store.ReadAll("Ostrevane", "Plovanex");
    ASSERT_TRUE(all);
    // The key keeps the spelling of its first write, while the value is the latest one.
    EXPECT_EQ(*all, (std::vector<Setting>{{"MoveWanted", "0"}}));
}

TEST_F(SettingsStoreTest, ReadAllKeepsCreationOrder) {
    for (const char* key : {"b", "a", "c"}) {
        store.Write("App", "Sec", key, key);
    }
    // Rewriting a keeps its first place, and the row in Other is not part of Sec.
    store.Write("App", "Sec", "a", "rewritten");
    store.Write("App", "Other", "z", "elsewhere");
    auto all = store.ReadAll("App", "Sec");
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<Setting>{{"b", "b"}, {"a", "rewritten"}, {"c", "c"}}));
}

// Several values at once are written as one write each would be, or, when
// one of them fails, not at all.
TEST_F(SettingsStoreTest, WriteAllWritesEveryValueOrNone) {
    store.Write("App", "Sec", "b", "old");
    // "B" matches the existing "b" without case, so b takes 2 and keeps its first place; a and c
    // are appended in list order.
    store.WriteAll("App", "Sec", {{"a", "1"}, {"B", "2"}, {"c", "3"}});
    EXPECT_EQ(store.ReadAll("App", "Sec"),
              (std::vector<Setting>{{"b", "2"}, {"a", "1"}, {"c", "3"}}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.File().c_str(), &db), SQLITE_OK);
    // The trigger fires only on an update of c, which exists, so the batch's update of a succeeds
    // first and then c aborts.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.key='c'"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // d is never reached, and the rollback also undoes a=x, so the section reads exactly as
    // before.
    EXPECT_THROW(store.WriteAll("App", "Sec", {{"a", "x"}, {"c", "x"}, {"d", "x"}}),
                 platform::Error);
    EXPECT_EQ(store.ReadAll("App", "Sec"),
              (std::vector<Setting>{{"b", "2"}, {"a", "1"}, {"c", "3"}}));
}

TEST_F(SettingsStoreTest, AbsentSectionGivesNothing) {
    EXPECT_FALSE(store.ReadAll("App", "Missing"));
    store.Write("App", "Sec", "k", "v");
    store.Delete("App", "Sec", "k");
    // Deleting the only key empties the section, which reads as nullopt like a section that was
    // never written.
    EXPECT_FALSE(store.ReadAll("App", "Sec"));
}

TEST_F(SettingsStoreTest, DeleteOfAbsentKeyRaises) {
    EXPECT_THROW(store.Delete("App", "Sec", "nothing"), platform::Error);
}

TEST_F(SettingsStoreTest, ValuesKeepEveryCharacter) {
    // Backslashes, both kinds of quote, an ampersand, non-ASCII bytes and a tab must all come back
    // unchanged.
    const std::string text = "\\\\Personal Folders\\Clients\\Ac'me & \"Co\" \xc3\xa9\ttab";
    store.Write("App", "Sec", "Path", text);
    EXPECT_EQ(store.Read("App", "Sec", "Path", ""), text);
    store.Write("App", "Sec", "Empty", "");
    // An empty stored value counts as present, so the default is not used.
    EXPECT_EQ(store.Read("App", "Sec", "Empty", "default"), "");
}

TEST_F(SettingsStoreTest, SecondConnectionSeesWrites) {
    // A second Store opens its own connection on the same file.
    Store other(store.File());
    store.Write("App", "Sec", "k", "one");
    EXPECT_EQ(other.Read("App", "Sec", "k", ""), "one");
    other.Write("App", "Sec", "k", "two");
    EXPECT_EQ(store.Read("App", "Sec", "k", ""), "two");
}

// Values read before are kept; whatever writes the file next, through this
// connection, another one or plain SQLite, the next read sees it at once.
TEST_F(SettingsStoreTest, ReadsSeeEveryChangeAtOnce) {
    // Opens a separate raw connection for one statement; the busy timeout lets it wait while a
    // store holds the lock.
    auto sql = [&](const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.File().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    Store other(store.File());
    // Each case gives k's value before, a change made through one of three writers, and the value
    // both stores must read after.
    const struct {
        const char* name;
        std::optional<std::string> before;
        std::function<void()> change;
        std::optional<std::string> after;
    } cases[] = {
        {"own write", "a", [&] { store.Write("App", "Sec", "k", "b"); }, "b"},
        {"own delete", "a", [&] { store.Delete("App", "Sec", "k"); }, std::nullopt},
        {"other connection creates", std::nullopt, [&] { other.Write("App", "Sec", "k", "b"); },
         "b"},
        {"other connection rewrites", "a", [&] { other.Write("app", "SEC", "K", "b"); }, "b"},
        {"other connection deletes", "a", [&] { other.Delete("App", "Sec", "k"); }, std::nullopt},
        {"plain SQLite rewrites", "a", [&] { sql("UPDATE settings SET value='b' WHERE key='k'"); },
         "b"},
        {"plain SQLite creates", std::nullopt,
         [&] {
             sql("INSERT INTO settings (app, section, key, value) VALUES ('App','Sec','k','b')");
         },
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no k, whatever the previous case left.
        if (store.Find("App", "Sec", "k")) {
            store.Delete("App", "Sec", "k");
        }
        if (c.before) {
            store.Write("App", "Sec", "k", *c.before);
        }
        // The section as read-all gives it: the one key, or nothing.
        auto section = [](const std::optional<std::string>& value) {
            return value ? std::optional(std::vector<Setting>{{"k", *value}}) : std::nullopt;
        };
        // These reads fill both stores' caches with the state before, so the checks after the
        // change show whether the caches noticed it.
        EXPECT_EQ(store.Find("App", "Sec", "k"), c.before);
        EXPECT_EQ(other.Find("App", "Sec", "k"), c.before);
        EXPECT_EQ(store.ReadAll("App", "Sec"), section(c.before));
        EXPECT_EQ(other.ReadAll("App", "Sec"), section(c.before));
        c.change();
        EXPECT_EQ(store.Find("App", "Sec", "k"), c.after);
        EXPECT_EQ(other.Find("App", "Sec", "k"), c.after);
        // Differently cased names go through the folded cache keys and must still see the change.
        EXPECT_EQ(store.Read("APP", "sec", "K", "none"), c.after.value_or("none"));
        EXPECT_EQ(store.ReadAll("app", "SEC"), section(c.after));
        EXPECT_EQ(other.ReadAll("App", "Sec"), section(c.after));
    }
}

class DamagedFileTest : public testkit::HomeTest {};

// 8192 bytes of x are not a SQLite file. The first read must fail naming the file, a write must
// fail too, and the bytes must stay as they were.
TEST_F(DamagedFileTest, GarbageFileGivesErrorNamingTheFile) {
    auto file = home.Path() / "garbage.db";
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(8192, 'x');
    }
    Store store(file);
    try {
        store.Read("App", "Sec", "k", "");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.Description().find(file.string()), std::string::npos) << e.Description();
    }
    // Each call tries opening again, since a failed open is not kept, and fails again.
    EXPECT_THROW(store.Write("App", "Sec", "k", "v"), platform::Error);
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, std::string(8192, 'x'));
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Another program's database is refused as it was found, byte for byte (its
// journal mode in the header too).
TEST_F(DamagedFileTest, ForeignDatabaseIsRefusedUnchanged) {
    // The file gets only a mail table, which IsNew takes as another program's database.
    auto file = home.Path() / "foreign.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mail (id INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = Bytes(file);
    Store store(file);
    try {
        store.Write("App", "Sec", "k", "v");
        ADD_FAILURE() << "written";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.Description(), "Settings database " + file.string() +
                                       ": the file holds another program's database");
    }
    // A later call is refused the same way.
    EXPECT_THROW(store.Read("App", "Sec", "k", ""), platform::Error);
    EXPECT_TRUE(Bytes(file) == before) << "the file changed";
    // With no -wal file, the journal mode was never switched.
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
}

// A disk with no room left for the log is named so, on opening and on a
// write; the file is whole once there is room again.
TEST_F(DamagedFileTest, AFullDiskIsReportedAsFull) {
    // A SmallDisk of 1 << 20 bytes (1 MiB); the test is skipped where it cannot be mounted.
    testkit::SmallDisk disk(home.Path(), 1 << 20);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const auto file = home.Path() / "settings.db";
    Store(file).Write("App", "Sec", "k", "v");
    const std::string full = "Settings database " + file.string() + ": the disk is full";
    auto expectFull = [&](const std::function<void()>& run) {
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.Description(), full);
        }
    };
    disk.Fill(16 * 1024);
    // A new Store must report the full disk while opening, not a general open failure.
    expectFull([&] { Store(file).Read("App", "Sec", "k", ""); });
    disk.Free();
    Store open(file);
    EXPECT_EQ(open.Read("App", "Sec", "k", ""), "v");
    disk.Fill(16 * 1024);
    expectFull([&] {
        // 1000 values of 4000 bytes, about 4 MB, cannot fit on a 1 MiB disk, so some write must
        // fail with the full-disk text.
        for (int i = 0; i < 1000; ++i) {
            open.Write("App", "Sec", "k" + std::to_string(i), std::string(4000, 'x'));
        }
    });
    disk.Free();
    // Once space is freed, a fresh connection still reads v, so the failed writes left the file
    // whole.
    EXPECT_EQ(Store(file).Read("App", "Sec", "k", ""), "v");
}

// On a disk that counts no files (as btrfs, or a tmpfs without a limit), a
// database that cannot be opened for another cause is not called full.
TEST_F(DamagedFileTest, ADiskThatCountsNoFilesIsNotFull) {
    testkit::SmallDisk disk(home.Path(), 1 << 20, 0);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const auto file = home.Path() / "settings.db";
    // A directory where the database file should be makes the open fail for a cause other than
    // space.
    std::filesystem::create_directory(file);
    try {
        Store(file).Read("App", "Sec", "k", "");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        // The message must be the general open failure, not the disk-full text.
        EXPECT_THAT(e.Description(), ::testing::StartsWith("Settings database " + file.string() +
                                                           ": cannot be opened"));
    }
}

TEST_F(DamagedFileTest, HomeThatIsAFileGivesErrorNamingTheDatabase) {
    auto file = home.Path() / "blocked";
    // A regular file where the home folder should be makes create_directories in Default fail.
    std::ofstream(file) << "a file where the home folder should be";
    setenv("OSTREVANE_HOME", file.c_str(), 1);
    try {
        platform::settings::SaveSetting("App", "Sec", "k", "v");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        // The error must name settings.db under that path.
        EXPECT_NE(e.Description().find((file / "settings.db").string()), std::string::npos)
            << e.Description();
    }
    // Points the home variable back at the fixture's folder.
    setenv("OSTREVANE_HOME", home.Path().c_str(), 1);
}

}  // namespace
