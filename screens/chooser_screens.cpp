// The search chooser on each of its tabs, and the new-folder dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "chooser/chooser_factory.h"
#include "chooser/frm_new_outlook_folder.h"
#include "common/index_builder.h"
#include "common/index_row.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "core/install_folder.h"
#include "platform/mailstore/profile.h"
#include "platform/os/os.h"
#include "platform/outlook/outlook.h"
#include "platform/widgets/tree_view.h"
#include "screens/screens.h"

namespace {

namespace keys = common::keys;

// The folder index of the profile, as the index builder writes it.
void WriteIndex(mailstore::Profile& profile) {
    // Walks the folders breadth-first from each store's root, taking from the front of `pending`,
    // so rows follow level order; the roots themselves get no row, only their descendants.
    std::string rows;
    std::vector<mailstore::Id> pending;
    for (const auto& store : profile.Stores()) {
        pending.push_back(store.rootId);
    }
    while (!pending.empty()) {
        const auto id = pending.front();
        pending.erase(pending.begin());
        for (const auto& child : profile.Children(id)) {
            common::AppendIndexRow(rows, child.name, profile.FolderPath(child.id));
            pending.push_back(child.id);
        }
    }
    // The template from the install folder is filled with the rows and written to MyFolderList.xml
    // in data folder 0, where the choosers read the index.
    std::ifstream in(plovanex::InstallFolder() / "FolderList.xml", std::ios::binary);
    const std::string templateText{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    std::ofstream(std::filesystem::path(plovanex::Helper().GetDataFolder(0)) / "MyFolderList.xml",
                  std::ios::binary)
        << common::FillIndexTemplate(templateText, rows);
}

// The profile the choosers show: a deep folder with a long name and a few
// recently used folders. Made once for every chooser shown.
std::shared_ptr<mailstore::Profile> ChooserProfile() {
    // The static is set up once, so the added folders, the index and the recent-folder settings
    // are made only on the first call; every later call returns the same profile.
    static std::shared_ptr<mailstore::Profile> profile = [] {
        auto made = mailstore::Profile::Open("Default");
        // Dereferenced unchecked, so the Default profile must hold this Apollo folder.
        const auto apollo = *made->FolderByPath("\\\\Personal Folders\\Projects\\Apollo");
        const auto launch = made->AddFolder(apollo, "Launch plans for the spring campaign");
        made->AddFolder(launch, "Partners and suppliers of the event");
        WriteIndex(*made);
        const char* recent[] = {
            "\\\\Personal Folders\\Projects\\Apollo\\Launch plans for the spring "
            "campaign\\Partners and suppliers of the event",
            "\\\\Personal Folders\\Clients\\Acme", "\\\\Personal Folders\\Projects\\Apollo",
            "\\\\Personal Folders\\Archive\\2026"};
        // Recent slots are numbered from 1 in array order; for each one the folder path, its entry
        // id and its store's entry id are saved, so the deep launch-plans folder is slot 1 and the
        // 2026 folder slot 4.
        int n = 1;
        for (const char* path : recent) {
            auto folder = made->Folder(*made->FolderByPath(path));
            plovanex::SaveSetting(keys::MRUFolder(n), path);
            plovanex::SaveSetting(keys::MRUEntryId(n), folder.entryId);
            plovanex::SaveSetting(keys::MRUStoreId(n), made->Store(folder.storeId).entryId);
            ++n;
        }
        return made;
    }();
    return profile;
}

// Sets a chooser up as its callers do.
void SetUp(plovanex::IChooseOutlookFolders& chooser, bool singleFolderOnly) {
    // Each chooser gets a new application, but all of them share the one profile.
    chooser.SetApplication(outlook::CreateApplication(ChooserProfile(), "11.0.8217"));
    chooser.SetSingleFolderOnly(singleFolderOnly);
    chooser.SetFolderList(std::make_shared<ostrevane::FolderList>());
    chooser.SetEmailTo("Project Lead");
    chooser.SetEmailSubject("Launch plan for the spring");
}

// Only visible top-level widgets count; if none has the name, this throws instead of returning
// null.
QWidget* FormNamed(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            return w;
        }
    }
    throw std::runtime_error(std::string(name) + " did not show");
}

// The chooser as Send And File opens it, with a few recently used folders.
QWidget* OpenChooser() {
    // Static so the chooser outlives this call while its non-modal form stays shown; a second call
    // replaces the first chooser.
    static std::shared_ptr<plovanex::IChooseOutlookFolders> chooser;
    chooser = plovanex::MakeChooserFactory()(plovanex::ChooserVariant::Search);
    SetUp(*chooser, true);
    chooser->ShowIt();
    return FormNamed("frmChooseOutlookFolders4");
}

// A modal chooser while it waits: the pictures are taken inside the wait,
// then the question is cancelled.
void WhileModalWaits(plovanex::ChooserVariant variant, bool singleFolderOnly,
                     const std::function<void(QWidget& form)>& pictures) {
    // Static for the same reason as in OpenChooser: the chooser stays alive after ShowIt returns.
    static std::shared_ptr<plovanex::IChooseOutlookFolders> chooser;
    chooser = plovanex::MakeChooserFactory()(variant);
    SetUp(*chooser, singleFolderOnly);
    const std::string name = "frmChooseOutlookFolders" + std::to_string(static_cast<int>(variant));
    // Queued before ShowIt so it runs inside the modal wait; capturing by reference is sound
    // because ShowIt does not return until Cancel is clicked here.
    QTimer::singleShot(0, [&] {
        QWidget* form = FormNamed(name.c_str());
        pictures(*form);
        form->findChild<QPushButton*>("cmdCancel")->click();
    });
    chooser->ShowIt();
}

