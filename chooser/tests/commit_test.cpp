// The roads out of the search chooser, and the bad input it must survive.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "chooser/tests/chooser_fixture.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "platform/settings/settings_store.h"

namespace chooser_test {
namespace {

namespace keys = common::keys;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixture for the commit tests: each test starts with the folder index built and entries 1 and 2
// of the recently used list set to Globex and Apollo.
class CommitTest : public ChooserTest {
  protected:
    void SetUp() override {
        BuildIndex();
        SetMru(1, kGlobex);
        SetMru(2, kApollo);
        // Drops whatever the index build and the list writes reported, so each test sees only the
        // reports the dialog itself makes.
        home.Capture().Clear();
    }
};

// Every road raises FoldersChosen once, hides the form, and leaves the tab
// and the recently used list as its road says.
TEST_F(CommitTest, EachRoadRaisesOneDecision) {
    using Records = std::vector<ostrevane::FolderRecord>;
    // A recently used entry commits the path SetMru stored as its name, with the folder's own ids,
    // so this record differs from Record(kApollo) in its FolderName only.
    const ostrevane::FolderRecord apolloEntry{kApollo, Record(kApollo).EntryID,
                                              Record(kApollo).StoreID};
    // One way out of the dialog: the action that takes it, the records the single decision must
    // carry, the LastFolderTabShown value expected afterwards and the recently used list it should
    // leave.
    struct Road {
        const char* name;
        std::function<void()> act;
        Records answer;
        const char* tab;  // LastFolderTabShown afterwards
        std::vector<std::string> mru;
    };
    // The list as seeded before each road; roads that commit no tree or search pick, including the
    // recently used double clicks, must leave it in this order.
    const std::vector<std::string> before{kGlobex, kApollo};
    const std::vector<Road> roads = {
        {"OK on the tree",
         [&] {
             ShowTab(0);
             ClickNode("Personal Folders\\Clients\\Acme");
             Click("cmdOk");
         },
         {Record(kAcme)},
         "0",
         {kAcme, kGlobex, kApollo}},
        {"tree double click",
         [&] {
             ShowTab(0);
             DoubleClickNode("Personal Folders\\Clients\\Acme");
         },
         {Record(kAcme)},
         "0",
         {kAcme, kGlobex, kApollo}},
        {"OK on the search tab",
         [&] {
             ShowTab(1);
             // The search is typed as "acme" here and as "Acme" in the double-click road; both
             // must find the same line.
             TypeSearch("acme");
             PickLine(kAcme);
             Click("cmdSelectedFolderOK");
         },
         {Record(kAcme)},
         "1",
         {kAcme, kGlobex, kApollo}},
        {"search double click",
         [&] {
             ShowTab(1);
             TypeSearch("Acme");
             PickLine(kAcme, true);
         },
         {Record(kAcme)},
         "1",
         {kAcme, kGlobex, kApollo}},
        {"Enter on the tree",
         [&] {
             ShowTab(0);
             ClickNode("Personal Folders\\Clients\\Acme");
             Press(Tree(), Qt::Key_Return);
         },
         {Record(kAcme)},
         "0",
         {kAcme, kGlobex, kApollo}},
        {"Enter on a search line",
         [&] {
             ShowTab(1);
             TypeSearch("acme");
             PickLine(kAcme);
             // Key_Enter on the list and Key_Return elsewhere are both expected to commit.
             Press(Control<QListView>("lstSearchResults"), Qt::Key_Enter);
         },
         {Record(kAcme)},
         "1",
         {kAcme, kGlobex, kApollo}},
        {"Enter in Search For with a line picked",
         [&] {
             ShowTab(1);
             TypeSearch("acme");
             PickLine(kAcme);
             Press(Control<QLineEdit>("txtSearchFor"), Qt::Key_Return);
         },
         {Record(kAcme)},
         "1",
         {kAcme, kGlobex, kApollo}},
        {"Enter on Cancel",
         [&] {
             ShowTab(1);
             // A line is picked without typing a search, yet Enter on the focused Cancel button
             // must still cancel rather than commit that line.
             PickLine(kAcme);
             Press(Control<QPushButton>("cmdSelectedFolderCancel"), Qt::Key_Return);
         },
         {},
         "<absent>",
         before},
        {"MRU double click, first tab",
         [&] {
             ShowTab(0);
             // Each tab has its own recently used boxes; entry 2 on the first tab and
             // txtMRU2Folder2 on the second both hold Apollo.
             DoubleClick("txtMRUFolder2");
         },
         {apolloEntry},
         "0",
         before},
        {"MRU double click, second tab",
         [&] {
             ShowTab(1);
             DoubleClick("txtMRU2Folder2");
         },
         {apolloEntry},
         "1",
         before},
        {"Cancel", [&] { Click("cmdCancel"); }, {}, "<absent>", before},
        {"Cancel on the search tab",
         [&] {
             ShowTab(1);
             Click("cmdSelectedFolderCancel");
         },
         {},
         "<absent>",
         before},
        {"Delete The Email",
         [&] { Click("cmdDeleteTheEmail"); },
         {Record(kDeleted)},
         "<absent>",
         before},
        {"Delete The Email, search tab",
         [&] {
             ShowTab(1);
             Click("cmdDeleteTheEmail2");
         },
         {Record(kDeleted)},
         "<absent>",
         before},
        {"frame close", [&] { Form().close(); }, {}, "<absent>", before},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // A fresh chooser per road, so a road that hid or spent the last one does not carry over.
        NewChooser();
        answers.clear();
        auto& store = platform::settings::Default();
        const auto appName = plovanex::Helper().SettingsAppName();
        // The tab key is removed before each ask, so roads that never write it are told apart by
        // the "<absent>" the test expects from Get.
        if (store.Find(appName, keys::SectionPlovanex, keys::LastFolderTabShown)) {
            store.Delete(appName, keys::SectionPlovanex, keys::LastFolderTabShown);
        }
        // Reseeds entries 1 and 2 and blanks 3 to MRUCount, so Acme pushed to the front by an
        // earlier road does not shift this road's expected list.
        SetMru(1, kGlobex);
        SetMru(2, kApollo);
        for (int n = 3; n <= keys::MRUCount; ++n) {
            Set(keys::MRUFolder(n), "");
        }
        ASSERT_TRUE(Ask());
        ASSERT_TRUE(chooser->Showing());
        road.act();
        // Exactly one decision, and even Cancel brings a list, empty, rather than nothing.
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0]);
        EXPECT_EQ(*answers[0], road.answer);
        EXPECT_FALSE(Form().isVisible());
        EXPECT_FALSE(chooser->Showing());
        EXPECT_EQ(Get(keys::LastFolderTabShown), road.tab);
        EXPECT_EQ(MruList(), road.mru);
        EXPECT_THAT(Reports(), IsEmpty());
        EXPECT_THAT(boxes, IsEmpty());
        // A stray click after the decision raises nothing.
        Click("cmdCancel");
        EXPECT_EQ(answers.size(), 1u);
    }
}

