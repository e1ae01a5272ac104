/*
 * Builds the Manage Overrides form: five rows, each pairing a sending account with a folder picked
 * through the mail client's folder chooser. Each row keeps a FolderRecord holding the folder's
 * name, entry ID and store ID; the text boxes show the account and the folder name, but the IDs
 * live only in the record. The constructor only builds controls, while ShowIt stores the
 * application name, section and host and runs Form_Load once per instance, because loading reads
 * with those values. OK writes four keys per row and unloads, and Form_Unload drops the host and
 * the records.
 */
#include "options/frm_overrides.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/error_text.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "core/rdo_lookup.h"
#include "options/folder_path.h"
#include "options/form_support.h"
#include "options/prop_library.h"
#include "options/prop_routines.h"
#include "platform/outlook/outlook.h"
#include "platform/settings/settings_store.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/platform_dialogs.h"

namespace plovanex {

namespace keys = common::keys;
using platform::widgets::MakeControl;

namespace {

// Named("txtFromAccount", 3) gives "txtFromAccount3", so each row's controls get their own object
// names.
std::string Named(const char* stem, int n) {
    return stem + std::to_string(n);
}

}  // namespace

frmOverrides::frmOverrides(QWidget* parent) : ModelessForm(parent) {
    platform::widgets::NameForm(this, "frmOverrides", "Manage Overrides");
    Frame1 = MakeControl<QGroupBox>(this, "Frame1", "Manage Overrides");
    Label1 = MakeControl<QLabel>(
        Frame1, "Label1",
        "Emails will be saved to these folders if they come from the mailbox account you "
        "specify here. ");
    Label1->setWordWrap(true);
    auto* grid = new QGridLayout;
    for (int n = 1; n <= kRows; ++n) {
        auto& row = rows_[static_cast<std::size_t>(n - 1)];
        row.lblFromAccount =
            MakeControl<QLabel>(Frame1, Named("lblFromAccount", n).c_str(), "From Account:");
        row.txtFromAccount = MakeControl<QLineEdit>(Frame1, Named("txtFromAccount", n).c_str());
        row.lblFolder = MakeControl<QLabel>(Frame1, Named("lblFolder", n).c_str(), "Folder:");
        row.txtFromOutlookFolder =
            MakeControl<QLineEdit>(Frame1, Named("txtFromOutlookFolder", n).c_str());
        // The folder box can only be shortened, so a folder name reaches it through the chooser or
        // the store.
        TakeNoTyping(row.txtFromOutlookFolder);
        row.cmdFromChooseOutlook = MakeControl<QPushButton>(
            Frame1, Named("cmdFromChooseOutlook", n).c_str(), "Choose Outlook Folder...");
        const int line = n - 1;
        grid->addWidget(row.lblFromAccount, line, 0);
        grid->addWidget(row.txtFromAccount, line, 1);
        grid->addWidget(row.lblFolder, line, 2);
        grid->addWidget(row.txtFromOutlookFolder, line, 3);
        grid->addWidget(row.cmdFromChooseOutlook, line, 4);
        // n is captured by value, so each button passes its own 1-based row to the handler.
        connect(row.cmdFromChooseOutlook, &QPushButton::clicked, this, [this, n] {
            Guarded("frmOverrides.cmdFromChooseOutlook_Click",
                    [this, n] { cmdFromChooseOutlook_Click(n); });
        });
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    auto* frame = new QVBoxLayout(Frame1);
    frame->addWidget(Label1);
    frame->addLayout(grid);
    cmdOk = MakeControl<QPushButton>(this, "cmdOk", "&OK");
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", "&Cancel");
    StackAboveButtons(this, {Frame1}, cmdOk, cmdCancel);
    resize(760, 280);

    connect(cmdOk, &QPushButton::clicked, this, &frmOverrides::SaveChanges);
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { Guarded("frmOverrides.cmdCancel_Click", [this] { cmdCancel_Click(); }); });
}

frmOverrides::~frmOverrides() {
    Form_Unload();
}

void frmOverrides::ShowIt(std::string& appName, std::string& section,
                          ostrevane::OptionsHostPtr& host) {
    appName_ = appName;
    section_ = section;
    host_ = host;
    // Later calls only refresh the stored context and show the form again, keeping what it
    // currently shows.
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
        MarkLoaded();
    }
    ShowModeless();
}

