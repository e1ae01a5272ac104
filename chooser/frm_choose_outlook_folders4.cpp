// The search chooser: its form, its members and the dialog run.

#include "chooser/frm_choose_outlook_folders4.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "chooser/chooser_common.h"
#include "chooser/folder_images.h"
#include "chooser/tree_choice.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/globals.h"
#include "core/rdo_lookup.h"
#include "platform/mirelink/mirelink.h"
#include "platform/outlook/outlook.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/mouse_pointer.h"

namespace plovanex::chooser {

namespace keys = common::keys;
namespace widgets = platform::widgets;
using widgets::MakeControl;

namespace {

// The leading stretch pushes the buttons to the right edge of the row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (auto* button : buttons) {
        row->addWidget(button);
    }
    return row;
}

}  // namespace

// The Explore tab is added first (index 0) and Search second (index 1); FocusFolderBox,
// EnterButton and the stored LastFolderTabShown all rely on that order.
frmChooseOutlookFolders4::frmChooseOutlookFolders4() : ChooserForm("frmChooseOutlookFolders4") {
    vsIndexTab1 = MakeControl<QTabWidget>(this, "vsIndexTab1");

    auto* explore = new QWidget;
    explore->setObjectName("tabExplore");
    Frame1 = new MruFrame(explore, "Frame1", "txtMRUFolder", "chkShowRights");
    cmdOk = MakeControl<QPushButton>(explore, "cmdOk", "&OK");
    cmdCancel = MakeControl<QPushButton>(explore, "cmdCancel", "&Cancel");
    cmdNewFolder = MakeControl<QPushButton>(explore, "cmdNewFolder", "&New Folder...");
    cmdDeleteTheEmail = MakeControl<QPushButton>(explore, "cmdDeleteTheEmail", "&Delete The Email");

    auto* search = new QWidget;
    search->setObjectName("tabSearch");
    Frame2 = new MruFrame(search, "Frame2", "txtMRU2Folder", "chkShowRights2");
    lblSearchFor = MakeControl<QLabel>(search, "lblSearchFor", "Search For:");
    txtSearchFor = MakeControl<QLineEdit>(search, "txtSearchFor");
    lblIndexStatus = MakeControl<QLabel>(search, "lblIndexStatus", kIndexBeingBuilt);
    lblIndexStatus->setWordWrap(true);
    lblIndexStatus->hide();
    lstSearchResults = MakeControl<QListView>(search, "lstSearchResults");
    cmdSelectedFolderOK = MakeControl<QPushButton>(search, "cmdSelectedFolderOK", "&OK");
    cmdSelectedFolderCancel =
        MakeControl<QPushButton>(search, "cmdSelectedFolderCancel", "&Cancel");
    cmdNewFolder2 = MakeControl<QPushButton>(search, "cmdNewFolder2", "&New Folder...");
    cmdDeleteTheEmail2 =
        MakeControl<QPushButton>(search, "cmdDeleteTheEmail2", "&Delete The Email");
    // Each tab has its own default OK, so Enter on that tab reaches it without going through
    // keyPressEvent.
    cmdOk->setDefault(true);
    cmdSelectedFolderOK->setDefault(true);
    // The timer is started only when a show finds the index still pending, and HideIt stops it.
    indexWatch_ = new QTimer(this);
    indexWatch_->setInterval(500);

    lstSearchResults->setModel(&searchResults_);
    // One line height, and lines laid out in batches: a keystroke over
    // 100,000 lines shows the first of them at once.
    lstSearchResults->setUniformItemSizes(true);
    lstSearchResults->setLayoutMode(QListView::Batched);
    lstSearchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* exploreLayout = new QGridLayout(explore);
    exploreLayout->addWidget(Frame1, 0, 0);
    exploreLayout->addWidget(TreeView1, 0, 1);
    exploreLayout->addLayout(ButtonRow({cmdOk, cmdCancel, cmdNewFolder, cmdDeleteTheEmail}), 1, 0,
                             1, 2);
    exploreLayout->setColumnStretch(0, 1);
    exploreLayout->setColumnStretch(1, 1);

    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(lblSearchFor);
    searchLine->addWidget(txtSearchFor, 1);
    auto* searchColumn = new QVBoxLayout;
    searchColumn->addLayout(searchLine);
    searchColumn->addWidget(lblIndexStatus);
    searchColumn->addWidget(lstSearchResults, 1);
    auto* searchLayout = new QGridLayout(search);
    searchLayout->addWidget(Frame2, 0, 0);
    searchLayout->addLayout(searchColumn, 0, 1);
    searchLayout->addLayout(ButtonRow({cmdSelectedFolderOK, cmdSelectedFolderCancel, cmdNewFolder2,
                                       cmdDeleteTheEmail2}),
                            1, 0, 1, 2);
    searchLayout->setColumnStretch(0, 1);
    searchLayout->setColumnStretch(1, 1);

    vsIndexTab1->addTab(explore, "&Explore");
    vsIndexTab1->addTab(search, "&Search");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MailHeader());
    layout->addWidget(vsIndexTab1, 1);
    resize(860, 600);

    // The tree is given a factory rather than a session, so each use opens a fresh session from
    // the version text and namespace that are current at that moment.
    tree_ = std::make_unique<LazyFolderTree>(
        *TreeView1, [this] { return NewSession(olAppVersion, olNameSpace); },
        "ChooseOutlookFolders.GetFolderNames(RDO)", LazyFolderTree::StoreWithoutId::Skipped);

    TreeView1->events.Expand = [this](const Node& node) { tree_->Expand(node); };
    TreeView1->events.NodeCheck = [this](const Node& node) { NodeCheck(node, SingleFolderOnly_); };
    TreeView1->events.Click = [this] { Guarded("TreeView1_Click", [this] { TreeView1_Click(); }); };
    TreeView1->events.DblClick = [this] {
        Commit("TreeView1_DblClick", &frmChooseOutlookFolders4::TreeView1_DblClick);
    };
    // A double-click on a recently used folder acts only between a successful show and HideIt; the
    // last argument marks the Search tab's frame.
    Frame1->DblClick = [this](int n) {
        if (deciding_) {
            Guarded("txtMRUFolder_DblClick", [this, n] { MruDblClick(*Frame1, n, false); });
        }
    };
    Frame2->DblClick = [this](int n) {
        if (deciding_) {
            Guarded("txtMRU2Folder_DblClick", [this, n] { MruDblClick(*Frame2, n, true); });
        }
    };
    // Every decision button runs through Commit with its handler's name, which is why one helper
    // connects them all.
    auto onClick = [this](QPushButton* button, const char* name,
                          void (frmChooseOutlookFolders4::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, name, handler] { Commit(name, handler); });
    };
    onClick(cmdOk, "cmdOk_Click", &frmChooseOutlookFolders4::cmdOk_Click);
    onClick(cmdCancel, "cmdCancel_Click", &frmChooseOutlookFolders4::cmdCancel_Click);
    onClick(cmdDeleteTheEmail, "cmdDeleteTheEmail_Click",
            &frmChooseOutlookFolders4::cmdDeleteTheEmail_Click);
    // Both Delete buttons share one handler and differ only in the name given to Commit.
    onClick(cmdDeleteTheEmail2, "cmdDeleteTheEmail2_Click",
            &frmChooseOutlookFolders4::cmdDeleteTheEmail_Click);
    onClick(cmdSelectedFolderOK, "cmdSelectedFolderOK_Click",
            &frmChooseOutlookFolders4::cmdSelectedFolderOK_Click);
    onClick(cmdSelectedFolderCancel, "cmdSelectedFolderCancel_Click",
            &frmChooseOutlookFolders4::cmdSelectedFolderCancel_Click);
    // A double-click on a search result is handled the same way as that tab's OK.
    connect(lstSearchResults, &QListView::doubleClicked, this, [this] {
        Commit("lstSearchResults_DblClick", &frmChooseOutlookFolders4::cmdSelectedFolderOK_Click);
    });
    // New Folder is not a decision, so it runs through Guarded rather than Commit, and both tabs'
    // buttons share the handler.
    for (auto* button : {cmdNewFolder, cmdNewFolder2}) {
        connect(button, &QPushButton::clicked, this,
                [this] { Guarded("cmdNewFolder_Click", [this] { cmdNewFolder_Click(); }); });
    }
    connect(txtSearchFor, &QLineEdit::textChanged, this, [this] { txtSearchFor_Change(); });
    connect(indexWatch_, &QTimer::timeout, this, [this] { WatchIndex(); });
    connect(vsIndexTab1, &QTabWidget::currentChanged, this, [this] {
        // A change from the tab bar's own keys leaves the focus there.
        QWidget* focus = focusWidget();
        // The focus moves to the new tab's box only when no widget holds it or it already sits
        // inside that tab; a change made with the tab bar's own keys leaves it on the bar.
        if (!focus || vsIndexTab1->currentWidget()->isAncestorOf(focus)) {
            FocusFolderBox();
        }
    });
}

