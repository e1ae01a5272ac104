/*
 * Registers the settings subcommand with list, get, set and delete, each working on the default
 * settings store. All four share one Args; require_subcommand(1) makes exactly one of them run, so
 * they never compete for its fields. list and get write keys and values through ListedColumn, so
 * each value stays on a single line. list and get raise through Fail when the section or key is
 * missing.
 */
#include <iostream>

#include "host/commands.h"
#include "host/listing.h"
#include "platform/error.h"
#include "platform/settings/settings_store.h"

namespace host {

namespace {

// Tells what went wrong; the program ends with exit code 1.
[[noreturn]] void Fail(const std::string& message) {
    // The message names the missing application, section or key.
    throw platform::Error(message);
}

}  // namespace

// settings list|get|set|delete APPLICATION SECTION [KEY [VALUE]], like a
// registry editor over the settings store.
void AddSettingsCommands(CLI::App& app, Options& /*options*/) {
    auto* settings =
        app.add_subcommand("settings", "Read and write the settings store, like a registry editor");
    settings->footer(
        "  list APPLICATION SECTION            every key of the section, one line each:\n"
        "                                      key, TAB, value, in the store's order\n"
        "  get APPLICATION SECTION KEY         the value alone; exit 1 when absent\n"
        "  set APPLICATION SECTION KEY VALUE   create or replace the value\n"
        "  delete APPLICATION SECTION KEY      remove the key; exit 1 when absent\n"
        "Names ignore case. Put -- before a value that begins with a dash.\n"
        "list and get print keys and values escaped, so that each stays on its line: a\n"
        "backslash as \\\\, a TAB, CR or LF as \\t, \\r or \\n, another control\n"
        "character or DEL as \\xHH (its code in hexadecimal).");
    settings->require_subcommand(1);
    // A single Args serves all four subcommands, because exactly one of them runs per call.
    struct Args {
        std::string application, section, key, value;
    };
    auto args = std::make_shared<Args>();
    // Captures the local args by reference, so it can be used only while this function runs; the
    // callbacks capture their own copies of the pointer.
    auto addNames = [&](CLI::App* cmd) {
        cmd->add_option("APPLICATION", args->application, "Application name")->required();
        cmd->add_option("SECTION", args->section, "Section name")->required();
    };

    auto* list = settings->add_subcommand(
        "list",
        "Print every key of a section, one line each: key TAB value, both escaped; exit 1 when "
        "the section is absent");
    addNames(list);
    list->callback([args] {
        // An empty result means the section does not exist.
        auto all = platform::settings::Default().ReadAll(args->application, args->section);
        if (!all) {
            Fail("no section " + args->section + " of application " + args->application);
        }
        // Lines appear in the order ReadAll returns them.
        for (const auto& s : *all) {
            std::cout << ListedColumn(s.key) << '\t' << ListedColumn(s.value) << '\n';
        }
    });

    auto* get =
        settings->add_subcommand("get", "Print one value alone, escaped; exit 1 when it is absent");
    addNames(get);
    get->add_option("KEY", args->key, "Key name")->required();
    get->callback([args] {
        auto value =
            platform::settings::Default().Find(args->application, args->section, args->key);
        // An empty result means the key is absent, which exits with 1 through Fail.
        if (!value) {
            Fail("no key " + args->key + " in section " + args->section + " of application " +
                 args->application);
        }
        std::cout << ListedColumn(*value) << '\n';
    });

    auto* set = settings->add_subcommand("set", "Create or replace one value");
    addNames(set);
    set->add_option("KEY", args->key, "Key name")->required();
    set->add_option("VALUE", args->value, "Value")->required();
    set->callback([args] {
        // Writes the value whether or not the key already exists.
        platform::settings::Default().Write(args->application, args->section, args->key,
                                            args->value);
    });

    auto* del = settings->add_subcommand("delete", "Remove one key; exit 1 when it is absent");
    addNames(del);
    del->add_option("KEY", args->key, "Key name")->required();
    del->callback([args] {
        platform::settings::Default().Delete(args->application, args->section, args->key);
    });
}

}  // namespace host
