/*
 * Builds the main mail window: a folder tree beside the item list of the selected folder. Choosing
 * a folder in the tree loads its items, makes it the explorer's current folder and sets the window
 * title. Mail windows are created without a parent and tracked in inspectors_ through QPointer, so
 * a closed, deleted window shows up as null and is purged when the next one is added. The options
 * dialog is made on first use and reused while it exists. Closing the window asks each mail window
 * and the dialog in turn, and only when all of them close are the add-ins told that the explorer
 * has closed.
 */
#include "host/explorer_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>

#include "host/folder_tree_model.h"
#include "host/inspector_window.h"
#include "host/item_list_model.h"
#include "host/options_dialog.h"
#include "host/window_sink.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/owner_window.h"

namespace host {

namespace {

using platform::widgets::MakeControl;

// A note stays in the status bar for 15 seconds.
constexpr int kReportShownMs = 15000;
// How far an item window opens off one it would cover.
constexpr int kCascade = 28;

// The item's EntryID; empty once it is gone.
std::string EntryIdOf(outlook::Item& item) {
    // Any exception counts as a missing item. Because OpenItem returns early on an empty EntryID,
    // an empty result never matches.
    try {
        return item.EntryID();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// The order matters: models come first, then views and connections, then menus, and the add-ins
// are told about the explorer before its initial folder is shown.
ExplorerWindow::ExplorerWindow(ModuleHost& modules, outlook::ExplorerPtr explorer, QWidget* parent)
    : QMainWindow(parent), modules_(modules), explorer_(std::move(explorer)) {
    setObjectName("explorer");
    auto application = modules_.Engine()->GetOutlookApplication();
    auto ns = application->GetNamespace("MAPI");
    folders_ = new FolderTreeModel(ns, this);
    items_ = new ItemListModel(ns->MAPIOBJECT(), this);

    auto* split = new QSplitter(this);
    tree_ = MakeControl<QTreeView>(split, "treeFolders");
    tree_->setHeaderHidden(true);
    // Connected before the view's selection model is, which would move the
    // selection to a sibling, or drop it without a word when a folder above
    // the selected one goes.
    QObject::connect(
        folders_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex& parent, int first, int last) { LeaveRows(parent, first, last); });
    // Refreshes the title when the current folder's row falls in the changed range. For rows 2 to
    // 4 under the same parent, a current row of 3 is retitled.
    QObject::connect(folders_, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         QModelIndex current = tree_->currentIndex();
                         if (current.isValid() && current.parent() == topLeft.parent() &&
                             current.row() >= topLeft.row() && current.row() <= bottomRight.row()) {
                             ShowTitle(current);
                         }
                     });
    tree_->setModel(folders_);
    list_ = MakeControl<QTableView>(split, "lstItems");
    list_->setModel(items_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(ItemListModel::kSubject, 260);
    list_->setColumnWidth(ItemListModel::kTo, 200);
    split->addWidget(tree_);
    split->addWidget(list_);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 600});
    setCentralWidget(split);