// Clearing deciding_ first means that closeEvent and the MRU double-clicks no longer count as
// decisions once the form is hidden.
void frmChooseOutlookFolders4::HideIt() {
    deciding_ = false;
    indexWatch_->stop();
    hide();
}

// Drops every object the form holds between shows (the index, the tree's start node, the
// namespace, the clicked node and the list) without deleting the form.
void frmChooseOutlookFolders4::Terminate() {
    SetIndexPending(false);
    FolderIndex.reset();
    tree_->StartNode.reset();
    olNameSpace.reset();
    ClickedNode.reset();
    folderList_.reset();
}

bool frmChooseOutlookFolders4::Showing() const {
    return deciding_ && isVisible();
}

// Everything up to the show runs inside Trapped, which records the step reached; the step is set
// to 2 here and to 22 before the mail texts. The mouse pointer goes back to the default in the
// cleanup whether the set-up ends early or not.
bool frmChooseOutlookFolders4::ShowIt() {
    bool result = true;
    bool show = false;
    mirelink::SessionPtr session;
    Trapped(
        {"frmChooseOutlookFolders4.ChooseOutlookFolders", 1, true},
        [&](long& step) {
            step = 2;
            // The form survives between shows, so every decision flag from the previous choice is
            // cleared first.
            Cancelled = DeleteTheEmail = MruChosen = SearchChosen = ErrorOccurred_ = false;
            result = true;
            session = NewSession(olAppVersion, olNameSpace);
            // When the setting holds any nonzero value, the mail client's own picker replaces the
            // dialog: the result is reported at once and the form is never shown.
            if (vb::ToInteger(GetHalvoxSetting(keys::UseNativeOutlookPickFolders,
                                               int{keys::UseNativeOutlookPickFoldersDefault})) !=
                0) {
                result = NativePickFolder(olNameSpace, folderList_);
                // FoldersChosen is raised even after a cancel, with result false.
                RaiseFoldersChosen();
                return;
            }
            PurgeMRUList(session);
            const auto paths = MruPaths();
            Frame1->Fill(paths);
            Frame2->Fill(paths);
            // Both tabs follow the stored choice, not the first alone.
            const int showRights = vb::ToInteger(
                GetSetting(keys::ShowRightsWanted, int{keys::ShowRightsWantedDefault}));
            Frame1->ApplyShowRights(showRights);
            Frame2->ApplyShowRights(showRights);
            // An index that a load could not open (none was written yet)
            // is tried again at every show.
            if (!FolderIndex || FolderIndex->State() != platform::ado::adStateOpen ||
                vb::ToInteger(GetSetting(keys::LoadRefreshWanted,
                                         int{keys::LoadRefreshWantedDefault})) != 0) {
                LoadFolderList();
                // The refresh flag is cleared after the load, so later shows reload only while the
                // index is not open.
                SaveSetting(keys::LoadRefreshWanted, "0");
            }

            // When the tree cannot be set up, the method returns early: show stays false and
            // nothing is displayed.
            if (!tree_->SetUpShow({ImageList1, ImagesLoaded, olAppVersion, olNameSpace,
                                   LastFolderPath, ClickedNode},
                                  *session, step)) {
                return;
            }

            step = 22;
            ShowMailTexts();
            TreeView1->SetSorted(true);
            // Reopens the tab that the stored setting names (0 for Explore, 1 for Search).
            vsIndexTab1->setCurrentIndex(vb::ToInteger(
                GetSetting(keys::LastFolderTabShown, int{keys::LastFolderTabShownDefault})));
            FocusFolderBox();
            show = true;
        },
        [] { widgets::SetMousePointer(widgets::vbDefault); });

    // The show itself runs outside Trapped, so a failure there is handled here: it is logged,
    // flagged, the list is cleared and the caller is told through FoldersChosen.
    if (show) {
        try {
            // deciding_ is set before the form appears, so that double-clicks and closing act as
            // decisions as soon as it is visible.
            deciding_ = true;
            if (indexPending_) {
                indexWatch_->start();
            }
            ShowInFront();
        } catch (const std::exception& e) {
            WriteLogLine(common::LogSource("Plovanex.ShowIt"),
                         std::string("Error occurred. Choose Outlook Folder dialog could not be "
                                     "displayed.  Reason: ") +
                             e.what());
            ErrorOccurred_ = true;
            result = false;
            folderList_.reset();
            RaiseFoldersChosen();
        }
    }
    // The call's session is released here; the tree opens its own through its factory.
    session.reset();
    return result;
}