// An owner may let the chooser go inside its own FoldersChosen.
TEST_F(CommitTest, OwnerMayDropTheChooserInsideItsHandler) {
    // Replaces the fixture's handler with one that drops the only shared pointer the fixture
    // holds, while the chooser is still inside its own commit.
    chooser->SetFoldersChosenHandler([this](ostrevane::FolderListPtr& list) {
        answers.emplace_back(std::vector<ostrevane::FolderRecord>{});
        EXPECT_TRUE(list);
        chooser.reset();
    });
    ASSERT_TRUE(Ask());
    // The raw form pointer is taken first, because after the reset the fixture has no chooser left
    // to reach the form through.
    QWidget* form = &Form();
    Click("cmdCancel");
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(chooser);
    EXPECT_FALSE(form->isVisible());
    // Flushes deferred deletions; the form must then be gone from the top-level widgets, so the
    // chooser released it by deleteLater rather than leaving it behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QApplication::topLevelWidgets().indexOf(form) < 0);
}

// Enter on the search tab wants a picked line: without one it does not
// commit the tree's folder, which the tab does not show.
TEST_F(CommitTest, EnterOnTheSearchTabWithoutALineCommitsNothing) {
    ASSERT_TRUE(Ask());
    ShowTab(1);
    TypeSearch("Acme");
    // Enter in Search For with matches listed but none picked: no decision, the dialog stays up.
    Press(Control<QLineEdit>("txtSearchFor"), Qt::Key_Return);
    EXPECT_THAT(answers, IsEmpty());
    EXPECT_TRUE(chooser->Showing());
    PickLine(kAcme);
    // The same key after a line is picked commits that line.
    Press(Control<QLineEdit>("txtSearchFor"), Qt::Key_Return);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_THAT(*answers[0], ElementsAre(Record(kAcme)));
}