    auto* file = menuBar()->addMenu("&File");
    file->setObjectName("menuFile");
    auto* newMail = file->addAction("&New Mail");
    newMail->setObjectName("actNewMail");
    newMail->setShortcut(QKeySequence::New);
    auto* open = file->addAction("&Open");
    open->setObjectName("actOpen");
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    auto* exit = file->addAction("E&xit");
    exit->setObjectName("actExit");
    auto* tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("menuTools");
    auto* options = tools->addAction("&Options...");
    options->setObjectName("actOptions");
    statusBar()->setObjectName("statusBar");
    // An empty message means the note timed out or was cleared, so the tooltip that ShowReport set
    // goes with it.
    QObject::connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& shown) {
        if (shown.isEmpty()) {
            statusBar()->setToolTip({});
        }
    });

    QObject::connect(newMail, &QAction::triggered, this, [this] {
        if (auto* window = NewMail()) {
            ShowInspector(window);
        }
    });
    const auto openCurrent = [this] {
        // Opens nothing when no row is current.
        if (const QModelIndex current = list_->currentIndex(); current.isValid()) {
            OpenItem(current.row());
        }
    };
    // A double-click or Enter.
    QObject::connect(list_, &QAbstractItemView::activated, this, openCurrent);
    QObject::connect(open, &QAction::triggered, this, openCurrent);
    QObject::connect(exit, &QAction::triggered, this, &QWidget::close);
    QObject::connect(options, &QAction::triggered, this, [this] { ShowOptions(); });
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current) { Select(current); });
    resize(900, 560);

    modules_.ExplorerOpen(explorer_);
    try {
        // A failure to show the initial folder is reported with code 1 and does not stop
        // construction.
        if (auto folder = explorer_->CurrentFolder()) {
            ShowFolder(folder->FolderPath());
        }
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.Explorer"});
    }
}

ExplorerWindow::~ExplorerWindow() = default;

InspectorWindow* ExplorerWindow::NewMail() {
    try {
        auto application = modules_.Engine()->GetOutlookApplication();
        // On failure this returns nullptr after reporting, and the caller shows nothing.
        return AddInspector(application->CreateItem(outlook::olMailItem), MailOrigin::NewMail);
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.Explorer"});
        return nullptr;
    }
}

InspectorWindow* ExplorerWindow::OpenItem(int row) {
    try {
        const std::string entryId = items_->EntryId(row);
        auto folder = explorer_->CurrentFolder();
        // An empty EntryID for the row, or no current folder, opens nothing.
        if (entryId.empty() || !folder) {
            return nullptr;
        }
        // A visible window already showing the same item is raised instead of opening a second
        // one; hidden windows are not matched.
        for (const auto& open : inspectors_) {
            if (open && open->isVisible() && EntryIdOf(*open->Item()) == entryId) {
                open->raise();
                open->activateWindow();
                return open;
            }
        }
        // The item is looked up in the store of the explorer's current folder.
        auto* window = AddInspector(
            modules_.Engine()->GetOutlookApplication()->GetNamespace("MAPI")->GetItemFromID(
                entryId, folder->StoreID()),
            MailOrigin::Stored);
        ShowInspector(window);
        return window;
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.Explorer"});
        return nullptr;
    }
}

InspectorWindow* ExplorerWindow::AddInspector(const outlook::ItemPtr& item, MailOrigin origin) {
    // The window has no parent, so it is a top-level window. With WA_DeleteOnClose it is deleted
    // on close, and its QPointer then becomes null.
    auto* window = new InspectorWindow(modules_, item, nullptr, origin);
    window->setAttribute(Qt::WA_DeleteOnClose);
    std::erase_if(inspectors_, [](const QPointer<InspectorWindow>& open) { return !open; });
    inspectors_.emplace_back(window);
    return window;
}

void ExplorerWindow::ShowInspector(InspectorWindow* window) {
    // The window starts centred over the explorer and is then moved diagonally while it would
    // cover another window.
    platform::widgets::CentreOver(window, this);
    const auto covered = [this, window] {
        return std::any_of(inspectors_.begin(), inspectors_.end(), [window](const auto& open) {
            const QPoint apart = open ? open->pos() - window->pos() : QPoint();
            return open && open != window && open->isVisible() && std::abs(apart.x()) < kCascade &&
                   std::abs(apart.y()) < kCascade;
        });
    };
    // At most one move per tracked window, so the loop ends even if every spot is taken. A window
    // at (100,100) beside one at (110,90) is 10 apart on each axis, under 28, so it moves to
    // (128,128); the gap then becomes (-18,-38), which no longer counts as covering.
    for (size_t moves = 0; moves < inspectors_.size() && covered(); ++moves) {
        window->move(window->pos() + QPoint(kCascade, kCascade));
        platform::widgets::KeepOnScreen(window);
    }
    window->show();
}

