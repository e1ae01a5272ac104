// The search chooser: the search over the folder index.

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <exception>
#include <filesystem>

#include "chooser/frm_choose_outlook_folders4.h"
#include "common/index_row.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/globals.h"
#include "core/index_builder.h"
#include "core/rdo_lookup.h"

namespace plovanex::chooser {

namespace keys = common::keys;
namespace ado = platform::ado;

namespace {

bool FileMissing(const std::string& path) {
    std::error_code ec;
    return !std::filesystem::exists(path, ec) && !ec;
}

}  // namespace

bool frmChooseOutlookFolders4::LoadFolderList() {
    return Trapped({"Plovanex.LoadFolderList", 1, true}, [&](long& step) {
        step = 1;
        SetIndexPending(false);
        // A recordset that a failed load left unopened is not closed: that
        // would fail, and so would every load after it.
        if (FolderIndex && FolderIndex->State() == ado::adStateOpen) {
            FolderIndex->Close();
        }
        step = 2;
        FolderIndex = std::make_shared<ado::Recordset>();
        step = 3;
        const std::string file = Helper().GetDataFolder(0) + "/MyFolderList.xml";
        step = 4;
        try {
            FolderIndex->Open(file, "Provider=MSPersist;", ado::adOpenStatic, ado::adLockReadOnly,
                              ado::adCmdUnspecified);
        } catch (const std::exception&) {
            // The first index, still being built: nothing to report.
            if (FileMissing(file) && IndexBuilderRuns()) {
                searchResults_.Clear();
                SetIndexPending(true);
                return false;
            }
            throw;
        }
        step = 5;
        FolderIndex->MoveLast();
        FolderIndex->MoveFirst();
        // The list follows the search text that the box kept.
        const std::string searchFor = txtSearchFor->text().toStdString();
        if (!searchFor.empty()) {
            FolderIndex->Filter(common::IndexSearchFilter(searchFor));
        }
        step = 6;
        searchResults_.Clear();
        step = 7;
        searchResults_.Fill(*FolderIndex);
        step = 8;
        return true;
    });
}

bool frmChooseOutlookFolders4::ReloadFolderList() {
    const bool loaded = LoadFolderList();
    SaveSetting(keys::LoadRefreshWanted, "0");
    return loaded;
}

void frmChooseOutlookFolders4::SetIndexPending(bool pending) {
    indexPending_ = pending;
    lblIndexStatus->setVisible(pending);
    if (!pending) {
        indexWatch_->stop();
    } else if (deciding_) {
        indexWatch_->start();
    }
}

void frmChooseOutlookFolders4::WatchIndex() {
    if (!indexPending_ || !deciding_) {
        indexWatch_->stop();
        return;
    }
    if (IndexBuilderRuns()) {
        int refresh = 1;
        try {
            refresh = vb::ToInteger(
                GetSetting(keys::LoadRefreshWanted, int{keys::LoadRefreshWantedDefault}));
        } catch (const std::exception&) {
            // No number: the reload writes "0" over it.
        }
        if (refresh == 0) {
            return;
        }
    }
    ReloadFolderList();
}

std::string frmChooseOutlookFolders4::SelectedSearchLine() const {
    const QModelIndex current = lstSearchResults->currentIndex();
    if (!current.isValid() || !lstSearchResults->selectionModel()->isSelected(current)) {
        return {};
    }
    return searchResults_.Line(current.row());
}

void frmChooseOutlookFolders4::txtSearchFor_Change() {
    // Without an open index the load has said why (or the search tab says
    // that it is being built): a keystroke adds nothing to that.
    if (!FolderIndex || FolderIndex->State() != ado::adStateOpen) {
        return;
    }
    Trapped({"Plovanex.txtSearchFor_Change", 1, false}, [&](long&) {
        FolderIndex->Filter(common::IndexSearchFilter(txtSearchFor->text().toStdString()));
        searchResults_.Clear();
        searchResults_.Fill(*FolderIndex);
    });
}

}  // namespace plovanex::chooser