// OK on the search tab with no line picked commits the tree's selection, which at first show is
// the Inbox; the tab is still recorded as 1 and the Inbox goes to the front of the list.
TEST_F(CommitTest, OkOnTheSearchTabWithoutALineCommitsTheTree) {
    ASSERT_TRUE(Ask());
    ShowTab(1);
    TypeSearch("Acme");
    Click("cmdSelectedFolderOK");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_THAT(*answers[0], ElementsAre(Record(kInbox)));
    EXPECT_EQ(Get(keys::LastFolderTabShown), "1");
    EXPECT_EQ(MruList(), (std::vector<std::string>{kInbox, kGlobex, kApollo}));
}

// A pick already listed keeps the order, and is the node found again at
// the next show.
TEST_F(CommitTest, PickOfAListedFolderKeepsTheOrderAndIsSelectedNextTime) {
    ASSERT_TRUE(Ask());
    // The user has opened the branch: the next show finds the node again.
    ASSERT_TRUE(NodeAt("Personal Folders\\Projects\\Apollo"));
    ShowTab(1);
    TypeSearch("Apollo");
    PickLine(kApollo, true);
    EXPECT_EQ(MruList(), (std::vector<std::string>{kGlobex, kApollo}));
    // The log shows the pick compared with each entry in turn, Globex then Apollo, stopping at the
    // match, so the list keeps its order.
    EXPECT_THAT(Lines("ChooseOutlookFolder"),
                ElementsAre(std::string("Comparing ") + kApollo + " and " + kGlobex,
                            std::string("Comparing ") + kApollo + " and " + kApollo,
                            "Found it in the list"));
    ShowTab(0);
    // The second show's result is not checked; only its log and the restored selection are.
    Ask();
    EXPECT_THAT(Lines("ShowIt"), testing::Contains(std::string("Last folder chosen: ") + kApollo));
    ASSERT_TRUE(Tree().SelectedItem());
    EXPECT_EQ(Tree().SelectedItem()->FullPath(), "Personal Folders\\Projects\\Apollo");
}

// With no node selected OK gives the owner an empty list and leaves the
// recently used list as it was.
TEST_F(CommitTest, OkWithoutASelectedNodeSparesTheList) {
    ASSERT_TRUE(Ask());
    ShowTab(0);
    // Clears the tree selection directly, giving OK no node to commit.
    Tree().SetSelectedItem(nullptr);
    Click("cmdOk");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_THAT(*answers[0], IsEmpty());
    EXPECT_EQ(MruList(), (std::vector<std::string>{kGlobex, kApollo}));
}

