// The search chooser: committing a choice, and New Folder.

#include <QTabWidget>

#include "chooser/chooser_common.h"
#include "chooser/frm_choose_outlook_folders4.h"
#include "common/error_text.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "core/rdo_lookup.h"
#include "platform/mirelink/mirelink.h"
#include "platform/widgets/message_box.h"

namespace plovanex::chooser {

namespace keys = common::keys;
namespace widgets = platform::widgets;

namespace {

// A path as the recently used list stores it: two backslashes in front.
std::string StoredPath(std::string path) {
    // Only the start is checked: "Mailbox\Inbox" becomes "\\Mailbox\Inbox", and "\\Mailbox\Inbox"
    // stays as it is.
    if (path.rfind("\\\\", 0) != 0) {
        path = "\\\\" + path;
    }
    return path;
}

}  // namespace

void frmChooseOutlookFolders4::Commit(const char* handlerName,
                                      void (frmChooseOutlookFolders4::*handler)()) {
    // A click, close or double click that comes after the decision finds deciding_ false and does
    // nothing, so FoldersChosen is raised at most once for each ShowIt.
    if (!deciding_) {
        return;
    }
    Guarded(handlerName, [this, handler] { (this->*handler)(); });
}

void frmChooseOutlookFolders4::RaiseFoldersChosen() {
    // Cleared before the handler runs, so that a commit reached from inside the owner's handler is
    // refused by Commit.
    deciding_ = false;
    // A copy: the owner may drop this form's handler inside its own call.
    auto handler = foldersChosen_;
    // The handler gets this local pointer, so a handler that resets or replaces its argument
    // leaves folderList_ as it was.
    auto list = folderList_;
    if (handler) {
        handler(list);
    }
}

void frmChooseOutlookFolders4::cmdOk_Click() {
    Cancelled = false;
    // The tab shown is saved on OK only, not on Cancel or Delete.
    SaveSetting(keys::LastFolderTabShown, std::to_string(vsIndexTab1->currentIndex()));
    // Sets folderList_ before it is raised; HideIt comes last, after the owner has the answer.
    PrepareFolderList();
    RaiseFoldersChosen();
    HideIt();
}

void frmChooseOutlookFolders4::cmdCancel_Click() {
    // PrepareFolderList gives an empty list here unless DeleteTheEmail, MruChosen or SearchChosen
    // is still set, since it checks those first.
    Cancelled = true;
    PrepareFolderList();
    RaiseFoldersChosen();
    HideIt();
}

void frmChooseOutlookFolders4::cmdDeleteTheEmail_Click() {
    // DeleteTheEmail comes first in PrepareFolderList: the list becomes the deleted items list,
    // whatever else was picked.
    DeleteTheEmail = true;
    Cancelled = false;
    PrepareFolderList();
    RaiseFoldersChosen();
    HideIt();
}

void frmChooseOutlookFolders4::cmdSelectedFolderCancel_Click() {
    // Cleared so that an earlier search pick's list is not kept; Cancel then sends an empty list
    // unless MruChosen is still set.
    SearchChosen = false;
    cmdCancel_Click();
}

void frmChooseOutlookFolders4::cmdNewFolder_Click() {
    // The new folder goes under ClickedNode, as the last tree click left it.
    NewFolderCommand command{*TreeView1, NewFolderForm(), olAppVersion, olNameSpace, ClickedNode};
    // On the "&Search" tab the node is added but not selected.
    command.selectNewNode = vsIndexTab1->currentIndex() == 0;
    // Levels are read through tree_, so the parent is loaded the way the lazy tree loads all its
    // levels.
    command.readLevel = [this](const Node& parent) { tree_->ReadLevel(parent); };
    command.Run();
}

void frmChooseOutlookFolders4::TreeView1_Click() {
    ClickedNode.reset();
    ClickedNode = TreeView1->SelectedItem();
}

void frmChooseOutlookFolders4::TreeView1_DblClick() {
    // The click is replayed first so ClickedNode is the double clicked node before OK reads the
    // tree's selection.
    TreeView1_Click();
    cmdOk_Click();
}

void frmChooseOutlookFolders4::MruDblClick(MruFrame& frame, int n, bool searchTab) {
    // Box n's record replaces the list; MruChosen then makes PrepareFolderList keep it instead of
    // reading the tree.
    auto list = std::make_shared<ostrevane::FolderList>();
    list->push_back(MruRecord(n));
    folderList_ = list;
    frame.Box(n)->Highlight(true);
    MruChosen = true;
    // On the "&Search" tab the pick goes through cmdSelectedFolderOK_Click, which checks the
    // folder by its ids before committing.
    if (searchTab) {
        cmdSelectedFolderOK_Click();
    } else {
        cmdOk_Click();
    }
}

bool frmChooseOutlookFolders4::PrepareFolderList() {
    // The returns in the body leave only the lambda; PrepareFolderList returns Trapped's result.
    return Trapped({"Plovanex.PrepareFolderList", 1, false}, [&](long&) {
        auto session = NewSession(olAppVersion, olNameSpace);
        if (DeleteTheEmail) {
            folderList_ = DeletedItemsList(session);
            return;
        }
        // A list already set by a recently used or search pick is kept as it is.
        if (MruChosen || SearchChosen) {
            return;
        }
        if (Cancelled) {
            folderList_ = std::make_shared<ostrevane::FolderList>();
            return;
        }
        auto list = std::make_shared<ostrevane::FolderList>();
        folderList_ = list;
        const std::string chosenPath =
            StoredPath(tree_->HarvestSelected(*list, SingleFolderOnly_, *session));
        // Nothing selected: the owner gets the empty list, and the recently
        // used list stays as it was.
        if (!list->empty()) {
            AddToMRUList(chosenPath, list->front()->EntryID, list->front()->StoreID,
                         LastFolderPath);
        }
    });
}

void frmChooseOutlookFolders4::cmdSelectedFolderOK_Click() {
    Trapped({common::kSelectedFolderOkTrapSource, 1, false}, [&](long&) {
        // A recently used pick is looked up in its store by its ids before it is committed.
        if (!DeleteTheEmail && MruChosen) {
            auto& record = *Need(folderList_).at(0);
            auto session = NewSession(olAppVersion, olNameSpace);
            if (!GetRDOObjectFromIds(session, record.EntryID, record.StoreID)) {
                // The pick did not happen: a later Cancel, tree or search
                // pick must not commit this entry.
                MruChosen = false;
                widgets::MsgBox(
                    "Folder permission not granted or folder not found.  Please select another "
                    "folder or choose Cancel and manually file this email.",
                    widgets::vbOKOnly, kMessageTitle, this);
                ReportError("Error occurred.  Could not retrieve folder from MRU List: '" +
                                record.FolderName + "'",
                            1, common::kSelectedFolderOkLookupSource);
                return;
            }
        } else if (!DeleteTheEmail && !Cancelled) {
            const std::string path = SelectedSearchLine();
            if (!path.empty()) {
                auto session = NewSession(olAppVersion, olNameSpace);
                mirelink::FolderPtr folder;
                // A lookup that throws is treated as one that finds nothing.
                try {
                    folder = session->GetFolderFromPath(path);
                } catch (const std::exception&) {
                    folder.reset();
                }
                if (!folder) {
                    widgets::MsgBox(
                        "Folder not found or permission not granted.  Please select another "
                        "folder or choose Cancel and manually file this email.",
                        widgets::vbOKOnly, kMessageTitle, this);
                    ReportError(
                        "Error occurred.  Could not retrieve folder from path '" + path + "'", 1,
                        common::kSelectedFolderOkLookupSource);
                    return;
                }
                auto list = std::make_shared<ostrevane::FolderList>();
                list->push_back(NewRecord(folder->Name(), folder->EntryID(), folder->StoreID()));
                folderList_ = list;
                std::string chosenPath = folder->FolderPath();
                WriteLogLine(common::LogSource("cmdSelectedFolder_Click"),
                             "myRDOFolder.FolderPath: " + chosenPath);
                chosenPath = StoredPath(chosenPath);
                MruChosen = false;
                SearchChosen = true;
                // The folder and session are released before AddToMRUList, which gets only the ids
                // copied into the list.
                folder.reset();
                session.reset();
                AddToMRUList(chosenPath, list->front()->EntryID, list->front()->StoreID,
                             LastFolderPath);
            }
        }
        // Any lookup that did not fail ends in OK; with MruChosen or SearchChosen set,
        // PrepareFolderList keeps the list set here, and otherwise it reads the tree.
        cmdOk_Click();
    });
}

}  // namespace plovanex::chooser