OptionsDialog* ExplorerWindow::ShowOptions() {
    if (!options_) {
        auto* dialog = new OptionsDialog(modules_.Engine()->GetOutlookApplication(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // With no pages added, the dialog is deleted, options_ stays empty and nullptr is
        // returned.
        if (dialog->AddRegisteredPages(pageLoader_) == 0) {
            delete dialog;
            platform::widgets::MsgBox(
                "No property page is registered; register one with 'ostrevane module install'.",
                platform::widgets::vbOKOnly, "Options", this);
            return nullptr;
        }
        options_ = dialog;
    }
    // Shown without a modal loop, so that the windows its pages open stay usable.
    options_->show();
    options_->raise();
    return options_;
}

bool ExplorerWindow::ShowFolder(const std::string& path) {
    QModelIndex index = folders_->IndexOfPath(path);
    // An unknown path leaves the selection as it was.
    if (!index.isValid()) {
        return false;
    }
    tree_->scrollTo(index);
    // Setting the current index sends currentChanged, which runs Select.
    tree_->setCurrentIndex(index);
    return true;
}

void ExplorerWindow::Select(const QModelIndex& index) {
    auto folder = folders_->Folder(index);
    // The list gets the folder even when it is null; the explorer's folder and the title change
    // only for a real folder.
    items_->SetFolder(folder);
    if (folder) {
        explorer_->SetCurrentFolder(folder);
        ShowTitle(index);
    }
}

void ExplorerWindow::ShowTitle(const QModelIndex& index) {
    setWindowTitle(index.data().toString() + " - Ostrevane");
}

void ExplorerWindow::LeaveRows(const QModelIndex& parent, int first, int last) {
    // Walks from the current folder up through its parents, so removing a folder above the
    // selection also moves it. Among stores at rows 0 to 2, removing row 1 selects row 0; removing
    // row 0 selects index 1, which still exists because the rows are not yet removed.
    for (QModelIndex at = tree_->currentIndex(); at.isValid(); at = at.parent()) {
        if (at.parent() == parent && at.row() >= first && at.row() <= last) {
            // A store has no folder above it: the store before it, else the
            // one after it, else none.
            tree_->setCurrentIndex(
                parent.isValid() ? parent : folders_->index(first > 0 ? first - 1 : last + 1, 0));
            return;
        }
    }
}

void ExplorerWindow::ShowReport(const ostrevane::Report& report) {
    const QString text = QString::fromStdString(ShownText(report));
    // One line in the bar; the whole note in its tooltip while it shows.
    statusBar()->showMessage(text.left(text.indexOf(QRegularExpression("[\r\n]"))), kReportShownMs);
    statusBar()->setToolTip(text);
}

void ExplorerWindow::closeEvent(QCloseEvent* event) {
    // Each mail window may ask to save its changes; Cancel stops the exit.
    for (auto& inspector : inspectors_) {
        if (inspector && !inspector->close()) {
            event->ignore();
            return;
        }
    }
    // The list is cleared only after every mail window has agreed to close.
    inspectors_.clear();
    // So may each changed form of the options dialog.
    if (options_ && !options_->close()) {
        event->ignore();
        return;
    }
    // closed_ makes the add-ins' ExplorerClose and explorer_->Close run only once, even if another
    // close event arrives.
    if (!closed_) {
        closed_ = true;
        modules_.ExplorerClose(explorer_);
        explorer_->Close();
    }
    event->accept();
    // The callback runs only after the event has been accepted.
    if (onClosed_) {
        onClosed_();
    }
}

ScopedWindowSink NotesInStatusBar(ExplorerWindow& window) {
    // Errors are the message window's.
    return {&window, [](const ostrevane::Report& report) { return report.code == 0; },
            [&window](const ostrevane::Report& report) { window.ShowReport(report); }};
}

}  // namespace host