// In several-folder mode a selected folder whose subtree is all ticked and
// has no nodes below it brings its direct subfolders after its own record.
TEST_F(CommitTest, SeveralFoldersBringDirectSubfolders) {
    // false selects several-folder mode, which the title reflects.
    ASSERT_TRUE(Ask(false));
    EXPECT_EQ(Form().windowTitle(), "Choose Folder(s)");
    // The folders are added after the show, so the Inbox node has no children loaded (checked
    // below) even though the profile now holds them.
    kit.Folder("\\\\Personal Folders\\Inbox\\Later")
        .Folder("\\\\Personal Folders\\Inbox\\Later\\Deep");
    kit.Folder("\\\\Personal Folders\\Inbox\\Soon");
    auto inbox = NodeAt("Personal Folders\\Inbox");
    ASSERT_TRUE(inbox);
    ASSERT_EQ(inbox->Children(), 0);
    inbox->SetChecked(true);
    Click("cmdOk");
    ASSERT_EQ(answers.size(), 1u);
    // Only the direct subfolders Later and Soon follow the Inbox; Deep, one level further down, is
    // not brought.
    EXPECT_THAT(*answers[0],
                ElementsAre(Record(kInbox), Record("\\\\Personal Folders\\Inbox\\Later"),
                            Record("\\\\Personal Folders\\Inbox\\Soon")));
}

TEST_F(CommitTest, FirstTabCommitsAnEntryWithoutLookingItUp) {
    // Gives entry 2 an entry id that names no folder.
    Set(keys::MRUEntryId(2), "DEADBEEF");
    ASSERT_TRUE(Ask());
    ShowTab(0);
    DoubleClick("txtMRUFolder2");
    ASSERT_EQ(answers.size(), 1u);
    // The first tab commits the stored ids as they are: the bad entry id comes back with Apollo's
    // store id and no box is shown, unlike the second tab's lookup in the bad-input cases.
    EXPECT_THAT(*answers[0],
                ElementsAre(ostrevane::FolderRecord{kApollo, "DEADBEEF", Record(kApollo).StoreID}));
    EXPECT_THAT(boxes, IsEmpty());
}

