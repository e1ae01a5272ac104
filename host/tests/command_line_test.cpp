// The host's command line as a whole: exit codes, what a usage error names,
// where errors and notes go, output that cannot be written, options that take
// the next option for their value, and a home that is no folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tests/host_kit.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/testkit.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using host_test::Ostrevane;

constexpr char kSubcommands[] =
    "settings, demo, profile, folders, items, folder, send, module, open, options";

class CommandLineTest : public testkit::HomeTest {
  protected:
    std::string Log() const {
        std::ifstream in(home.Path() / "ostrevane.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static long Lines(const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    }
    // The program run by a shell, its stdout sent where `redirect` says.
    static testkit::ProgramResult OstrevaneTo(const std::string& redirect,
                                              const std::vector<std::string>& args) {
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >" + redirect, OSTREVANE_BIN};
        shell.insert(shell.end(), args.begin(), args.end());
        return testkit::RunProgram("/bin/sh", shell);
    }
};

// Every usage error exits 2 with one line that names what was wrong, and
// the log holds it too; nothing runs.
TEST_F(CommandLineTest, UsageErrorsExitTwoNamingWhatWasWrong) {
    const std::string top = std::string("ostrevane takes one of ") + kSubcommands;
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"bogus"}, "unknown subcommand 'bogus': " + top + "; see 'ostrevane --help'"},
        {{"help"}, "unknown subcommand 'help': " + top},
        {{"folder", "remove", "x"},
         "unknown subcommand 'remove': ostrevane folder takes one of add; see 'ostrevane folder "
         "--help'"},
        {{"settings", "rename"},
         "unknown subcommand 'rename': ostrevane settings takes one of list, get, set, delete"},
        {{}, std::string("ostrevane needs one of ") + kSubcommands},
        {{"settings"}, "ostrevane settings needs one of list, get, set, delete"},
        {{"folder"}, "ostrevane folder needs one of add"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"folders", "--bogus"}, "--bogus"},
        {{"items"}, "PATH is required"},
        {{"settings", "get", "Ostrevane"}, "SECTION is required"},
        {{"--outlook-version", "abc", "folders"}, "'abc' is not a version such as 11.0.8217"},
        {{"send", "--to", "--subject", "s"},
         "--to: '--subject' is an option, not a value: an option's value never starts with --"},
        {{"send", "--to", "--subject", "s", "--subject", "t"}, "'--subject' is an option"},
        {{"send", "--to", "a@example.com", "--subject", "--body", "b"}, "'--body' is an option"},
        {{"--profile", "--outlook-version", "9.0", "folders"}, "'--outlook-version' is an option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::filesystem::remove(home.Path() / "ostrevane.log");
        auto run = Ostrevane(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.error));
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_THAT(Log(), HasSubstr(c.error));
    }
    // No command ran: nothing made a profile or a mail.
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "profiles"));
}

TEST_F(CommandLineTest, VersionAndHelpExitZero) {
    auto version = Ostrevane({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("ostrevane ") + PLOVANEX_VERSION + "\n");
    auto help = Ostrevane({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(
        help.out,
        HasSubstr("Exit status, the same for every subcommand: 0 on success, 1 on a failure"));
}

// A failure exits 1; it and the notes of the host reach stderr and the log
// alike.
TEST_F(CommandLineTest, HostErrorsAndNotesGoToTheLogAsWellAsStderr) {
    host_test::PutIndex(home.Path());
    auto missing = Ostrevane({"folders"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("there is no profile 'Default'"));
    EXPECT_THAT(Log(), HasSubstr("there is no profile 'Default'"));

    testkit::ProfileBuilder kit;
    kit.Demo();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    } cases[] = {
        {{"items", "Nope"}, 1, "no folder at 'Nope'"},
        {{"send", "--to", "Nobody Known", "--subject", "s"},
         1,
         "The name 'Nobody Known' is not recognised"},
        {{"send", "--to", "lead@example.com", "--subject", "s", "--choose", "cancel"},
         0,
         "no folder chooser opened, so --choose went unused"},
        {{"settings", "get", "Ostrevane", "Plovanex", "Nothing"}, 1, "no key Nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto run = Ostrevane(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(run.err, HasSubstr(c.said));
        EXPECT_THAT(Log(), HasSubstr(c.said));
    }
}

// Output that cannot be written is a failure, told in one line.
TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
    host_test::PutIndex(home.Path());
    testkit::ProfileBuilder kit;
    kit.Demo();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"folders"},
             {"--help"},
             {"settings", "get", "HalvoxSoftware", "HalvoxSoftware", "CurrentProfile"}}) {
        SCOPED_TRACE(args.front());
        auto run = OstrevaneTo("/dev/full", args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "Error [Ostrevane]: the output could not be written: No space left on "
                  "device\n");
    }
    EXPECT_EQ(OstrevaneTo("/dev/null", {"folders"}).exitCode, 0);
}

// A home that is no folder is named, with OSTREVANE_HOME and what it is.
TEST_F(CommandLineTest, HomeThatIsNoFolderIsNamed) {
    const auto file = home.Path() / "a-file";
    std::ofstream(file) << "x";
    const auto fifo = home.Path() / "a-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path home;
        std::string what;
    } cases[] = {
        {file, "a regular file"},
        {fifo, "a FIFO"},
        {file / "below", "unreachable (Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"folders"}, {"profile", "create"}, {"settings", "list", "A", "B"}}) {
            std::vector<std::string> run = {"OSTREVANE_HOME=" + c.home.string(), OSTREVANE_BIN};
            run.insert(run.end(), args.begin(), args.end());
            auto result = testkit::RunProgram("/usr/bin/env", run);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_THAT(result.err, HasSubstr("OSTREVANE_HOME is '" + c.home.string() +
                                              "', which is " + c.what + "; it must be a folder"));
        }
    }
    // Help needs no home.
    auto help = testkit::RunProgram("/usr/bin/env",
                                    {"OSTREVANE_HOME=" + file.string(), OSTREVANE_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
}

// A demo on a profile that lacks a folder its settings name says which and
// writes no setting: later sends file as before.
TEST_F(CommandLineTest, DemoOnAProfileWithoutOneOfItsFoldersWritesNothing) {
    host_test::PutIndex(home.Path());
    testkit::ProfileBuilder kit;
    kit.Demo();
    kit.SetName(testkit::DemoPaths::kAcme, "Acme Corp");
    auto run = Ostrevane({"demo"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err,
                HasSubstr("the demo needs the folder '\\\\Personal Folders\\Clients\\Acme', "
                          "which the profile 'Default' lacks; no setting was changed"));
    auto& store = platform::settings::Default();
    EXPECT_FALSE(store.ReadAll("Ostrevane", "Plovanex"));
    EXPECT_FALSE(store.ReadAll("Ostrevane", "AddIns"));
}

}  // namespace
