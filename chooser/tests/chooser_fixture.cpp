/*
 * Test fixture for the chooser forms. It starts a Qt application once per suite, loads a demo
 * profile and an application, and for the search variant makes a chooser whose FoldersChosen
 * answers are copied into answers. Message boxes are caught by boxHook into boxes and boxOwners
 * and answered with OK instead of being shown. The helpers find the one top-level form by its
 * object name, drive its controls with QTest mouse and key events, walk the tree by backslash
 * paths, and read and write settings, the folder index and the log. Each teardown drops the
 * chooser and runs the deferred deletes, so a released form is gone before the next test.
 */
#include "chooser/tests/chooser_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "chooser/chooser_factory.h"
#include "chooser/mru_list.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "core/install_folder.h"
#include "indexer/global.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/qt_application.h"

namespace chooser_test {

namespace {

// A double click as a person makes it: a click, then the second press.
void DoubleClickAt(QWidget* widget, QPoint at) {
    // The plain click comes first, as a real double click's first press does, so the item is
    // already current when the double click arrives.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

}  // namespace

namespace fs = std::filesystem;
namespace keys = common::keys;
using platform::widgets::Node;

void ChooserTest::SetUpTestSuite() {
    testkit::EnsureQtApplication();
}

// The default fixture uses the search variant.
ChooserTest::ChooserTest() : ChooserTest(plovanex::ChooserVariant::Search) {}

ChooserTest::ChooserTest(plovanex::ChooserVariant variant)
    : variant_(variant),
      boxHook([this](const std::string& prompt, int, const std::string& title, QWidget* owner) {
          boxes.push_back(title + ": " + prompt);
          boxOwners.emplace_back(owner);
          return platform::widgets::vbOK;
      }) {
    kit.Demo();
    app = outlook::CreateApplication(kit.Profile(), "11.0.8217");
    // Only the search variant gets its chooser here.
    if (variant == plovanex::ChooserVariant::Search) {
        NewChooser();
    }
}

ChooserTest::~ChooserTest() {
    // Dropping the chooser hands its form to deleteLater; sending the posted DeferredDelete events
    // deletes it here, with no event loop running.
    chooser.reset();
    // The forms that were let go are deleted by the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ChooserTest::NewChooser() {
    chooser.reset();
    // The same flush before a new chooser, so Form then finds only one form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chooser = std::dynamic_pointer_cast<plovanex::IChooseOutlookFoldersWithSearch>(
        plovanex::MakeChooserFactory()(plovanex::ChooserVariant::Search));
    chooser->SetFoldersChosenHandler([this](ostrevane::FolderListPtr& list) {
        // A null list is recorded as nullopt, apart from an empty list, which is recorded as an
        // empty vector.
        if (!list) {
            answers.emplace_back(std::nullopt);
            return;
        }
        std::vector<ostrevane::FolderRecord> records;
        for (const auto& r : *list) {
            // The records are copied, so the answer stays as it was raised even if the form
            // changes its list later.
            records.push_back(*r);
        }
        answers.emplace_back(records);
    });
}

void ChooserTest::BuildIndex() {
    const fs::path data = plovanex::Helper().GetDataFolder(0);
    // Replaces any copy that an earlier test left in the data folder.
    fs::copy_file(plovanex::InstallFolder() / "FolderList.xml", data / "FolderList.xml",
                  fs::copy_options::overwrite_existing);
    Set(keys::DelayLength, "0");
    Set(keys::KeepGoingWanted, "1");
    Set(keys::IndexPublicFoldersWanted, "1");
    kestrune::BuildIndex();
    ASSERT_TRUE(fs::exists(IndexPath()));
    // Left at "0", as ReloadFolderList leaves it after a load.
    Set(keys::LoadRefreshWanted, "0");
}

void ChooserTest::WriteIndex(const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(IndexPath(), std::ios::binary) << text;
}

std::string ChooserTest::IndexPath() const {
    // The same file that LoadFolderList opens.
    return plovanex::Helper().GetDataFolder(0) + "/MyFolderList.xml";
}

bool ChooserTest::Ask(bool singleFolderOnly) {
    chooser->SetApplication(app);
    chooser->SetSingleFolderOnly(singleFolderOnly);
    // Each question starts from a new empty list.
    chooser->SetFolderList(std::make_shared<ostrevane::FolderList>());
    chooser->SetEmailTo("Project Lead");
    chooser->SetEmailSubject("Plan");
    // For the search variant ShowIt returns at once; the answer arrives later in answers.
    return chooser->ShowIt();
}

QWidget& ChooserTest::Form() {
    // The form's name joins the form name with the variant's number, e.g. a variant of value 4
    // gives "frmChooseOutlookFolders4".
    const QString name = QString("frmChooseOutlookFolders%1").arg(static_cast<int>(variant_));
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            // A second form with that name means one was not deleted; the helper throws instead of
            // driving either.
            if (found) {
                throw std::runtime_error("two chooser forms");
            }
            found = w;
        }
    }
    if (!found) {
        throw std::runtime_error("no chooser form");
    }
    return *found;
}

platform::widgets::TreeView& ChooserTest::Tree() {
    return Control<platform::widgets::TreeView>("TreeView1");
}

void ChooserTest::ShowTab(int tab) {
    Control<QTabWidget>("vsIndexTab1").setCurrentIndex(tab);
}

void ChooserTest::Click(const char* button) {
    QTest::mouseClick(&Control<QPushButton>(button), Qt::LeftButton);
}

void ChooserTest::DoubleClick(const char* box) {
    auto& edit = Control<QLineEdit>(box);
    DoubleClickAt(&edit, edit.rect().center());
}