// Opens the tree down the node texts of a path and selects the last node.
void SelectInTree(QWidget& form, const std::vector<std::string>& texts) {
    // The first text is matched only among top-level nodes, those with no Parent, counting from 1;
    // each later text among the current node's children, after expanding it. A text with no match
    // throws.
    auto* tree = form.findChild<platform::widgets::TreeView*>("TreeView1");
    platform::widgets::Node node;
    for (const auto& text : texts) {
        platform::widgets::Node next;
        if (!node) {
            for (int i = 1; i <= tree->Nodes().Count() && !next; ++i) {
                auto top = tree->Nodes().Item(i);
                if (!top->Parent() && top->Text() == text) {
                    next = top;
                }
            }
        } else {
            tree->expand(tree->IndexOf(node));
            for (auto child = node->Child(); child && !next; child = child->Next()) {
                if (child->Text() == text) {
                    next = child;
                }
            }
        }
        if (!next) {
            throw std::runtime_error("no node " + text);
        }
        node = next;
    }
    // Makes every ancestor open, selects the node and scrolls it into view, so the shot shows it.
    node->EnsureVisible();
    node->SetSelected(true);
    tree->scrollTo(tree->IndexOf(node));
}

const screens::Registration chooserTabs("chooser", [](screens::Shot& shot) {
    QWidget* form = OpenChooser();
    auto* tabs = form->findChild<QTabWidget*>("vsIndexTab1");
    tabs->setCurrentIndex(0);
    shot.Take(form, "explore");
    auto* right = form->findChild<QCheckBox*>("chkShowRights");
    // The show-rights box is clicked on for one shot and off again so later shots start unchanged.
    QTest::mouseClick(right, Qt::LeftButton);
    shot.Take(form, "explore-right");
    QTest::mouseClick(right, Qt::LeftButton);
    tabs->setCurrentIndex(1);
    // A single "a" fills the results list, whose first row is then selected.
    QTest::keyClicks(form->findChild<QLineEdit*>("txtSearchFor"), "a");
    auto* list = form->findChild<QListView*>("lstSearchResults");
    list->setCurrentIndex(list->model()->index(0, 0));
    shot.Take(form, "search");

    // Opened again before the first index is written, while the builder runs.
    const std::filesystem::path index =
        std::filesystem::path(plovanex::Helper().GetDataFolder(0)) / "MyFolderList.xml";
    // Moving the index aside makes the next chooser find none; holding the builder's
    // single-instance lock for the block makes the builder look busy, so the chooser shows its
    // pending state. The lock goes at the block's end, before the index is moved back.
    const std::filesystem::path aside = index.string() + ".aside";
    std::filesystem::rename(index, aside);
    {
        auto builder = platform::os::SingleInstanceLock::TryAcquire(common::kIndexBuilderName);
        form = OpenChooser();
        QTest::keyClicks(form->findChild<QLineEdit*>("txtSearchFor"), "Acme");
        shot.Take(form, "search-pending");
    }
    std::filesystem::rename(aside, index);
});

// The node texts down to the long-named folder ChooserProfile adds under Apollo.
const std::vector<std::string> kLaunchPath = {"Personal Folders", "Projects", "Apollo",
                                              "Launch plans for the spring campaign"};

// Two modal runs: one single-folder, with the deep folder selected and the show-rights box on and
// off; one several-folder, with Clients checked.
const screens::Registration wholeTree("chooser2", [](screens::Shot& shot) {
    WhileModalWaits(plovanex::ChooserVariant::WholeTree, true, [&](QWidget& form) {
        shot.Take(&form, "first");
        SelectInTree(form, kLaunchPath);
        QTest::mouseClick(form.findChild<QCheckBox*>("chkShowRights"), Qt::LeftButton);
        shot.Take(&form, "deep-right");
        QTest::mouseClick(form.findChild<QCheckBox*>("chkShowRights"), Qt::LeftButton);
    });
    WhileModalWaits(plovanex::ChooserVariant::WholeTree, false, [&](QWidget& form) {
        SelectInTree(form, {"Personal Folders", "Clients"});
        auto* tree = form.findChild<platform::widgets::TreeView*>("TreeView1");
        // Sets the check state straight on the model at the selected node's index.
        tree->ItemModel()->setData(tree->IndexOf(tree->SelectedItem()), Qt::Checked,
                                   Qt::CheckStateRole);
        shot.Take(&form, "several");
    });
});

const screens::Registration lazyModal("chooser3", [](screens::Shot& shot) {
    WhileModalWaits(plovanex::ChooserVariant::LazyModal, true, [&](QWidget& form) {
        shot.Take(&form, "first");
        SelectInTree(form, kLaunchPath);
        shot.Take(&form, "deep");
    });
});

const screens::Registration newFolder("new-folder", [](screens::Shot& shot) {
    // Made on the heap and not deleted here.
    auto* dialog = new plovanex::chooser::frmNewOutlookFolder;
    dialog->SetFolderHolds("Mail Items");
    dialog->SetFolderParent("Clients");
    shot.Take(dialog);
});

}  // namespace
