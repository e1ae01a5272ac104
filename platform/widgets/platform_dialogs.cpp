/*
 * Builds the Qt dialogs that stand in for the mail client's folder picker and its address book,
 * and installs them as the hooks those calls run. The folder request is one process-wide value:
 * ScopedFolderRequest swaps it in and out, and the folder hook reads it when it builds its dialog.
 * PickFolderDialog fills a tree with every store's folders, keeping each folder's entry and store
 * IDs on its item, then picks a start folder; SelectedFolder turns the current item back into a
 * folder through those IDs. AddressBookDialog keeps picks_ in step with the rows of its chosen
 * list, so row i there is pick i. Each hook throws without a QApplication and deletes its dialog
 * when it returns.
 */
#include "platform/widgets/platform_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/error.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/owner_window.h"

namespace platform::widgets {

namespace {

// Each tree item carries its folder's entry ID and store ID on column 0 under these roles;
// SelectFolder matches on both, and SelectedFolder looks the folder up by both.
constexpr int kEntryIdRole = Qt::UserRole;
constexpr int kStoreIdRole = Qt::UserRole + 1;

// Wires OK and Cancel to accept and reject and adds them last in the layout; the box is returned
// so a caller can reach its OK button.
QDialogButtonBox* AddButtons(QDialog* dialog, QLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName("buttonBox");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// The dialog's width, and the folders its tree shows without scrolling.
constexpr int kWidth = 400;
constexpr int kRowsShown = 12;
// Shown when the request's prompt is empty.
constexpr const char* kNoPrompt = "Choose a folder:";
// What a list row adds around its text, and the room the title bar's icon
// and buttons take, in title bar heights.
constexpr int kItemPadding = 8;
constexpr int kTitleBarButtons = 5;

// A function-local static, made on first use; every scope and the folder hook read and write this
// one value.
FolderRequest& Request() {
    static FolderRequest request;
    return request;
}

// Widgets need a QApplication, not a bare QCoreApplication; without one this throws before any
// widget is made.
void RequireApplication() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw platform::Error("The dialog cannot be shown: the program has no windows");
    }
}

}  // namespace

// std::exchange installs the new request and keeps the old one, so nested scopes put theirs back
// in reverse order.
ScopedFolderRequest::ScopedFolderRequest(FolderRequest request)
    : previous_(std::exchange(Request(), std::move(request))) {}

ScopedFolderRequest::~ScopedFolderRequest() {
    Request() = std::move(previous_);
}

const FolderRequest& CurrentFolderRequest() {
    return Request();
}

PickFolderDialog::PickFolderDialog(outlook::NameSpacePtr ns, const FolderRequest& request)
    : QDialog(OwnerWindow(request.owner)),
      ns_(std::move(ns)),
      prompt_(MakeControl<QLabel>(this, "lblPrompt")),
      tree_(MakeControl<QTreeWidget>(this, "treeFolders")) {
    NameForm(this, "PickFolderDialog", "Select Folder");
    prompt_->setText(QString::fromStdString(request.prompt.empty() ? kNoPrompt : request.prompt));
    prompt_->setWordWrap(true);
    tree_->setHeaderHidden(true);
    AddFolders();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(tree_);
    ok_ = AddButtons(this, layout)->button(QDialogButtonBox::Ok);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ok_->setEnabled(current != nullptr); });
    // OK starts disabled; SelectStart runs after the currentItemChanged connection, so finding a
    // start folder enables it through that lambda.
    ok_->setEnabled(false);
    SelectStart(request);

    tree_->ensurePolished();
    // Row height comes from the first row's size hint, else the font height plus 4: a font 16 high
    // gives 20, so the tree is at least 240 plus twice its frame width tall.
    int row = tree_->topLevelItemCount() > 0 ? tree_->sizeHintForRow(0) : 0;
    if (row <= 0) {
        row = tree_->fontMetrics().height() + 4;
    }
    tree_->setMinimumHeight(kRowsShown * row + 2 * tree_->frameWidth());
    // The height hint already includes the tree's minimum height; the width is at least 400.
    resize(std::max(kWidth, sizeHint().width()), sizeHint().height());
}

void PickFolderDialog::AddFolders() {
    // A std::function so the lambda can call itself; the folder collections count from 1 to Count.
    std::function<void(outlook::FolderPtr, QTreeWidgetItem*)> add =
        [&](outlook::FolderPtr folder, QTreeWidgetItem* parentItem) {
            // With no parent item the node is top level, one per store.
            auto* node = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree_);
            node->setText(0, QString::fromStdString(folder->Name()));
            node->setData(0, kEntryIdRole, QString::fromStdString(folder->EntryID()));
            node->setData(0, kStoreIdRole, QString::fromStdString(folder->StoreID()));
            auto subs = folder->Folders();
            for (int i = 1; i <= subs->Count(); ++i) {
                add(subs->Item(i), node);
            }
        };
    auto stores = ns_->Folders();
    for (int i = 1; i <= stores->Count(); ++i) {
        add(stores->Item(i), nullptr);
    }
    // Only the stores open; deeper folders open only on the way to a selected one, through Select.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        tree_->topLevelItem(i)->setExpanded(true);
    }
}

