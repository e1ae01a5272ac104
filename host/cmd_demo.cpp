/*
 * Registers the "demo" subcommand, which builds a working demo end to end. It opens or creates the
 * profile and lays out the demo folders when the profile has no stores, then checks that every
 * folder the settings name exists before anything is written. It registers the add-in library,
 * starts the add-ins and opens an explorer, and only then writes the demo settings, so they are
 * written after the add-in's first-run settings. Each sample mail then goes through a mail window
 * and Send, and the program prints every folder that holds it.
 */
#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <iostream>

#include "common/settings_keys.h"
#include "host/commands.h"
#include "host/demo_settings.h"
#include "host/engine.h"
#include "host/profile_access.h"
#include "host/running_add_ins.h"
#include "platform/error.h"
#include "platform/os/os.h"
#include "platform/ostrevane/settings_helper.h"
#include "platform/settings/settings_store.h"

namespace host {

namespace {

namespace keys = common::keys;

// One sample mail, with its fields set on a new mail item in this order before the add-in sees it.
struct DemoMail {
    std::string subject;
    std::string to;
    std::string from;    // sending mailbox; empty for the profile owner's
    std::string saveIn;  // the folder the user picked in the mail window
};

// Filed, in turn: by the default folder, the account override, the sender's
// own pick, the contact rule, the keyword rule (also ahead of the contact
// rule), and the override again.
const DemoMail kMails[] = {
    {"Quarterly figures", "contact@acme.example", "", ""},
    {"Desk rota for May", "user@example.com", "team@example.com", ""},
    {"Launch plan", "contact@acme.example", "", "\\\\Personal Folders\\Projects\\Apollo"},
    {"Weekly notes", "lead@example.com; contact@acme.example", "", ""},
    {"Acme price list", "contact@acme.example", "", ""},
    {"Acme visit with the lead", "lead@example.com", "", ""},
    {"Minutes of the desk meeting", "user@example.com", "team@example.com", ""},
};

void RunDemo(const std::string& profileName, const std::string& outlookVersion) {
    // An existing profile is reused as it is; only a missing one is created.
    auto profile = mailstore::Profile::Exists(profileName) ? OpenProfile(profileName)
                                                           : CreateProfile(profileName);
    // The layout is built only for a profile without stores. An existing profile that has stores
    // but lacks a demo folder fails in CheckDemoFolders.
    if (profile->Stores().empty()) {
        mailstore::BuildDemoLayout(*profile);
    }
    // Nothing is written unless every setting can be.
    CheckDemoFolders(*profile);
    auto library = platform::os::ProgramFolder() / "libPlovanex.so";
    // An empty result from InstallModule counts as a failed registration.
    if (InstallModule(library).empty()) {
        throw platform::Error("the add-in " + library.string() + " could not be registered");
    }

    auto application = outlook::CreateApplication(profile, outlookVersion);
    auto ns = application->GetNamespace("MAPI");
    RunningAddIns addIns(application);
    // The add-in writes its first-run settings here.
    addIns.OpenExplorer();

    WriteDemoSettings(*profile);

    std::cout << "Keyword Acme: Personal Folders\\Clients\\Acme\n"
              << "Contact Project Lead: Personal Folders\\Projects\\Apollo\n"
              << "Default folder: Personal Folders\\Archive\\2026\n"
              << "Mail sent from team@example.com: Personal Folders\\Clients\\Globex\n"
              << "Order: keywords, contacts, then default folder and overrides\n\n";
    std::cout << std::left << std::setw(30) << "Subject"
              << "Folders holding it\n";
    for (const auto& mail : kMails) {
        auto item = application->CreateItem(outlook::olMailItem);
        item->SetTo(mail.to);
        item->SetSubject(mail.subject);
        // Passed even when empty; per the field's comment, an empty value means the profile
        // owner's mailbox.
        item->SetSendUsingAccount(mail.from);
        // Only the mail that names a folder gets a save-sent folder, set the way a pick in the
        // mail window would set it. The path is resolved to the folder's EntryID and its store's
        // EntryID.
        if (!mail.saveIn.empty()) {
            auto row = profile->Folder(FolderAt(*profile, mail.saveIn));
            item->SetSaveSentMessageFolder(
                ns->GetFolderFromID(row.entryId, profile->Store(row.storeId).entryId));
        }
        // The add-in sees the displayed mail window before Send, as it would when a user composes
        // the mail.
        addIns.Modules().InspectorOpen(item->Display());
        item->Send();
        std::string folders;
        for (const auto& path : FoldersHolding(*profile, item)) {
            // Joins the folder paths with ", " and adds no separator before the first one.
            folders += (folders.empty() ? "" : ", ") + path;
        }
        // setw pads the subject to 30 characters but never cuts it, so a longer subject pushes the
        // folder list to the right.
        std::cout << std::setw(30) << mail.subject << folders << '\n';
    }
    addIns.Stop();
}

}  // namespace

void AddDemoCommand(CLI::App& app, Options& options) {
    auto* demo = app.add_subcommand(
        "demo",
        "Make the demo profile, register the add-in, set a keyword rule, a contact rule, a "
        "default folder and an account override, send a few mails through the add-in and print "
        "where each was filed");
    // options is captured by reference and read only when the callback runs, after parsing, so it
    // must outlive the app.
    demo->callback([&options] { RunDemo(options.profile, options.outlookVersion); });
}

}  // namespace host