void frmOverrides::Form_Load() {
    for (int n = 1; n <= kRows; ++n) {
        auto& row = rows_[static_cast<std::size_t>(n - 1)];
        // Each load gives the row a fresh, empty record, so a row with no account keeps no IDs.
        row.record = std::make_shared<ostrevane::FolderRecord>();
        const auto read = [this, n](const std::string& key) {
            return platform::settings::GetSetting(appName_, section_, key,
                                                  keys::FromAccountDefault);
        };
        row.txtFromAccount->setText(QString::fromStdString(read(keys::FromAccount(n))));
        row.txtFromOutlookFolder->setText(
            QString::fromStdString(read(keys::FromOutlookFolderName(n))));
        // The folder box is filled even when no account is stored, but the record takes the folder
        // name and IDs only when one is.
        if (!row.txtFromAccount->text().isEmpty()) {
            row.record->FolderName = row.txtFromOutlookFolder->text().toStdString();
            row.record->EntryID = read(keys::FromOutlookFolderEntryId(n));
            row.record->StoreID = read(keys::FromOutlookFolderStoreId(n));
        }
    }
}

// Per row the account as typed and the folder of its record.
std::vector<std::string> frmOverrides::Shown() const {
    std::vector<std::string> shown;
    for (const auto& row : rows_) {
        shown.push_back(row.txtFromAccount->text().toStdString());
        // After Form_Unload the records are gone and only the accounts remain; with all five
        // records there are 20 values. The folder values come from the record, not the box, so
        // shortening the box's text alone does not count as a change.
        if (row.record) {
            shown.insert(shown.end(),
                         {row.record->FolderName, row.record->EntryID, row.record->StoreID});
        }
    }
    return shown;
}

void frmOverrides::SaveChanges() {
    Guarded("frmOverrides.cmdOk_Click", [this] { cmdOk_Click(); });
}

void frmOverrides::Form_Unload() {
    // Both resets leave empty pointers, so running again from the destructor after Unload changes
    // nothing.
    host_.reset();
    for (auto& row : rows_) {
        row.record.reset();
    }
}

void frmOverrides::cmdFromChooseOutlook_Click(int n) {
    auto& row = rows_[static_cast<std::size_t>(n - 1)];
    Trapped({section_ + ".cmdFromOutlookFolder" + std::to_string(n), 0, false}, [&](long&) {
        auto application = Need(host_).OutlookApplication();
        const QString account = row.txtFromAccount->text().trimmed();
        // The request object lives until the end of this lambda, so its prompt, owner and current
        // path cover the PickFolder call below.
        const platform::widgets::ScopedFolderRequest request(
            {.prompt = "Choose the folder for mail sent from " +
                       (account.isEmpty() ? std::string("this account")
                                          : "\"" + account.toStdString() + "\"") +
                       ".",
             .owner = this,
             .path = row.txtFromOutlookFolder->text().toStdString()});
        auto folder = Need(application).GetNamespace("MAPI")->PickFolder();
        // Cancelling the chooser leaves the row and its record unchanged.
        if (!folder) {
            return;
        }
        const std::string path = FolderPath(application->Version(), folder);
        auto& record = Need(row.record);
        // The record and the box get the same path, and the IDs come from the picked folder, so
        // the row's four values describe one folder.
        record.FolderName = path;
        row.txtFromOutlookFolder->setText(QString::fromStdString(path));
        record.EntryID = folder->EntryID();
        record.StoreID = folder->StoreID();
        row.cmdFromChooseOutlook->setFocus();
        SetDirty();
    });
}

void frmOverrides::cmdOk_Click() {
    const std::string appName = Helper().SettingsAppName();
    const auto save = [&](const std::string& key, const std::string& value) {
        platform::settings::SaveSetting(appName, section_, key, value);
    };
    for (int n = 1; n <= kRows; ++n) {
        const auto& row = rows_[static_cast<std::size_t>(n - 1)];
        const std::string account = row.txtFromAccount->text().toStdString();
        const auto& record = Need(row.record);
        // A row whose account box is empty has all four keys written as empty text, clearing what
        // was stored; an account of only spaces is not empty here, so it is saved trimmed to ""
        // along with its folder.
        if (!account.empty()) {
            save(keys::FromAccount(n), Trim(account));
            save(keys::FromOutlookFolderName(n), Trim(record.FolderName));
            save(keys::FromOutlookFolderEntryId(n), record.EntryID);
            save(keys::FromOutlookFolderStoreId(n), record.StoreID);
        } else {
            save(keys::FromAccount(n), "");
            save(keys::FromOutlookFolderName(n), "");
            save(keys::FromOutlookFolderEntryId(n), "");
            save(keys::FromOutlookFolderStoreId(n), "");
        }
    }
    Unload();
}

void frmOverrides::cmdCancel_Click() {
    Unload();
}

frmOverrides& OverridesForm(QWidget* parent) {
    // Unlike ShowAdvancedOptions this does not show the form; the caller uses ShowIt, which also
    // loads it.
    return LibraryForm(Prop().overrides, parent);
}

}  // namespace plovanex