void PickFolderDialog::SelectStart(const FolderRequest& request) {
    // Each candidate may be missing or unreadable: the next one is tried.
    const auto found = [](const std::function<outlook::FolderPtr()>& find) {
        try {
            return find();
        } catch (const std::exception&) {
            return outlook::FolderPtr();
        }
    };
    // An empty path, or one that names no item, falls through to the next candidate.
    if (!request.path.empty() && SelectPath(request.path)) {
        return;
    }
    // A defaultFolder of 0 means the request names none.
    if (request.defaultFolder != 0 &&
        SelectFolder(found([&] { return ns_->GetDefaultFolder(request.defaultFolder); }))) {
        return;
    }
    if (SelectFolder(found([&] {
            auto explorer = ns_->Application()->ActiveExplorer();
            // With no active explorer the candidate is null, which SelectFolder rejects.
            return explorer ? explorer->CurrentFolder() : nullptr;
        }))) {
        return;
    }
    // If even this fails, nothing is current and OK stays disabled.
    SelectFolder(found([&] { return ns_->GetDefaultFolder(outlook::olFolderInbox); }));
}

bool PickFolderDialog::SelectFolder(const outlook::FolderPtr& folder) {
    if (!folder) {
        return false;
    }
    const QString entryId = QString::fromStdString(folder->EntryID());
    const QString storeId = QString::fromStdString(folder->StoreID());
    // Walks the whole tree in order; the first item whose two IDs both match is selected.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, kEntryIdRole).toString() == entryId &&
            (*it)->data(0, kStoreIdRole).toString() == storeId) {
            Select(*it);
            return true;
        }
    }
    return false;
}

void PickFolderDialog::Select(QTreeWidgetItem* node) {
    // Opens every ancestor so the node can be seen.
    for (auto* above = node->parent(); above; above = above->parent()) {
        above->setExpanded(true);
    }
    // Brought into view when the tree shows, at its full height.
    tree_->setCurrentItem(node);
}

outlook::FolderPtr PickFolderDialog::SelectedFolder() const {
    auto* node = tree_->currentItem();
    if (!node) {
        return nullptr;
    }
    // The folder is fetched anew from ns_ by the stored IDs, not kept from when the tree was
    // built.
    return ns_->GetFolderFromID(node->data(0, kEntryIdRole).toString().toStdString(),
                                node->data(0, kStoreIdRole).toString().toStdString());
}

bool PickFolderDialog::SelectPath(const std::string& path) {
    // Empty parts are skipped, so "\\Store\Inbox" and "Store\Inbox" both give Store, Inbox; each
    // part must match, ignoring case, a child of the node reached so far, the first such child
    // being taken.
    auto parts = QString::fromStdString(path).split('\\', Qt::SkipEmptyParts);
    QTreeWidgetItem* node = nullptr;
    for (const auto& part : parts) {
        QTreeWidgetItem* next = nullptr;
        int count = node ? node->childCount() : tree_->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            auto* candidate = node ? node->child(i) : tree_->topLevelItem(i);
            if (candidate->text(0).compare(part, Qt::CaseInsensitive) == 0) {
                next = candidate;
            }
        }
        if (!next) {
            return false;
        }
        node = next;
    }
    // A path of only backslashes gives no parts, so node stays null and the result is false.
    if (node) {
        Select(node);
    }
    return node != nullptr;
}