void ChooserTest::TypeSearch(const std::string& text) {
    auto& box = Control<QLineEdit>("txtSearchFor");
    box.clear();
    // keyClicks types one character at a time, so txtSearchFor_Change runs once per key, as it
    // does when a person types.
    QTest::keyClicks(&box, QString::fromStdString(text));
}

void ChooserTest::Press(QWidget& control, Qt::Key key) {
    control.setFocus();
    QTest::keyClick(&control, key);
}

std::vector<std::string> ChooserTest::SearchLines() {
    auto* model = Control<QListView>("lstSearchResults").model();
    std::vector<std::string> lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Each row's display text in column 0.
        lines.push_back(model->index(row, 0).data().toString().toStdString());
    }
    return lines;
}

void ChooserTest::PickLine(const std::string& path, bool doubleClick) {
    auto& list = Control<QListView>("lstSearchResults");
    auto* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString().toStdString() != path) {
            continue;
        }
        // Scrolled into view first, so visualRect gives a point inside the viewport.
        list.scrollTo(index);
        const QPoint at = list.visualRect(index).center();
        if (doubleClick) {
            DoubleClickAt(list.viewport(), at);
        } else {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        }
        return;
    }
    // A missing line fails the test without stopping it.
    ADD_FAILURE() << "no line " << path;
}

Node ChooserTest::NodeAt(const std::string& treePath) {
    auto& tree = Tree();
    Node node;
    std::size_t start = 0;
    // Walks the path part by part, e.g. "Mailbox\Inbox\Projects": "Mailbox" among the root nodes,
    // then "Inbox" and "Projects" among the children, expanding each parent first so that its
    // level is loaded.
    while (start <= treePath.size()) {
        const std::size_t cut = treePath.find('\\', start);
        const std::string part =
            treePath.substr(start, cut == std::string::npos ? cut : cut - start);
        if (node) {
            tree.expand(tree.IndexOf(node));
        }
        Node next;
        for (Node n = node ? node->Child() : nullptr; n; n = n->Next()) {
            if (n->Text() == part) {
                next = n;
                break;
            }
        }
        if (!node) {
            // At the top level the match is a node with no parent, searched through Nodes by index
            // from 1.
            for (int i = 1; i <= tree.Nodes().Count() && !next; ++i) {
                auto candidate = tree.Nodes().Item(i);
                if (!candidate->Parent() && candidate->Text() == part) {
                    next = candidate;
                }
            }
        }
        if (!next) {
            // Null as soon as any part is not found.
            return nullptr;
        }
        node = next;
        if (cut == std::string::npos) {
            break;
        }
        start = cut + 1;
    }
    return node;
}

void ChooserTest::ClickNode(const std::string& treePath) {
    Node node = NodeAt(treePath);
    // An ASSERT failure returns from this helper only; the calling test carries on.
    ASSERT_TRUE(node) << treePath;
    auto& tree = Tree();
    tree.scrollTo(tree.IndexOf(node));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualRect(tree.IndexOf(node)).center());
}

void ChooserTest::DoubleClickNode(const std::string& treePath) {
    Node node = NodeAt(treePath);
    ASSERT_TRUE(node) << treePath;
    auto& tree = Tree();
    tree.scrollTo(tree.IndexOf(node));
    DoubleClickAt(tree.viewport(), tree.visualRect(tree.IndexOf(node)).center());
}

ostrevane::FolderRecord ChooserTest::Record(const std::string& path) {
    auto& profile = *kit.Profile();
    auto row = profile.Folder(kit.FolderId(path));
    // The store id is the store's own entry id, found through the folder's store row.
    return {row.name, row.entryId, profile.Store(row.storeId).entryId};
}

void ChooserTest::SetMru(int n, const std::string& path) {
    auto record = Record(path);
    Set(keys::MRUFolder(n), path);
    Set(keys::MRUEntryId(n), record.EntryID);
    Set(keys::MRUStoreId(n), record.StoreID);
}

std::vector<std::string> ChooserTest::MruList() {
    std::vector<std::string> paths;
    // Reads from 1 up to MRUCount and stops at the first empty path, so any entries after a gap
    // are not listed.
    for (int n = 1; n <= keys::MRUCount; ++n) {
        const std::string path = plovanex::GetSetting(keys::MRUFolder(n), "");
        if (path.empty()) {
            break;
        }
        paths.push_back(path);
    }
    return paths;
}

std::string ChooserTest::Get(const std::string& key) {
    // "<absent>" tells a setting that was never written apart from one that is empty.
    return plovanex::GetSetting(key, "<absent>");
}

void ChooserTest::Set(const std::string& key, const std::string& value) {
    plovanex::SaveSetting(key, value);
}

void ChooserTest::SetHalvox(const std::string& key, const std::string& value) {
    platform::settings::SaveSetting(plovanex::Helper().SettingsAppName(),
                                    keys::SectionHalvoxSoftware, key, value);
}

std::string ChooserTest::GetHalvox(const std::string& key) {
    return platform::settings::GetSetting(plovanex::Helper().SettingsAppName(),
                                          keys::SectionHalvoxSoftware, key, "<absent>");
}

std::vector<std::string> ChooserTest::Lines(const std::string& source) {
    std::vector<std::string> out;
    for (const auto& line : home.Capture().Lines()) {
        // Only Plovanex's lines from the given source, in the order they were captured.
        if (line.application == "Plovanex" && line.source == source) {
            out.push_back(line.text);
        }
    }
    return out;
}

}  // namespace chooser_test