void frmChooseOutlookFolders4::FocusFolderBox() {
    if (vsIndexTab1->currentIndex() == 1) {
        txtSearchFor->setFocus();
    } else {
        TreeView1->setFocus();
    }
}

// On Explore, Enter always means OK; on Search it presses OK only while a result line is selected.
QPushButton* frmChooseOutlookFolders4::EnterButton() {
    if (vsIndexTab1->currentIndex() == 0) {
        return cmdOk;
    }
    return SelectedSearchLine().empty() ? nullptr : cmdSelectedFolderOK;
}

// While a choice is open, closing the window counts as Cancel: the close is ignored and the cancel
// handler decides what happens next.
void frmChooseOutlookFolders4::closeEvent(QCloseEvent* event) {
    if (deciding_) {
        event->ignore();
        Commit("Form_QueryUnload", &frmChooseOutlookFolders4::cmdCancel_Click);
        return;
    }
    QWidget::closeEvent(event);
}

// ---- the interface

ChooseOutlookFolders4::ChooseOutlookFolders4() : form_(new frmChooseOutlookFolders4) {}

// The form is released, not deleted outright, through the same path as Unload.
ChooseOutlookFolders4::~ChooseOutlookFolders4() {
    Release();
}

// After Release the form is built again on first use, and the stored handler is attached so that
// the new form reports to the same caller.
frmChooseOutlookFolders4& ChooseOutlookFolders4::Form() {
    if (!form_) {
        form_ = new frmChooseOutlookFolders4;
        form_->SetFoldersChosenHandler(handler_);
    }
    return *form_;
}

