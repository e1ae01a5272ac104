// Send And File: the user picks the folder in the item window, then sends.

#include "common/error_text.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/copy_suffix.h"
#include "core/globals.h"
#include "core/plovanex_state.h"
#include "platform/ostrevane/host_engine.h"
#include "platform/ostrevane/registry_helper.h"

namespace plovanex {

namespace keys = common::keys;

namespace {

// Sets the chooser up for one question about the item.
void Prepare(IChooseOutlookFolders& chooser, const outlook::ApplicationPtr& application,
             const ostrevane::FolderListPtr& list, outlook::Item& item) {
    // Each question allows one folder, and the list given is the one the caller makes fresh for
    // this question.
    chooser.SetApplication(application);
    chooser.SetSingleFolderOnly(true);
    chooser.SetFolderList(list);
    chooser.SetEmailTo(item.To());
    chooser.SetEmailSubject(item.Subject());
}

std::string CountText(const ostrevane::FolderList& list) {
    return "IOFoldersCollection.Count: " + std::to_string(list.size());
}

// front() needs a non-empty list, so callers check for empty first.
std::string ChosenText(const ostrevane::FolderList& list) {
    return CountText(list) + "; Folder: " + list.front()->FolderName;
}

}  // namespace

// The search chooser answers later through FoldersChosen rather than by returning a pick. The item
// waits in pendingItem across that time, and the chooser made at its first use is kept for every
// later question.
void CPlovanex::State::SendAndFileWithSearch(outlook::ItemPtr& item) {
    const std::string procedure = "SendAndFileWithSearch";
    Trapped({common::Source(procedure)}, [&](long& step) {
        step = 3;
        // The list is made new for every question, so an earlier pick does not carry over.
        auto list = std::make_shared<ostrevane::FolderList>();
        auto application = Application();
        if (!m_frmChooseOutlookFolders4) {
            auto chooser = CreateSearchChooser();
            chooser->SetFoldersChosenHandler(
                [this](ostrevane::FolderListPtr& chosen) { FoldersChosen(chosen); });
            m_frmChooseOutlookFolders4 = chooser;
        }
        Prepare(*m_frmChooseOutlookFolders4, application, list, Need(item));
        // pendingItem is set before the dialog shows, so an answer given during ShowIt already
        // finds it.
        pendingItem = item;
        step = 10;
        bool complete = m_frmChooseOutlookFolders4->ShowIt();
        list.reset();
        // No answer comes when the dialog is not showing: nothing waits.
        if (!complete || !m_frmChooseOutlookFolders4->Showing()) {
            pendingItem.reset();
        }
        step = 12;
        LogToEngine(procedure, "Complete: " + vb::BooleanText(complete));
    });
}

// A null list means a failed show and an empty one a cancel; only a list with a first record leads
// to a send, and that record alone is used.
void CPlovanex::State::FoldersChosen(ostrevane::FolderListPtr& folderList) {
    const std::string procedure = "FoldersChosen";
    Trapped({common::Source(procedure)}, [&](long& step) {
        step = 14;
        if (!folderList) {
            // A show that failed: there is no decision.
            pendingItem.reset();
            return;
        }
        if (folderList->empty()) {
            LogToEngine(procedure, CountText(*folderList) + " (0 = cancel selected)");
            return;
        }
        auto record = folderList->front();
        LogToEngine(procedure, ChosenText(*folderList));
        step = 15;
        LogToEngine(procedure, "Outlook Folder: " + record->FolderName);
        step = 16;
        if (pendingItem) {
            step = 17;
            // A MoveWanted other than 0 files the item by its save-sent folder; 0 instead appends
            // the folder's ids to the billing information through AppendCopySuffix.
            int moveWanted =
                vb::ToInteger(GetSetting(keys::MoveWanted, int{keys::MoveWantedDefault}));
            auto item = pendingItem;
            // What is set on the item goes with its send, as one change: a
            // failure or an end before the send leaves the mail as it was.
            outlook::AsOneChange(*Application(), [&] {
                if (moveWanted != 0) {
                    step = 19;
                    // A folder the ids no longer find leaves the save-sent folder unset, and the
                    // item is sent all the same.
                    if (auto folder = Engine().GetFolderFromIds(record->EntryID, record->StoreID)) {
                        item->SetSaveSentMessageFolder(folder);
                    }
                } else {
                    step = 18;
                    item->SetBillingInformation(AppendCopySuffix(item->BillingInformation(),
                                                                 record->EntryID, record->StoreID));
                }
                LogToEngine(procedure, "Sending email...");
                step = 20;
                LogToEngine(
                    procedure,
                    "Using Word: " + vb::BooleanText(UsingWordAsEditor(Application()->Version())));
                step = 21;
                item->Send();
            });
        }
        step = 22;
        // After a send the pending item is dropped, so a later answer finds none.
        pendingItem.reset();
    });
}

bool CPlovanex::State::SendAndFileModal(outlook::ItemPtr& item, ChooserVariant variant,
                                        const std::string& procedure) {
    // WholeTree asks through chooser2 and every other variant through chooser3; the chooser made
    // there is kept for later questions.
    auto& kept = variant == ChooserVariant::WholeTree ? chooser2 : chooser3;
    // The question holds its chooser: a shutdown while the user decides
    // lets the class's reference go.
    std::shared_ptr<IChooseOutlookFolders> chooser;
    return Trapped(
        {common::Source(procedure)},
        [&](long& step) {
            int overrideSend = vb::ToInteger(
                GetSetting(keys::OverrideSendButton, int{keys::OverrideSendButtonDefault}));
            LogToEngine(procedure, "OverrideSendButton: " + vb::NumberText(overrideSend));
            // With OverrideSendButton at 0 no question is asked: the item goes straight to
            // ProcessSentItem, and its answer is returned.
            if (overrideSend == 0) {
                return ProcessSentItem(item);
            }
            step = 3;
            auto list = std::make_shared<ostrevane::FolderList>();
            auto application = Application();
            if (!kept) {
                kept = CreateChooser(variant);
            }
            chooser = kept;
            Prepare(*chooser, application, list, Need(item));
            step = 10;
            bool ok = chooser->ShowIt();
            step = 12;
            if (ok) {
                auto chosen = chooser->folderList();
                step = 14;
                // A null or empty pick is a cancel: it is logged with a count of 0, and nothing is
                // sent.
                if (!chosen || chosen->empty()) {
                    LogToEngine(procedure, "IOFoldersCollection.Count: " +
                                               std::to_string(chosen ? chosen->size() : 0));
                } else {
                    auto record = chosen->front();
                    LogToEngine(procedure, ChosenText(*chosen));
                    step = 15;
                    auto folder = Engine().GetFolderFromIds(record->EntryID, record->StoreID);
                    LogToEngine(procedure, "Outlook Folder: " + Need(folder).Name());
                    // The folder goes with the send, as one change.
                    outlook::AsOneChange(*Application(), [&] {
                        step = 16;
                        item->SetSaveSentMessageFolder(folder);
                        step = 18;
                        item->Send();
                    });
                    step = 20;
                }
            } else {
                LogToEngine(procedure, "Complete: " + vb::BooleanText(false));
            }
            step = 30;
            // The dialog is hidden after every finished question, and this path returns false
            // whether the item was sent or not.
            chooser->HideIt();
            return false;
        },
        [&] {
            // A pick that cannot be filed (a folder gone meanwhile) must not
            // leave the dialog on screen.
            if (chooser) {
                chooser->HideIt();
            }
        });
}

bool CPlovanex::State::UsingWordAsEditor(const std::string& version) {
    int step = 0;
    bool result = false;
    ostrevane::RegistryHelper registry;
    try {
        step = 2;
        result = false;
        step = 4;
        std::int32_t status = 0;
        // Any version not starting with '9' reads its own key from its first two characters:
        // "16.0.5" opens Software\Microsoft\Office\16.0\Outlook\Options\Mail. The answer starts as
        // true, so without the value it reads as Word.
        if (version.empty() || version[0] != '9') {
            status = registry.OpenKey(ostrevane::HKEY_CURRENT_USER,
                                      "Software\\Microsoft\\Office\\" + version.substr(0, 2) +
                                          ".0\\Outlook\\Options\\Mail",
                                      63);
            result = true;
        } else {
            // A version starting with '9' reads the 9.0 key, and its answer starts from false.
            status =
                registry.OpenKey(ostrevane::HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Office\\9.0\\Outlook\\Options\\Mail", 63);
        }
        step = 12;
        if (status == ostrevane::ERROR_SUCCESS) {
            step = 14;
            // -2 stands for an absent value, which keeps the starting answer.
            auto value = registry.ReadDWORD("EditorPreference", -2);
            step = 16;
            if (value != -2) {
                step = 18;
                // An odd value means Word: 1 or 3 gives true, and 2 gives false.
                result = (value % 2) != 0;
            }
        }
        step = 20;
        registry.CloseKey();
    } catch (const std::exception& e) {
        // A failure reports the last step reached, and the method returns whatever result held at
        // that point.
        ReportError("Error occurred.  Failed to fetch mail format.  LastLineNumber: " +
                        std::to_string(step) + "; Reason: " + e.what(),
                    0, "UsingWordAsEditor");
    }
    return result;
}

}  // namespace plovanex
