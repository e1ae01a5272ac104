/*
 * Runs the command-line program as a child process and checks its `settings` subcommands from the
 * outside. The tests cover a set/get/list/delete round trip, how values and keys are escaped on
 * output, exit codes and error text for bad input, a damaged store file, and the help text. Each
 * test gets its home from `testkit::HomeTest`, whose `settings.db` the program reads. Some values
 * are seeded or checked through the settings library directly, so the program and the library must
 * agree on one store.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/settings_store.h"
#include "platform/testkit/testkit.h"

namespace {

// Starts the binary named by `OSTREVANE_BIN` with `args`, and returns its exit code together with
// its captured stdout and stderr.
testkit::ProgramResult Ostrevane(const std::vector<std::string>& args) {
    return testkit::RunProgram(OSTREVANE_BIN, args);
}

class SettingsCommandTest : public testkit::HomeTest {};

TEST_F(SettingsCommandTest, SetGetListDeleteRoundTrip) {
    // The three keys cover a plain value, one with backslashes, and an empty value. Each `set`
    // must exit 0 before the next one runs.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Order1", "1"}, {"MoveToFolderName", "\\\\Mailbox\\Sent Items"}, {"Empty", ""}}) {
        auto set = Ostrevane({"settings", "set", "Ostrevane", "Plovanex", key, value});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    // Names ignore case; the value a negative number.
    ASSERT_EQ(
        Ostrevane({"settings", "set", "ostrevane", "PLOVANEX", "order1", "--", "-1"}).exitCode, 0);
    // Reading back through the library shows that the lowercase names updated the existing
    // `Order1` entry. `--` ends option parsing, so `-1` is taken as the value.
    EXPECT_EQ(platform::settings::GetSetting("Ostrevane", "Plovanex", "Order1", ""), "-1");

    // Printed as listings write text, each on its one line.
    auto get = Ostrevane({"settings", "get", "Ostrevane", "Plovanex", "MoveToFolderName"});
    EXPECT_EQ(get.exitCode, 0);
    // Every backslash is doubled on output: the stored `\\Mailbox\Sent Items` prints with four
    // leading backslashes and two before `Sent`.
    EXPECT_EQ(get.out, "\\\\\\\\Mailbox\\\\Sent Items\n");
    // This key is written through the library because it holds a newline. On output, tab, CR and
    // LF print as `\t`, `\r` and `\n`, and byte 0x01 prints as `\x01`.
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "Two\nLines", "a\tb\r\nc\x01");
    auto lines = Ostrevane({"settings", "get", "Ostrevane", "Plovanex", "Two\nLines"});
    EXPECT_EQ(lines.out, "a\\tb\\r\\nc\\x01\n");

    auto list = Ostrevane({"settings", "list", "Ostrevane", "Plovanex"});
    EXPECT_EQ(list.exitCode, 0);
    // Each key prints as key, tab, value on its own line, with both parts escaped. `Order1` keeps
    // its first place after being overwritten, and the empty value leaves just the tab.
    EXPECT_EQ(list.out,
              "Order1\t-1\nMoveToFolderName\t\\\\\\\\Mailbox\\\\Sent Items\nEmpty\t\n"
              "Two\\nLines\ta\\tb\\r\\nc\\x01\n");

    EXPECT_EQ(Ostrevane({"settings", "delete", "Ostrevane", "Plovanex", "Order1"}).exitCode, 0);
    // After `delete`, the library no longer finds the key.
    EXPECT_FALSE(platform::settings::Default().Find("Ostrevane", "Plovanex", "Order1"));
}

// One bad command line, plus a piece of text that stderr must contain.
struct FailureCase {
    std::vector<std::string> args;
    const char* errPart;
};

// Lets gtest show a failing parameter as its arguments rather than as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    for (const auto& a : c.args) {
        *os << a << ' ';
    }
}

class SettingsCommandFailureTest : public SettingsCommandTest,
                                   public testing::WithParamInterface<FailureCase> {};

// A key is seeded so that section `Plovanex` exists. The missing-key and missing-section cases
// then fail on the name asked for, not on an empty store. Nothing may be printed to stdout on
// failure.
TEST_P(SettingsCommandFailureTest, ExitsNonZeroWithAMessage) {
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "Order1", "1");
    auto run = Ostrevane(GetParam().args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().errPart), std::string::npos) << run.err;
}

// The cases cover a missing key, a missing section, deleting a missing key, missing arguments, an
// unknown subcommand, and no subcommand or command at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCommandFailureTest,
    testing::Values(
        FailureCase{{"settings", "get", "Ostrevane", "Plovanex", "Nothing"},
                    "no key Nothing in section Plovanex of application Ostrevane"},
        FailureCase{{"settings", "list", "Ostrevane", "Missing"},
                    "no section Missing of application Ostrevane"},
        FailureCase{{"settings", "delete", "Ostrevane", "Plovanex", "Nothing"}, "no key Nothing"},
        FailureCase{{"settings", "get", "Ostrevane"}, "SECTION is required"},
        FailureCase{{"settings", "set", "Ostrevane", "Plovanex", "Order1"}, "VALUE is required"},
        FailureCase{{"settings", "rename"}, "rename"},
        FailureCase{{"settings"}, "settings needs one of list, get, set, delete"},
        FailureCase{{}, "ostrevane needs one of settings"}));

TEST_F(SettingsCommandTest, DamagedStoreGivesAnErrorNamingTheFile) {
    // 4096 `x` bytes are not a readable store. The run must exit with exactly 1, and its message
    // must name the file's full path.
    std::ofstream(home.Path() / "settings.db", std::ios::binary) << std::string(4096, 'x');
    auto run = Ostrevane({"settings", "get", "Ostrevane", "Plovanex", "Order1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find((home.Path() / "settings.db").string()), std::string::npos) << run.err;
}

TEST_F(SettingsCommandTest, HelpExplainsEverySubcommand) {
    // The top-level help must mention each command, and `settings --help` each usage line.
    auto top = Ostrevane({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    for (const char* part : {"settings", "demo", "profile", "folders", "items", "send"}) {
        EXPECT_NE(top.out.find(part), std::string::npos) << part;
    }
    auto settings = Ostrevane({"settings", "--help"});
    EXPECT_EQ(settings.exitCode, 0);
    for (const char* part :
         {"list APPLICATION SECTION", "get APPLICATION SECTION KEY",
          "set APPLICATION SECTION KEY VALUE", "delete APPLICATION SECTION KEY"}) {
        EXPECT_NE(settings.out.find(part), std::string::npos) << part;
    }
}

}  // namespace
