/*
 * Builds the controls and handlers shared by the modal chooser variants and runs their wait.
 * ShowIt calls the variant's Run, which uses ShowAndWait to show the form and spin a nested
 * QEventLoop until a button handler calls EndWait. The buttons and the double clicks go through
 * WhileWaiting, so they run only while InDialog is set, and Guarded reports their errors.
 * InDialog, wait_, unloading_ and unloadAfterShow_ together decide whether a hide, close or unload
 * ends the wait, hides the form or deletes it.
 */
#include "chooser/modal_chooser.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/globals.h"
#include "core/rdo_lookup.h"
#include "platform/widgets/controls.h"

namespace plovanex::chooser {

namespace keys = common::keys;
namespace widgets = platform::widgets;
using widgets::MakeControl;

ModalChooserForm::ModalChooserForm(const char* formName) : ChooserForm(formName) {
    Frame1 = new MruFrame(this, "Frame1", "txtMRUFolder", "chkShowRights");
    Picture1 = MakeControl<QWidget>(this, "Picture1");
    cmdOk = MakeControl<QPushButton>(this, "cmdOk", "&OK");
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", "&Cancel");
    cmdNewFolder = MakeControl<QPushButton>(this, "cmdNewFolder", "&New Folder...");
    cmdDeleteTheEmail = MakeControl<QPushButton>(this, "cmdDeleteTheEmail", "&Delete The Email");
    cmdOk->setDefault(true);

    // Picture1 holds the tree in a column with no margins, which a variant can add to through
    // treeColumn.
    treeColumn = new QVBoxLayout(Picture1);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->addWidget(TreeView1, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(Frame1, 1);
    body->addWidget(Picture1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* button : {cmdOk, cmdCancel, cmdNewFolder, cmdDeleteTheEmail}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MailHeader());
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(860, 600);

    // The single click is only Guarded, not WhileWaiting, so ClickedNode is recorded even when no
    // dialog waits.
    TreeView1->events.Click = [this] { Guarded("TreeView1_Click", [this] { TreeView1_Click(); }); };
    TreeView1->events.DblClick = [this] {
        WhileWaiting("TreeView1_DblClick", [this] { TreeView1_DblClick(); });
    };
    // Each recently used box reports under its own name, e.g. box 3 as "txtMRUFolder3_DblClick".
    Frame1->DblClick = [this](int n) {
        const std::string name = "txtMRUFolder" + std::to_string(n) + "_DblClick";
        WhileWaiting(name.c_str(), [this, n] { txtMRUFolder_DblClick(n); });
    };
    // Wraps a button's handler so that a click after the wait has ended changes nothing.
    auto onClick = [this](QPushButton* button, const char* name,
                          void (ModalChooserForm::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, name, handler] {
            WhileWaiting(name, [this, handler] { (this->*handler)(); });
        });
    };
    onClick(cmdOk, "cmdOk_Click", &ModalChooserForm::cmdOk_Click);
    onClick(cmdCancel, "cmdCancel_Click", &ModalChooserForm::cmdCancel_Click);
    onClick(cmdDeleteTheEmail, "cmdDeleteTheEmail_Click",
            &ModalChooserForm::cmdDeleteTheEmail_Click);
    // New Folder is only Guarded, so it works whether or not the form waits.
    connect(cmdNewFolder, &QPushButton::clicked, this,
            [this] { Guarded("cmdNewFolder_Click", [this] { cmdNewFolder_Click(); }); });
}

void ModalChooserForm::HideIt() {
    // A waiting form stays on screen; the button handlers hide it only after EndWait has cleared
    // InDialog.
    if (!InDialog) {
        hide();
    }
}

void ModalChooserForm::Terminate() {
    olNameSpace.reset();
    ClickedNode.reset();
    folderList_.reset();
}

bool ModalChooserForm::ShowIt() {
    // A second ShowIt here would nest a second wait inside the first; it is refused.
    if (InDialog) {
        return false;
    }
    const bool result = Run();
    // Set by an Unload that came during the wait; the form is deleted only now, after Run has
    // returned, so the nested loop never runs in a deleted object.
    if (unloadAfterShow_) {
        unloading_ = true;
        hide();
        deleteLater();
    }
    return result;
}

void ModalChooserForm::Unload() {
    if (InDialog) {
        // The owner goes away (the host shuts down): the question ends
        // unanswered, and the form goes once its ShowIt has returned.
        unloadAfterShow_ = true;
        // Cancel ends the wait with Cancelled set, and ShowIt then deletes the form.
        cmdCancel_Click();
        return;
    }
    // unloading_ lets closeEvent pass the close on to QWidget instead of turning it into Cancel.
    unloading_ = true;
    hide();
    deleteLater();
}

void ModalChooserForm::FillMruBoxes() {
    Frame1->Fill(MruPaths());
    Frame1->ApplyShowRights(
        vb::ToInteger(GetSetting(keys::ShowRightsWanted, int{keys::ShowRightsWantedDefault})));
}

int ModalChooserForm::NativePickerWanted() {
    try {
        return vb::ToInteger(GetHalvoxSetting(keys::UseNativeOutlookPickFolders,
                                              int{keys::UseNativeOutlookPickFoldersDefault}));
    } catch (const std::exception&) {
        // A setting that is no number, e.g. an empty one, counts as 0.
        return 0;
    }
}

bool ModalChooserForm::ShowAndWait() {
    ShowMailTexts();
    TreeView1->SetSorted(true);

    // Set before the form is shown, so that handlers fired while it is being shown already count
    // as waiting.
    InDialog = true;
    try {
        ShowInFront();
    } catch (const std::exception& e) {
        WriteLogLine(common::LogSource("Plovanex.ShowIt"),
                     std::string("Warning: Choose Outlook Folder dialog could not be displayed.  "
                                 "Reason: ") +
                         e.what());
        InDialog = false;
        ErrorOccurred_ = true;
        hide();
        return false;
    }
    // The wait ends as soon as a handler clears InDialog.
    QEventLoop loop;
    wait_ = &loop;
    // A handler run while showing may already have ended the wait; exec is skipped then, since
    // that earlier quit would not stop a loop started after it.
    if (InDialog) {
        loop.exec();
    }
    // Cleared so that a later EndWait does not quit a loop that has gone out of scope.
    wait_ = nullptr;
    if (InDialog) {
        // The program's own event loop ended (its shutdown): no answer.
        InDialog = false;
        Cancelled = true;
        hide();
    }
    return true;
}

void ModalChooserForm::EndWait() {
    InDialog = false;
    // Outside ShowAndWait wait_ is null, and EndWait only clears InDialog.
    if (wait_) {
        wait_->quit();
    }
}

void ModalChooserForm::WhileWaiting(const char* handlerName, const std::function<void()>& handler) {
    if (InDialog) {
        Guarded(handlerName, handler);
    }
}

void ModalChooserForm::cmdOk_Click() {
    Cancelled = false;
    EndWait();
    HideIt();
}

void ModalChooserForm::cmdCancel_Click() {
    Cancelled = true;
    EndWait();
    HideIt();
}

void ModalChooserForm::cmdDeleteTheEmail_Click() {
    DeleteTheEmail = true;
    Cancelled = false;
    EndWait();
    HideIt();
}

void ModalChooserForm::TreeView1_Click() {
    ClickedNode.reset();
    ClickedNode = TreeView1->SelectedItem();
}

void ModalChooserForm::TreeView1_DblClick() {
    TreeView1_Click();
    cmdOk_Click();
}

void ModalChooserForm::txtMRUFolder_DblClick(int n) {
    auto list = std::make_shared<ostrevane::FolderList>();
    list->push_back(MruRecord(n));
    folderList_ = list;
    Frame1->Box(n)->Highlight(true);
    MruChosen = true;
    // Unlike the tree's double click, this ends the wait without cmdOk_Click: Cancelled keeps its
    // value and the form is not hidden here; the focus moves to OK.
    EndWait();
    cmdOk->setFocus();
}

void ModalChooserForm::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        QWidget::closeEvent(event);
        return;
    }
    // Unless the form is being unloaded, the close is ignored so the form stays loaded for its
    // next use.
    event->ignore();
    if (InDialog) {
        Guarded("Form_QueryUnload", [this] { cmdCancel_Click(); });
    } else {
        hide();
    }
}

}  // namespace plovanex::chooser
