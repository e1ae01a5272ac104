// ostrevane: the host program. It loads the system's libraries, drives them
// through IModuleAPI, offers the mail client's windows and a command line.

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <regex>
#include <system_error>

#include "common/error_text.h"
#include "host/commands.h"
#include "host/host_reports.h"
#include "host/profile_access.h"
#include "platform/ostrevane/sink.h"
#include "platform/widgets/offscreen.h"

namespace {

// Exit codes, the same for every subcommand.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kFooter[] =
    "Exit status, the same for every subcommand: 0 on success, 1 on a failure (the reason\n"
    "goes to stderr and to the log), 2 on a usage error (an unknown subcommand or option, an\n"
    "argument missing or malformed, an option's value that starts with --, which is the next\n"
    "option). Output that cannot be written is a failure.\n"
    "Listings (folders, items, settings list and get) print one record a line, its fields\n"
    "parted by TAB. In a text field a backslash is written \\\\, a TAB, CR or LF \\t, \\r or\n"
    "\\n, and another control character or DEL \\xHH (its code in hexadecimal). In a folder\n"
    "path one backslash parts the levels and such a character of a name is written \\\\xHH.\n"
    "Errors and notes go to stderr, one line each, and to the log, ostrevane.log in\n"
    "OSTREVANE_HOME.";

// The command line that reaches the app: "ostrevane folder".
std::string CommandOf(const CLI::App* app) {
    std::string command = app->get_name();
    for (const CLI::App* up = app->get_parent(); up; up = up->get_parent()) {
        command = up->get_name() + " " + command;
    }
    return command;
}

std::string SubcommandNames(const CLI::App* app) {
    std::string names;
    for (const CLI::App* sub : app->get_subcommands([](const CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    return names;
}

// What the user got wrong: where a subcommand belongs, the word given (or
// that none was), with the subcommands that would serve; else the parser's
// own account.
std::string UsageMessage(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* at = &app;
    while (!at->get_subcommands().empty()) {
        at = at->get_subcommands().front();
    }
    const std::string command = CommandOf(at);
    const bool unmatched = dynamic_cast<const CLI::RequiredError*>(&error) ||
                           dynamic_cast<const CLI::ExtrasError*>(&error);
    if (unmatched && at->get_require_subcommand_min() > 0) {
        const std::vector<std::string> words = app.remaining(true);
        for (const std::string& word : words) {
            if (!word.starts_with('-')) {
                return common::UnknownSubcommand(word, command, SubcommandNames(at));
            }
        }
        if (!words.empty()) {
            return common::UnknownOption(words.front(), command);
        }
        return common::SubcommandNeeded(command, SubcommandNames(at));
    }
    return common::UsageError(error.what(), command);
}

// Every option that takes a value refuses one that starts with "--": it is
// the next option, so this one was given none.
void RefuseOptionsAsValues(CLI::App& app) {
    const CLI::Validator notAnOption(
        [](std::string& value) {
            return value.starts_with("--") ? common::OptionWhereValueBelongs(value) : "";
        },
        "");
    for (CLI::Option* option : app.get_options()) {
        if (option->nonpositional() && option->get_expected_max() > 0) {
            option->check(notAnOption);
        }
    }
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        RefuseOptionsAsValues(*sub);
    }
}

// Whatever went to stdout must have reached it.
bool OutputWritten() {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::cout && !std::ferror(stdout)) {
        return true;
    }
    host::ReportHostError(common::OutputNotWritten(error ? std::generic_category().message(error)
                                                         : common::kWriteFailed));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ostrevane::InstallSink(ostrevane::MakeStderrSink());
    platform::widgets::UseOffscreenWithoutDisplay();
    CLI::App app{
        "ostrevane: host of the Plovanex add-in, with a command line over its mail "
        "profiles and settings",
        "ostrevane"};
    app.require_subcommand(1);
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("ostrevane ") + PLOVANEX_VERSION);
    // The shared options may also follow the subcommand.
    app.fallthrough();
    host::Options options;
    options.outlookVersion = host::kDefaultOutlookVersion;
    app.add_option("--profile", options.profile, "Mail profile to open")->capture_default_str();
    app.add_option("--outlook-version", options.outlookVersion,
                   "The mail client's Version text, such as 9.0.0.3821 or 12.0.4518")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                static const std::regex kVersion("[0-9]{1,2}(\\.[0-9]+)*");
                return std::regex_match(text, kVersion)
                           ? ""
                           : "'" + text + "' is not a version such as 11.0.8217";
            },
            "VERSION"));
    // Before any subcommand runs, and only for one that is run.
    app.parse_complete_callback(host::CheckHome);
    host::AddSettingsCommands(app, options);
    host::AddDemoCommand(app, options);
    host::AddProfileCommands(app, options);
    host::AddModuleCommands(app, options);
    host::AddOpenCommand(app, options);
    host::AddOptionsCommand(app, options);
    RefuseOptionsAsValues(app);
    int code = 0;
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help and --version.
        code = app.exit(e);
    } catch (const CLI::ParseError& e) {
        host::ReportHostError(UsageMessage(app, e));
        code = kExitUsage;
    } catch (const std::exception& e) {
        host::ReportHostError(e.what());
        code = kExitFailure;
    }
    if (!OutputWritten() && code == 0) {
        code = kExitFailure;
    }
    return code;
}