AddressBookDialog::AddressBookDialog(const mirelink::AddressBookRequest& request,
                                     std::vector<mirelink::AddressEntryPtr> entries,
                                     QWidget* parent)
    : QDialog(parent),
      entries_(std::move(entries)),
      list_(new QListWidget(this)),
      chosen_(new QListWidget(this)) {
    setObjectName("AddressBookDialog");
    setWindowTitle(QString::fromStdString(request.title));
    list_->setObjectName("lstEntries");
    // With oneAddress only one entry can be selected at a time.
    list_->setSelectionMode(request.oneAddress ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::ExtendedSelection);
    chosen_->setObjectName("lstChosen");
    chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row i of list_ shows entries_[i]; AddEntry and SelectEntries index both with the same
    // number.
    for (const auto& e : entries_) {
        list_->addItem(QString::fromStdString(e->Name() + " <" + e->SMTPAddress() + ">"));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    // An empty label falls back to To, Cc or Bcc.
    const std::string labels[] = {request.toLabel.empty() ? "To" : request.toLabel,
                                  request.ccLabel.empty() ? "Cc" : request.ccLabel,
                                  request.bccLabel.empty() ? "Bcc" : request.bccLabel};
    // recipLists is clamped to 1 to 3: 0 gives one button, 5 gives three; type counts from 1,
    // hence labels[type - 1].
    for (int type = 1; type <= std::clamp(request.recipLists, 1, 3); ++type) {
        auto* button = new QPushButton(QString::fromStdString(labels[type - 1]), this);
        button->setObjectName(QString("cmdList%1").arg(type));
        connect(button, &QPushButton::clicked, this, [this, type] { AddSelected(type); });
        row->addWidget(button);
    }
    row->addStretch();
    remove_ = new QPushButton("Delete", this);
    remove_->setObjectName("cmdDelete");
    remove_->setEnabled(false);
    row->addWidget(remove_);
    layout->addLayout(row);
    layout->addWidget(chosen_);
    AddButtons(this, layout);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddEntry(list_->row(item), 1); });
    connect(remove_, &QPushButton::clicked, this, &AddressBookDialog::RemoveChosen);
    // Lets the Delete key on the chosen list reach eventFilter.
    chosen_->installEventFilter(this);
    connect(chosen_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!chosen_->selectedItems().isEmpty()); });

    // Wide enough for its longest entry and for its title beside the title
    // bar's icon and buttons.
    ensurePolished();
    const QStyle* look = style();
    int widest = 0;
    for (int i = 0; i < list_->count(); ++i) {
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(i)->text()));
    }
    const QMargins margins = layout->contentsMargins();
    // Text width plus the list's frames, its scroll bar, focus margins, the row padding and the
    // layout's side margins.
    const int forEntries = widest + 2 * list_->frameWidth() +
                           look->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_) +
                           2 * look->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) +
                           kItemPadding + margins.left() + margins.right();
    // Title bars mostly show their text in bold.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int title =
        QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
        kTitleBarButtons * look->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The width is the largest of the size hint, the entries' need and the title's need.
    resize(std::max({sizeHint().width(), forEntries, title}), sizeHint().height());
}

// Address matching ignores case; this only selects rows and adds nothing to picks_.
void AddressBookDialog::SelectEntries(const std::vector<std::string>& smtpAddresses) {
    list_->clearSelection();
    for (size_t i = 0; i < entries_.size(); ++i) {
        for (const auto& a : smtpAddresses) {
            if (QString::fromStdString(entries_[i]->SMTPAddress())
                    .compare(QString::fromStdString(a), Qt::CaseInsensitive) == 0) {
                list_->item(static_cast<int>(i))->setSelected(true);
            }
        }
    }
}

void AddressBookDialog::AddSelected(int type) {
    // Adds in list order, so picks keep the order of the entry list.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) {
            AddEntry(i, type);
        }
    }
}

void AddressBookDialog::AddEntry(int index, int type) {
    // A row outside the list is ignored.
    if (index < 0 || index >= list_->count()) {
        return;
    }
    const auto& entry = entries_[static_cast<size_t>(index)];
    // Entries compare by pointer, so an entry already chosen for any list keeps its first list and
    // is not added again.
    if (std::any_of(picks_.begin(), picks_.end(), [&entry](const mirelink::AddressBookPick& pick) {
            return pick.entry == entry;
        })) {
        return;
    }
    // picks_ and chosen_ grow together, keeping their indexes equal.
    picks_.push_back({entry, type});
    chosen_->addItem(list_->item(index)->text());
}

bool AddressBookDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chosen_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveChosen();
        // The Delete key is consumed and goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddressBookDialog::RemoveChosen() {
    // Runs from the end so removing a row does not shift the rows still to check; the pick at the
    // same index goes with it.
    for (int i = chosen_->count() - 1; i >= 0; --i) {
        if (chosen_->item(i)->isSelected()) {
            delete chosen_->takeItem(i);
            picks_.erase(picks_.begin() + i);
        }
    }
}

void InstallQtDialogs() {
    outlook::InstallPickFolderHook([](outlook::NameSpacePtr ns) -> outlook::FolderPtr {
        RequireApplication();
        // The owner may go while the dialog waits, and the dialog with it.
        QPointer<PickFolderDialog> dialog = new PickFolderDialog(ns, CurrentFolderRequest());
        // Deletes the dialog on every way out, exceptions included; nothing is deleted once the
        // pointer is null.
        const auto drop = qScopeGuard([&dialog] { delete dialog.data(); });
        // The dialog is checked to still exist after exec before its selection is read.
        return dialog->exec() == QDialog::Accepted && dialog ? dialog->SelectedFolder() : nullptr;
    });
    mirelink::InstallAddressBookHook([](const mirelink::AddressBookRequest& request,
                                        const std::vector<mirelink::AddressEntryPtr>& entries)
                                         -> std::optional<std::vector<mirelink::AddressBookPick>> {
        RequireApplication();
        // No owner is passed to OwnerWindow, so it opens over the asking window, else the active
        // one.
        QPointer<AddressBookDialog> dialog = new AddressBookDialog(request, entries, OwnerWindow());
        const auto drop = qScopeGuard([&dialog] { delete dialog.data(); });
        if (dialog->exec() != QDialog::Accepted || !dialog) {
            return std::nullopt;
        }
        // The picks are copied into the result before the guard deletes the dialog.
        return dialog->Picks();
    });
}

}  // namespace platform::widgets