// The handler is detached before the form is hidden, so the released form no longer holds the
// caller's handler.
void ChooseOutlookFolders4::Release() {
    if (form_) {
        form_->SetFoldersChosenHandler(nullptr);
        form_->hide();
        // Maybe inside the form's own FoldersChosen: the event loop deletes it.
        form_->deleteLater();
        // A null form_ makes the next Form() build a fresh form.
        form_ = nullptr;
    }
}

void ChooseOutlookFolders4::SetApplication(outlook::ApplicationPtr application) {
    Form().SetApplication(application);
}

// The getters give false, null or "" while no form exists, and never build one.
bool ChooseOutlookFolders4::ErrorOccurred() const {
    return form_ && form_->ErrorOccurred();
}

ostrevane::FolderListPtr ChooseOutlookFolders4::folderList() const {
    return form_ ? form_->folderList() : nullptr;
}

// The setters go through Form(), so setting a value builds the form when none exists.
void ChooseOutlookFolders4::SetFolderList(ostrevane::FolderListPtr list) {
    Form().SetFolderList(std::move(list));
}

std::string ChooseOutlookFolders4::emailTo() const {
    return form_ ? form_->emailTo() : "";
}

void ChooseOutlookFolders4::SetEmailTo(const std::string& value) {
    Form().SetEmailTo(value);
}

std::string ChooseOutlookFolders4::emailSubject() const {
    return form_ ? form_->emailSubject() : "";
}

void ChooseOutlookFolders4::SetEmailSubject(const std::string& value) {
    Form().SetEmailSubject(value);
}

bool ChooseOutlookFolders4::SingleFolderOnly() const {
    return form_ && form_->SingleFolderOnly();
}

void ChooseOutlookFolders4::SetSingleFolderOnly(bool value) {
    Form().SetSingleFolderOnly(value);
}

// No form is built just to hide it or end it.
void ChooseOutlookFolders4::HideIt() {
    if (form_) {
        form_->HideIt();
    }
}

void ChooseOutlookFolders4::Terminate() {
    if (form_) {
        form_->Terminate();
    }
}

// ShowIt builds the form when needed, so a call made after Unload gets a fresh dialog.
bool ChooseOutlookFolders4::ShowIt() {
    return Form().ShowIt();
}

void ChooseOutlookFolders4::Unload() {
    Release();
}

bool ChooseOutlookFolders4::ReloadFolderList() {
    return Form().ReloadFolderList();
}

// The handler is kept here as well, so forms built later get it too.
void ChooseOutlookFolders4::SetFoldersChosenHandler(FoldersChosenHandler handler) {
    handler_ = std::move(handler);
    if (form_) {
        form_->SetFoldersChosenHandler(handler_);
    }
}

// This is false while no form exists, or while the form is hidden or not deciding.
bool ChooseOutlookFolders4::Showing() const {
    return form_ && form_->Showing();
}

}  // namespace plovanex::chooser