// Bad input gives its report or warning, raises nothing of itself, and
// leaves the dialog to end by Cancel with one empty decision. An index that
// could not be loaded is reported once: keystrokes add nothing to that.
TEST_F(CommitTest, BadInputLeavesTheDialogUsable) {
    using Reports_ = std::vector<ostrevane::Report>;
    // Builds the report a failed index load gives: the step number and reason in the message, code
    // 1, source Plovanex.LoadFolderList.
    auto loadFailure = [&](long step, const std::string& reason) {
        return ostrevane::Report{
            "Error occurred at line " + std::to_string(step) + ".  Reason: " + reason, 1,
            "Plovanex.LoadFolderList"};
    };
    const std::string file = IndexPath();
    // The built index is read once, whole, so cases can write cut or altered copies of it.
    const std::string fullIndex = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // The truncated case keeps the index up to this marker minus its last 4 characters, so the
    // file ends in the middle of the first row.
    const std::string firstRow = "<z:row FullName='Inbox'";
    // One bad input: before runs ahead of the show, act with the dialog open, reports checks the
    // report list, boxes lists the expected message-box texts and warnings the lines ShowIt must
    // log.
    struct Case {
        const char* name;
        std::function<void()> before;  // ahead of the show
        std::function<void()> act;     // with the dialog open
        std::function<void(const Reports_&)> reports;
        std::vector<std::string> boxes{};
        std::vector<std::string> warnings{};  // ShowIt's log lines
    };
    auto expectReports = [](Reports_ expected) {
        return [expected](const Reports_& got) { EXPECT_EQ(got, expected); };
    };
    // Empty, damaged and truncated files all fail at step 4 with the recordset error; only that
    // part of the message and the source are matched.
    auto expectLoadParse = [&](const Reports_& got) {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_THAT(got[0].message, HasSubstr("Error occurred at line 4.  Reason: Recordset "
                                              "cannot be created"));
        EXPECT_EQ(got[0].source, "Plovanex.LoadFolderList");
    };
    // With no index loaded, typing on the search tab must list nothing.
    auto typeSomething = [&] {
        ShowTab(1);
        TypeSearch("abc");
        EXPECT_THAT(SearchLines(), IsEmpty());
    };
    const std::string notFound =
        "Plovanex: Folder not found or permission not granted.  Please select another folder or "
        "choose Cancel and manually file this email.";
    std::vector<Case> cases = {
        {"index missing", [&] { std::filesystem::remove(file); }, typeSomething,
         expectReports({loadFailure(4, "The file \"" + file + "\" could not be opened.")})},
        {"index empty", [&] { WriteIndex(""); }, typeSomething, expectLoadParse},
        {"index damaged", [&] { WriteIndex("<xml><rs:data>\x01\x02</xml"); }, typeSomething,
         expectLoadParse},
        {"index truncated in a row",
         [&] { WriteIndex(fullIndex.substr(0, fullIndex.find(firstRow) + firstRow.size() - 4)); },
         typeSomething, expectLoadParse},
        {"index without rows",
         [&] {
             // Copies FolderList.xml from the index's folder over the index, giving a file that
             // opens but holds no rows; the load then reports the BOF/EOF error at step 5.
             std::filesystem::copy_file(
                 std::filesystem::path(file).parent_path() / "FolderList.xml", file,
                 std::filesystem::copy_options::overwrite_existing);
         },
         [&] {
             // The recordset is open, only empty: a search finds nothing.
             ShowTab(1);
             TypeSearch("a");
             EXPECT_THAT(SearchLines(), IsEmpty());
         },
         expectReports({loadFailure(
             5, "Either BOF or EOF is True: the operation requires a current record.")})},
        {"index lists a folder that is gone",
         [&] {
             std::string text = fullIndex;
             // "Clients\\Acme'" is 13 characters in the file; replacing 12 with the 12 of
             // "Clients\\Gone" keeps the closing quote, so the row stays well formed but names a
             // folder the profile lacks.
             text.replace(text.find("Clients\\Acme'"), 12, "Clients\\Gone");
             WriteIndex(text);
         },
         [&] {
             ShowTab(1);
             TypeSearch("Acme");
             // Double-clicking the listed path must fail its lookup: one report from
             // cmdSelectedFolderOK and the not-found box, nothing committed.
             PickLine("\\\\Personal Folders\\Clients\\Gone", true);
         },
         expectReports({{"Error occurred.  Could not retrieve folder from path "
                         "'\\\\Personal Folders\\Clients\\Gone'",
                         1, "Plovanex.cmdSelectedFolderOK"}}),
         {notFound}},
        {"folder name holding a backslash",
         [&] {
             // Past the profile's checks, as an older profile may hold it.
             kit.Folder("\\\\Personal Folders\\R D").SetName("\\\\Personal Folders\\R D", "R\\D");
             // Rebuilt after the rename, so the index lists the path with the backslash in the
             // last name.
             BuildIndex();
         },
         [&] {
             ShowTab(1);
             TypeSearch("R\\D");
             // The search shows that line, but picking it fails its lookup with the same report
             // and box as a folder that is gone.
             EXPECT_THAT(SearchLines(), ElementsAre("\\\\Personal Folders\\R\\D"));
             PickLine("\\\\Personal Folders\\R\\D", true);
         },
         expectReports({{"Error occurred.  Could not retrieve folder from path "
                         "'\\\\Personal Folders\\R\\D'",
                         1, "Plovanex.cmdSelectedFolderOK"}}),
         {notFound}},
        {"MRU entry whose ids name a deleted folder",
         [&] { Set(keys::MRUEntryId(2), "DEADBEEF"); },
         [&] {
             ShowTab(1);
             DoubleClick("txtMRU2Folder2");
         },
         expectReports(
             {{std::string("Error occurred.  Could not retrieve folder from MRU List: '") +
                   kApollo + "'",
               1, "Plovanex.cmdSelectedFolderOK"}}),
         {"Plovanex: Folder permission not granted or folder not found.  Please select another "
          "folder or choose Cancel and manually file this email."}},
    };
    // The profile changes under the form: the store of the last folder is
    // gone when the tree is loaded again.
    testkit::ProfileBuilder other("Other");
    other.Store("Personal Folders", "Other", "other@example.com")
        .Folder("\\\\Personal Folders\\Inbox", 0, mailstore::role::kInbox);
    // The fixture's application is kept so each case can put it back after this one swaps it.
    const auto mainApp = app;
    cases.push_back(
        {"last folder's store gone",
         [&, this] {
             // A first show commits the Team Desk Inbox, making it the last folder chosen, before
             // the application moves to a profile without that store.
             ASSERT_TRUE(Ask());
             ShowTab(0);
             ClickNode("Mailbox - Team Desk\\Inbox");
             Click("cmdOk");
             app = outlook::CreateApplication(other.Profile(), "11.0.8217");
             // The cache flush makes the next show load the tree again from the other profile.
             SetHalvox(keys::FlushOutlookFolderCachePlovanex, "True");
         },
         [&, this] {
             // The last folder's node cannot be found, so the selection falls back on the other
             // profile's Inbox, bold, keyed by its entry id, with no report but a warning in
             // ShowIt's log.
             auto selected = Tree().SelectedItem();
             ASSERT_TRUE(selected);
             EXPECT_EQ(selected->FullPath(), "Personal Folders\\Inbox");
             EXPECT_TRUE(selected->Bold());
             EXPECT_EQ(
                 selected->Key(),
                 other.Profile()->Folder(other.FolderId("\\\\Personal Folders\\Inbox")).entryId);
         },
         expectReports({}),
         {},
         {"Last folder chosen: \\\\Mailbox - Team Desk\\Inbox", "Warning: node not found"}});
    // Each of these texts typed as a search must match no line and raise no report.
    for (const char* text : {"*", "?", "[", "%", "'", "]*[", "'%'"}) {
        cases.push_back({text, [] {},
                         [this, text] {
                             ShowTab(1);
                             TypeSearch(text);
                             EXPECT_THAT(SearchLines(), IsEmpty());
                         },
                         expectReports({})});
    }
    cases.push_back({"300 characters", [] {},
                     [this] {
                         ShowTab(1);
                         TypeSearch(std::string(300, 'x'));
                         EXPECT_THAT(SearchLines(), IsEmpty());
                         // Clearing a search that matched nothing must bring lines back.
                         TypeSearch("");
                         EXPECT_FALSE(SearchLines().empty());
                     },
                     expectReports({})});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is built afresh per case because earlier cases delete or rewrite it.
        BuildIndex();
        SetMru(2, kApollo);
        NewChooser();
        c.before();
        // Cleared after before, so reports from a case's setup, such as the first show in the
        // store-gone case, are not counted.
        home.Capture().Clear();
        answers.clear();
        boxes.clear();
        boxOwners.clear();
        ASSERT_TRUE(Ask());
        c.act();
        // Bad input alone must commit nothing.
        EXPECT_THAT(answers, IsEmpty());
        c.reports(Reports());
        EXPECT_EQ(boxes, c.boxes);
        // Every box shown must have opened over this dialog's form.
        EXPECT_THAT(boxOwners, Each(Eq(&Form())));
        for (const auto& warning : c.warnings) {
            EXPECT_THAT(Lines("ShowIt"), testing::Contains(warning));
        }
        ASSERT_TRUE(chooser->Showing());
        // Cancel must still end the dialog, with one decision carrying an empty list.
        Click("cmdCancel");
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0]);
        EXPECT_THAT(*answers[0], IsEmpty());
        // Puts back the application the store-gone case replaced.
        app = mainApp;
    }
}

}  // namespace
}  // namespace chooser_test
