// The mail client's windows of the host: the explorer's models, the item
// window with the modules' controls, and the explorer window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>
#include <optional>
#include <stdexcept>

#include "common/error_text.h"
#include "host/explorer_window.h"
#include "host/folder_tree_model.h"
#include "host/inspector_window.h"
#include "host/item_list_model.h"
#include "host/tests/host_kit.h"
#include "host/tests/windows_fixture.h"
#include "platform/mailstore/profile_impl.h"
#include "platform/widgets/message_box.h"

namespace mailstore {

// Reaches the profile's private implementation for the raw SQLite handle. `DeniedFolders` uses
// this handle to install an authorizer on the same connection that the object model reads through.
struct ProfileTestAccess {
    static sqlite3* Connection(Profile& p) { return p.impl_->db->getHandle(); }
};

}  // namespace mailstore

namespace host_test {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using FolderTreeTest = WindowsTest;

// The three stores are read when the model is built. A store's folders are read only on
// `fetchMore`; until then the store reports children but zero rows.
TEST_F(FolderTreeTest, StoresFirstAndEachLevelWhenAsked) {
    host::FolderTreeModel model(app->GetNamespace("MAPI"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Personal Folders");
    EXPECT_EQ(model.index(2, 0).data().toString(), "Public Folders");
    QModelIndex personal = model.index(0, 0);
    EXPECT_TRUE(model.hasChildren(personal));
    EXPECT_TRUE(model.canFetchMore(personal));
    // Before the fetch, `hasChildren` is true, `canFetchMore` is true and `rowCount` is 0. After
    // the fetch, `canFetchMore` turns false.
    EXPECT_EQ(model.rowCount(personal), 0);
    model.fetchMore(personal);
    EXPECT_FALSE(model.canFetchMore(personal));
    EXPECT_EQ(model.index(0, 0, personal).data().toString(), "Inbox");
    // The tester walks every level it can fetch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Path lookup ignores case and reads the unfetched levels along the way. `clients\ACME` finds
    // the folder whose own path keeps its stored case, `Clients\Acme`.
    QModelIndex acme = model.IndexOfPath("\\\\Personal Folders\\clients\\ACME");
    ASSERT_TRUE(acme.isValid());
    EXPECT_EQ(model.Folder(acme)->FolderPath(), "\\\\Personal Folders\\Clients\\Acme");
    EXPECT_FALSE(model.hasChildren(acme));
    // The leading double backslash is optional: a path that starts with the store name resolves as
    // well.
    EXPECT_EQ(model.IndexOfPath("Mailbox - Team Desk\\Sent Items").data().toString(), "Sent Items");
    // An unknown folder under a known store, and an unknown store, both give an invalid index
    // rather than a partial match.
    EXPECT_FALSE(model.IndexOfPath("\\\\Personal Folders\\Nope").isValid());
    EXPECT_FALSE(model.IndexOfPath("\\\\Nope").isValid());
}

// Adds a second `Profile` object on the same profile file. Changes made through it do not pass
// through this process's object model, so the tree only sees them when it looks at the file again.
class FolderTreeFollowTest : public WindowsTest, protected testkit::DemoPaths {
  protected:
    // Collects the column-0 text of each row under `parent`, in row order. An invalid `parent`
    // yields the stores.
    static std::vector<std::string> Names(const QAbstractItemModel& model,
                                          const QModelIndex& parent) {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            out.push_back(model.index(row, 0, parent).data().toString().toStdString());
        }
        return out;
    }

    // Another object of the profile's file, as another window or add-in has.
    mailstore::ProfilePtr other = mailstore::Profile::Open("Default");
};

// Every level read so far follows the profile, whoever writes it: this
// process's object model (as a chooser's New Folder does) or another object
// of the file. Nothing is reset, and a look that finds no change sends nothing.
TEST_F(FolderTreeFollowTest, LoadedLevelsFollowAddsRenamesAndRemovals) {
    // The tester is in Fatal mode, so any inconsistent signal aborts the test.
    host::FolderTreeModel model(app->GetNamespace("MAPI"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0, changes = 0;
    // Resets and layout changes are counted together and must stay at zero. Every change has to
    // arrive as row inserts, row removals or data changes.
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++changes; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++changes; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // Looking up these paths reads their levels, so they count as loaded before the steps begin.
    // Apollo starts with no folders under it.
    ASSERT_TRUE(model.IndexOfPath(kAcme).isValid());
    ASSERT_TRUE(model.IndexOfPath(kZephyr).isValid());
    EXPECT_FALSE(model.hasChildren(model.IndexOfPath(kApollo)));
    // Taken before the steps because the last step removes this store by its id.
    const mailstore::Id team = other->Folder(kit.FolderId(kTeamInbox)).storeId;

    // Each step changes the file, calls `Refresh`, and compares the rows under `path`. An empty
    // `path` means the stores, and `names` left empty means the path must no longer resolve.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* path;
        std::optional<std::vector<std::string>> names;  // none: the path is gone
    } steps[] = {
        {"New Folder through this process",
         [&] { model.Folder(model.IndexOfPath(kClients))->Folders()->Add("Initech"); },
         kClients,
         {{"Acme", "Globex", "Initech"}}},
        {"a rename",
         [&] { other->RenameFolder(kit.FolderId(kGlobex), "Globex Corp"); },
         kClients,
         {{"Acme", "Globex Corp", "Initech"}}},
        {"a removal",
         [&] { other->DeleteFolder(kit.FolderId(kAcme)); },
         kClients,
         {{"Globex Corp", "Initech"}}},
        {"a folder under one that had none",
         [&] { other->AddFolder(kit.FolderId(kApollo), "Q1"); },
         kApollo,
         {{"Q1"}}},
        {"a folder removed with the levels read below it",
         [&] { other->DeleteFolder(kit.FolderId(kProjects)); }, kApollo, std::nullopt},
        {"a store added",
         [&] { other->AddStore("Archive Mail", mailstore::StoreKind::Personal, "Demo User", ""); },
         "",
         {{"Personal Folders", "Mailbox - Team Desk", "Public Folders", "Archive Mail"}}},
        {"a store removed",
         [&] { other->RemoveStore(team); },
         "",
         {{"Personal Folders", "Public Folders", "Archive Mail"}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // A single `Refresh` must bring the whole loaded tree up to date, including levels below
        // the one that changed.
        model.Refresh();
        QModelIndex at = model.IndexOfPath(step.path);
        if (!step.names) {
            EXPECT_FALSE(at.isValid());
            continue;
        }
        // The empty path resolves to the invalid root index, which is the one invalid index
        // accepted here.
        ASSERT_TRUE(at.isValid() || std::string(step.path).empty());
        EXPECT_EQ(Names(model, at), *step.names);
    }
    // Projects went away with the step that removed it, and with it Apollo and the `Q1` level read
    // below it.
    EXPECT_FALSE(model.IndexOfPath(kProjects).isValid());
    EXPECT_EQ(resets, 0);
    // A second look with nothing changed must send no change signals at all.
    const int sent = changes;
    model.Refresh();
    EXPECT_EQ(changes, sent);
}

// A folder deleted and another added under the same folder between two looks
// may share a row id; the new one is a new node, which opens the new folder.
TEST_F(FolderTreeFollowTest, AFolderOnAFreedRowIdIsANewNode) {
    host::FolderTreeModel model(app->GetNamespace("MAPI"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A plain index is enough here, because only rows below Clients change and Clients' own row
    // stays put.
    const QModelIndex clients = model.IndexOfPath(kClients);
    // The id of the new folder is kept so it can be deleted, and its reuse checked, below.
    const auto gone = other->AddFolder(kit.FolderId(kClients), "Initech");
    model.Refresh();
    const QPersistentModelIndex initech = model.IndexOfPath(std::string(kClients) + "\\Initech");
    ASSERT_TRUE(initech.isValid());

    other->DeleteFolder(gone);
    // The assertion confirms that SQLite actually handed the freed row id to `Hooli`; otherwise
    // this test would not cover a shared id.
    ASSERT_EQ(other->AddFolder(kit.FolderId(kClients), "Hooli"), gone);
    model.Refresh();
    // The persistent index to Initech becomes invalid, so the node was replaced and not renamed in
    // place.
    EXPECT_FALSE(initech.isValid());
    ASSERT_EQ(Names(model, clients), (std::vector<std::string>{"Acme", "Globex", "Hooli"}));
    auto hooli = model.Folder(model.index(2, 0, clients));
    ASSERT_TRUE(hooli);
    // The new node opens `Hooli` itself: its entry id matches `Hooli`'s, and it has no items.
    EXPECT_EQ(hooli->EntryID(), other->Folder(gone).entryId);
    EXPECT_EQ(hooli->Items()->Count(), 0);
}

// While it lives, the profile's own connection may not read the folders.
class DeniedFolders {
  public:
    // Installs the authorizer on construction and clears it on destruction.
    // `sqlite3_set_authorizer` replaces any authorizer already set on that connection.
    explicit DeniedFolders(mailstore::Profile& profile)
        : db_(mailstore::ProfileTestAccess::Connection(profile)) {
        sqlite3_set_authorizer(db_, &Deny, nullptr);
    }
    ~DeniedFolders() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    // Copying is deleted so that exactly one object clears the authorizer.
    DeniedFolders(const DeniedFolders&) = delete;
    DeniedFolders& operator=(const DeniedFolders&) = delete;

  private:
    // `SQLITE_DENY` makes preparing any statement that reads table `folders` fail with an error.
    // Every other action and table is allowed.
    static int Deny(void*, int action, const char* table, const char*, const char*, const char*) {
        return action == SQLITE_READ && table && std::string(table) == "folders" ? SQLITE_DENY
                                                                                 : SQLITE_OK;
    }
    sqlite3* db_;
};

// A folder whose subfolders could not be counted is read at the next look,
// which shows them.
TEST_F(FolderTreeFollowTest, AFailedCountIsTriedAgainAtTheNextLook) {
    // The folders of Clients are not yet read at this point. The denied read below is therefore
    // the model's first count of them.
    host::FolderTreeModel model(app->GetNamespace("MAPI"));
    const QModelIndex clients = model.IndexOfPath(kClients);
    ASSERT_TRUE(clients.isValid());
    {
        // Nothing in the file changes: only the failure itself may lead the
        // next look to read the level.
        DeniedFolders denied(*kit.Profile());
        // With the read denied, the model reports no children instead of throwing.
        EXPECT_FALSE(model.hasChildren(clients));
    }
    // The tester is attached only after the authorizer is gone, so its own walk of the model reads
    // normally.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // No folder changed, so only the remembered failure can make this look read Clients again.
    model.Refresh();
    EXPECT_TRUE(model.hasChildren(clients));
    EXPECT_EQ(Names(model, clients), (std::vector<std::string>{"Acme", "Globex"}));
}

class ItemListTest : public WindowsTest, protected testkit::DemoPaths {
  protected:
    // Maps a demo path to an object-model folder. The lookup needs both the folder's entry id and
    // its store's entry id.
    outlook::FolderPtr Folder(const std::string& path) {
        auto& p = *kit.Profile();
        auto row = p.Folder(kit.FolderId(path));
        return app->GetNamespace("MAPI")->GetFolderFromID(row.entryId,
                                                          p.Store(row.storeId).entryId);
    }
    // Collects the subject column of each row, in row order.
    static std::vector<std::string> Subjects(const host::ItemListModel& model) {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row) {
            out.push_back(
                model.index(row, host::ItemListModel::kSubject).data().toString().toStdString());
        }
        return out;
    }
};

// What arrives through this process shows at once; what leaves shows at the
// next look.
TEST_F(ItemListTest, FollowsTheFolder) {
    auto& profile = *kit.Profile();
    // An address the profile knows shows in the To column as its display name. An unknown address
    // shows unchanged.
    auto first = kit.Add(kAcme, {.subject = "first", .to = "lead@example.com; a@x.example"});
    host::ItemListModel model(kit.Profile());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetFolder(Folder(kAcme));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, host::ItemListModel::kTo).data().toString(),
              "Project Lead; a@x.example");
    EXPECT_FALSE(model.index(0, host::ItemListModel::kSent).data().toString().isEmpty());
    EXPECT_EQ(model.headerData(host::ItemListModel::kSent, Qt::Horizontal).toString(), "Sent");

    // Created in Sent Items so that the first step can move it into Acme.
    auto other = kit.Add(kSentItems, {.subject = "moved in"});
    // `look` marks a change that only shows after `Refresh`. Changes made through this process's
    // profile (moves in, copies, sends) show without one.
    const struct {
        const char* what;
        std::function<void()> change;
        bool look;
        std::vector<std::string> subjects;
    } steps[] = {
        {"a move in",
         [&] { profile.MoveItem(other, kit.FolderId(kAcme)); },
         false,
         {"first", "moved in"}},
        {"a copy in",
         [&] { profile.CopyItem(first, kit.FolderId(kAcme)); },
         false,
         {"first", "moved in", "first"}},
        {"a send",
         [&] {
             auto item = app->CreateItem(outlook::olMailItem);
             item->SetTo("lead@example.com");
             item->SetSubject("sent");
             item->SetSaveSentMessageFolder(Folder(kAcme));
             item->Send();
         },
         false,
         {"first", "moved in", "first", "sent"}},
        {"a move out",
         [&] { profile.MoveItem(first, kit.FolderId(kSentItems)); },
         true,
         {"moved in", "first", "sent"}},
        {"a move back",
         [&] { profile.MoveItem(first, kit.FolderId(kAcme)); },
         false,
         {"first", "moved in", "first", "sent"}},
    };
    // Each step runs the event loop first, so changes that arrive by queued signals are in place
    // before the rows are compared.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        LetRun();
        // After the move out, the row stays until `Refresh`. After the move back, the item returns
        // to row 0, ahead of rows that arrived before it.
        if (step.look) {
            model.Refresh();
        }
        EXPECT_EQ(Subjects(model), step.subjects);
    }
    // A null folder empties the model.
    model.SetFolder(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

class InspectorTest : public WindowsTest {
  protected:
    // Creates a new mail and opens a window on it, with a known To and the given subject.
    std::unique_ptr<host::InspectorWindow> Open(const std::string& subject = "") {
        auto window =
            std::make_unique<host::InspectorWindow>(*modules, app->CreateItem(outlook::olMailItem));
        window->Fill({.to = "lead@example.com", .subject = subject});
        return window;
    }
    template <typename T>
    static T* Find(QWidget* window, const char* name) {
        auto* found = window->findChild<T*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
};

TEST_F(InspectorTest, ShowsTheAccountsAndTheModulesControls) {
    auto window = Open();
    auto* from = Find<QComboBox>(window.get(), "cboFrom");
    // The From box lists the profile's two accounts, and the first one is selected by default.
    ASSERT_EQ(from->count(), 2);
    EXPECT_EQ(from->itemText(0), "user@example.com");
    EXPECT_EQ(from->itemText(1), "team@example.com");
    EXPECT_EQ(from->currentText(), "user@example.com");

    // The module adds one toolbar button and one menu entry. Triggering the entry records
    // `QvMenuAction:tag` once, and the window's opening was recorded once.
    auto* toolbar = Find<QToolBar>(window.get(), "toolbarModules");
    ASSERT_EQ(toolbar->actions().size(), 1);
    EXPECT_EQ(toolbar->actions()[0]->text(), RecordingModule::kButton);
    QMenu* actions = nullptr;
    for (QAction* entry : window->menuBar()->actions()) {
        if (entry->text() == RecordingModule::kMenu) {
            actions = entry->menu();
        }
    }
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->actions().size(), 1);
    EXPECT_EQ(actions->actions()[0]->text(), RecordingModule::kEntry);
    actions->actions()[0]->trigger();
    EXPECT_EQ(recorder->Count("QvMenuAction:tag"), 1);
    EXPECT_EQ(recorder->Count("QvInspectorOpen"), 1);
}

// The module works on the item of the window clicked, not the one opened last.
TEST_F(InspectorTest, AClickReachesTheModuleOnItsOwnMail) {
    // Both windows are open when the clicks happen, so the recorded subjects show which window's
    // item each click reached.
    auto first = Open("first");
    auto second = Open("second");
    Find<QToolBar>(first.get(), "toolbarModules")->actions()[0]->trigger();
    // `ClickButton` returns no value on success.
    EXPECT_EQ(second->ClickButton(RecordingModule::kButton), std::nullopt);
    EXPECT_THAT(recorder->clickedSubjects, ElementsAre("first", "second"));
    // When no button has the label given, `ClickButton` returns error text naming that label.
    EXPECT_THAT(*first->ClickButton("Nothing Such"), HasSubstr("no button 'Nothing Such'"));
}

TEST_F(InspectorTest, AModuleThatRaisesIsReportedAndTheWindowGoesOn) {
    // The exception thrown by the button handler is caught and reported; it does not end the
    // window.
    recorder->onButton = [] { throw std::runtime_error("the button broke"); };
    auto window = Open("still here");
    EXPECT_EQ(window->ClickButton(RecordingModule::kButton), std::nullopt);
    // Exactly one report is expected, from source `Ostrevane.ModuleHost` with code 1, carrying the
    // exception's text.
    auto reports = home.Capture().Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].source, "Ostrevane.ModuleHost");
    EXPECT_THAT(reports[0].message, HasSubstr("the button broke"));
    EXPECT_EQ(reports[0].code, 1);

    // The item is taken before Send, because the window hides after a successful send.
    auto item = window->Item();
    Find<QPushButton>(window.get(), "cmdSend")->click();
    LetRun();
    EXPECT_TRUE(item->Sent());
    EXPECT_THAT(FoldersWith("still here"), ElementsAre("\\\\Personal Folders\\Sent Items"));
    EXPECT_EQ(recorder->Count("QvInspectorClose"), 1);
    EXPECT_FALSE(window->isVisible());
}

// Each bad field gives the client's error in a box; the window keeps its
// text and nothing is sent. A name that does not resolve also stops the
// module's button: nobody picks a folder for a mail that cannot go.
TEST_F(InspectorTest, BadFieldsKeepTheWindowOpenWithItsText) {
    // The first two cases fail on a name or a sending mailbox and also stop the module's button.
    // An empty To fails on Send alone, and the button still reaches the module.
    const struct {
        const char* what;
        host::InspectorWindow::Fields fields;
        const char* error;
        bool stopsTheModule;
    } cases[] = {
        {"unknown name",
         {.to = "lead@example.com; Bob Smith", .subject = "s"},
         "'Bob Smith' is not recognised",
         true},
        {"a mailbox the profile lacks",
         {.from = "nobody@example.com", .to = "lead@example.com", .subject = "s"},
         "No mailbox of the profile sends as 'nobody@example.com'",
         true},
        {"nobody to send to", {.subject = "s"}, "at least one name", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> boxes;
        // Every box must be OK-only; the prompts are collected in order.
        platform::widgets::ScopedMessageBoxHook hook(
            [&](const std::string& prompt, int buttons, const std::string&) {
                EXPECT_EQ(buttons, platform::widgets::vbOKOnly);
                boxes.push_back(prompt);
                return platform::widgets::vbOK;
            });
        // The click count is taken before the window opens, because the recorder keeps its counts
        // across cases.
        const int clicks = recorder->Count("QvButtonAction");
        auto window = Open();
        window->Fill(c.fields);
        window->show();
        Find<QPushButton>(window.get(), "cmdSend")->click();
        // The button is tried after the failed Send, so its own check runs against fields already
        // known to be bad.
        Find<QToolBar>(window.get(), "toolbarModules")->actions()[0]->trigger();
        LetRun();
        // Two boxes, one from Send and one from the button, when the module is stopped; otherwise
        // just the one from Send.
        ASSERT_EQ(boxes.size(), c.stopsTheModule ? 2u : 1u);
        EXPECT_THAT(boxes[0], HasSubstr(c.error));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->Item()->Sent());
        // The To box still holds exactly what was filled, with no resolving or rewriting.
        EXPECT_EQ(Find<QLineEdit>(window.get(), "txtTo")->text().toStdString(), c.fields.to);
        EXPECT_EQ(recorder->Count("QvButtonAction") - clicks, c.stopsTheModule ? 0 : 1);
    }
}

TEST_F(InspectorTest, ClosingTellsTheModulesOnceAndDropsTheControls) {
    // Any save prompt is answered No, so closing never blocks.
    platform::widgets::ScopedMessageBoxHook notSaved(
        [](const std::string&, int, const std::string&) { return platform::widgets::vbNo; });
    auto window = Open();
    // The handle is taken before the close so that the module engine can be asked afterwards for
    // that window's controls.
    auto inspector = window->Inspector();
    window->show();
    window->close();
    LetRun();
    EXPECT_EQ(recorder->Count("QvInspectorClose"), 1);
    // The close drops every control the modules added to this window, and clears the active
    // window.
    EXPECT_TRUE(modules->Engine()->Controls(inspector).empty());
    EXPECT_EQ(app->ActiveInspector(), nullptr);
    // Destroying the window after it closed sends no second close notice.
    window.reset();
    EXPECT_EQ(recorder->Count("QvInspectorClose"), 1);
}

// A new mail's draft goes with a window closed on it untouched. A mail that
// was typed in, sent, filed or changed by anyone, or that held text when the
// window opened, stays.
TEST_F(InspectorTest, ClosingAnUntouchedNewMailRemovesItsDraft) {
    const auto profile = kit.Profile();
    // Save prompts are answered Yes and every other box OK. The typed cases are therefore kept by
    // saving.
    platform::widgets::ScopedMessageBoxHook boxes(
        [](const std::string&, int buttons, const std::string&) {
            return buttons == platform::widgets::vbYesNoCancel ? platform::widgets::vbYes
                                                               : platform::widgets::vbOK;
        });
    // `before` changes the item before the window exists, and `opening` runs in the module as the
    // window opens. `meanwhile` acts on the open window, and `kept` says whether the item survives
    // the close.
    const struct {
        const char* what;
        std::function<void(outlook::Item&)> before;   // before the window opens
        std::function<void(outlook::Item&)> opening;  // by a module as it opens
        std::function<void(host::InspectorWindow&)> meanwhile;
        bool kept;
        const char* folder;
    } cases[] = {
        {"untouched", nullptr, nullptr, nullptr, false, nullptr},
        {"Send pressed with nobody to send to", nullptr, nullptr,
         [](host::InspectorWindow& w) { Find<QPushButton>(&w, "cmdSend")->click(); }, false,
         nullptr},
        {"a box typed in", nullptr, nullptr,
         [](host::InspectorWindow& w) { QTest::keyClicks(Find<QLineEdit>(&w, "txtSubject"), "s"); },
         true, "\\\\Personal Folders\\Drafts"},
        {"another sender picked", nullptr, nullptr,
         [](host::InspectorWindow& w) { Find<QComboBox>(&w, "cboFrom")->setCurrentIndex(1); }, true,
         "\\\\Personal Folders\\Drafts"},
        {"sent", nullptr, nullptr,
         [](host::InspectorWindow& w) {
             w.Fill({.to = "lead@example.com"});
             EXPECT_EQ(w.Send(), std::nullopt);
         },
         true, "\\\\Personal Folders\\Sent Items"},
        {"filed by a module", nullptr, nullptr,
         [&](host::InspectorWindow& w) {
             const auto id = *profile->ItemByEntryId(w.Item()->EntryID());
             profile->MoveItem(id, kit.FolderId("\\\\Personal Folders\\Clients\\Acme"));
         },
         true, "\\\\Personal Folders\\Clients\\Acme"},
        {"changed by a module", nullptr, nullptr,
         [](host::InspectorWindow& w) { w.Item()->SetBillingInformation("billed"); }, true,
         "\\\\Personal Folders\\Drafts"},
        {"a draft that held text", [](outlook::Item& item) { item.SetSubject("saved before"); },
         nullptr, nullptr, true, "\\\\Personal Folders\\Drafts"},
        {"billing written by a module as it opens", nullptr,
         [](outlook::Item& item) { item.SetBillingInformation("billed"); }, nullptr, true,
         "\\\\Personal Folders\\Drafts"},
        {"a property written by a module as it opens", nullptr,
         [](outlook::Item& item) { item.ItemProperties()->Add("Filed", "no"); }, nullptr, true,
         "\\\\Personal Folders\\Drafts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = app->CreateItem(outlook::olMailItem);
        if (c.before) {
            c.before(*item);
        }
        // The entry id is read now, because the item may be gone after the close.
        const std::string entryId = item->EntryID();
        // Replaced on every case, so a case without `opening` clears the previous case's action.
        recorder->onInspectorOpen = c.opening;
        {
            // The window is destroyed at the end of this block, so every case starts with no mail
            // window open.
            auto window = std::make_unique<host::InspectorWindow>(*modules, item);
            window->show();
            if (c.meanwhile) {
                c.meanwhile(*window);
            }
            window->close();
            LetRun();
        }
        // An untouched draft that was deleted no longer resolves by its entry id.
        const auto id = profile->ItemByEntryId(entryId);
        ASSERT_EQ(id.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(profile->FolderPath(*profile->Item(*id).folderId), c.folder);
        }
    }
    // Six cases keep their mail in Drafts: typed in, another sender, changed by a module, text
    // before opening, billing on opening, and a property on opening.
    EXPECT_EQ(profile->ItemCount(kit.FolderId("\\\\Personal Folders\\Drafts")), 6);
}

// A module may close the window from its click and go on with the mail: the
// new draft stays for it, and the window goes only once the click is over.
TEST_F(InspectorTest, AWindowClosedDuringAModuleClickLeavesTheMailToTheModule) {
    // Each case files or bills the mail from inside a module click, after that click has closed
    // the window.
    const auto profile = kit.Profile();
    const struct {
        const char* what;
        std::function<void(mailstore::Id)> then;  // after the close, inside the click
        const char* folder;
    } cases[] = {
        {"files it",
         [&](mailstore::Id id) {
             profile->MoveItem(id, kit.FolderId("\\\\Personal Folders\\Clients\\Acme"));
         },
         "\\\\Personal Folders\\Clients\\Acme"},
        {"bills it",
         [&](mailstore::Id id) { profile->SetItemField(id, mailstore::ItemField::Billing, "b"); },
         "\\\\Personal Folders\\Drafts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window deletes itself on close, and `alive` watches for that deletion.
        auto* window = new host::InspectorWindow(*modules, app->CreateItem(outlook::olMailItem));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<host::InspectorWindow> alive(window);
        const auto id = *profile->ItemByEntryId(window->Item()->EntryID());
        // Posted deferred deletes are flushed inside the click, yet the window must still exist.
        // Its deletion waits until the click has returned.
        recorder->onButton = [&] {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive);
            c.then(id);
        };
        // The click succeeds even though the window closed inside it.
        EXPECT_EQ(window->ClickButton(RecordingModule::kButton), std::nullopt);
        LetRun();
        // Once the event loop runs, the window is gone, but the new mail stays where the module
        // left it.
        EXPECT_FALSE(alive);
        ASSERT_TRUE(profile->FindItem(id));
        EXPECT_EQ(profile->FolderPath(*profile->Item(id).folderId), c.folder);
    }
    EXPECT_TRUE(home.Capture().Reports().empty());
}

// A window closed with its boxes changed asks whether to save them: Yes
// writes every box to the mail, No leaves the mail as it was (a new one
// goes), Cancel keeps the window open. Unchanged, it asks nothing.
TEST_F(InspectorTest, ClosingWithChangesAsksWhetherToSave) {
    using namespace platform::widgets;
    // The new mail already has a stored row before the window opens, so its id can be looked up up
    // front.
    const auto profile = kit.Profile();
    // `subject` is the stored mail's subject after the close, and none means the mail was deleted.
    // `recipients` counts the stored recipients.
    const struct {
        const char* what;
        bool draft;  // opened on a saved draft, else on a new mail
        bool typed;
        int answer;
        bool open;
        std::optional<std::string> subject;  // the stored mail's; none: gone
        size_t recipients;
    } cases[] = {
        {"new, Yes", false, true, vbYes, false, "typed", 2},
        {"new, No", false, true, vbNo, false, std::nullopt, 0},
        {"new, Cancel", false, true, vbCancel, true, "", 0},
        {"draft, Yes", true, true, vbYes, false, "typed", 2},
        {"draft, No", true, true, vbNo, false, "saved before", 0},
        {"draft, Cancel", true, true, vbCancel, true, "saved before", 0},
        {"draft, unchanged", true, false, vbCancel, false, "saved before", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        ScopedMessageBoxHook hook(
            [&](const std::string& prompt, int buttons, const std::string& title) {
                ++asked;
                EXPECT_EQ(prompt, common::kSaveChangesQuestion);
                EXPECT_EQ(buttons, vbYesNoCancel);
                EXPECT_EQ(title, "Message");
                return c.answer;
            });
        // A draft gets a subject before the window opens. It then counts as a saved draft, which
        // the No answer keeps.
        auto item = app->CreateItem(outlook::olMailItem);
        if (c.draft) {
            item->SetSubject("saved before");
        }
        // A new mail already has a stored row before the window opens, so its id resolves here.
        const auto id = *profile->ItemByEntryId(item->EntryID());
        auto window = std::make_unique<host::InspectorWindow>(*modules, item);
        window->show();
        if (c.typed) {
            window->Fill({.from = "team@example.com",
                          .to = "lead@example.com",
                          .cc = "user@example.com",
                          .subject = "typed",
                          .body = "body text"});
        }
        window->close();
        LetRun();
        EXPECT_EQ(asked, c.typed ? 1 : 0);
        EXPECT_EQ(window->isVisible(), c.open);
        // `Snapshot` gives none once the mail is deleted. A new mail answered No is removed;
        // Cancel leaves it stored with an empty subject and the window open.
        const auto stored = profile->Snapshot(id);
        ASSERT_EQ(stored.has_value(), c.subject.has_value());
        if (stored) {
            EXPECT_EQ(stored->row.subject, *c.subject);
            EXPECT_EQ(stored->recipients.size(), c.recipients);
            EXPECT_EQ(profile->FolderPath(*stored->row.folderId), "\\\\Personal Folders\\Drafts");
            if (c.recipients > 0) {
                EXPECT_EQ(stored->row.body, "body text");
                EXPECT_EQ(stored->row.sendUsing, "team@example.com");
                EXPECT_EQ(stored->recipients[0].type, outlook::olTo);
                EXPECT_EQ(stored->recipients[1].type, outlook::olCC);
            }
        }
    }
}

// A module's click and a Send that fails write the boxes to the mail first;
// a close answered No still leaves the mail as it was when the window opened
// (a new one goes, a saved draft gets its fields back), and Yes keeps what
// was typed.
TEST_F(InspectorTest, NoAfterAClickLeavesTheMailAsItWas) {
    using namespace platform::widgets;
    const auto profile = kit.Profile();
    // Triggers the module's button and checks that it reached the module exactly once.
    const auto click = [this](host::InspectorWindow& w) {
        const int clicks = recorder->Count("QvButtonAction");
        Find<QToolBar>(&w, "toolbarModules")->actions()[0]->trigger();
        EXPECT_EQ(recorder->Count("QvButtonAction"), clicks + 1);
    };
    // With To set to `Nobody Known`, the name does not resolve, so Send fails and the mail stays
    // unsent.
    const auto send = [](host::InspectorWindow& w) {
        Find<QPushButton>(&w, "cmdSend")->click();
        EXPECT_FALSE(w.Item()->Sent());
    };
    // The cases answer No for both a new mail and a saved draft, after a click or a failed Send. A
    // new mail answered Yes is the counter-case.
    const struct {
        const char* what;
        bool draft;  // opened on a saved draft, else on a new mail
        const char* to;
        std::function<void(host::InspectorWindow&)> write;
        int answer;
        bool kept;
    } cases[] = {
        {"new, a module's click, No", false, "lead@example.com", click, vbNo, false},
        {"new, a Send that fails, No", false, "Nobody Known", send, vbNo, false},
        {"draft, a module's click, No", true, "lead@example.com", click, vbNo, true},
        {"draft, a Send that fails, No", true, "Nobody Known", send, vbNo, true},
        {"new, a module's click, Yes", false, "lead@example.com", click, vbYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        ScopedMessageBoxHook hook([&](const std::string& prompt, int buttons, const std::string&) {
            if (buttons != vbYesNoCancel) {
                return vbOK;
            }
            ++asked;
            EXPECT_EQ(prompt, common::kSaveChangesQuestion);
            return c.answer;
        });
        auto item = app->CreateItem(outlook::olMailItem);
        if (c.draft) {
            item->SetSubject("saved before");
            item->SetTo("user@example.com");
        }
        const auto id = *profile->ItemByEntryId(item->EntryID());
        // This snapshot is the state that a No answer must restore exactly.
        const auto before = profile->Snapshot(id);
        auto window = std::make_unique<host::InspectorWindow>(*modules, item);
        window->show();
        Find<QLineEdit>(window.get(), "txtTo")->setText(c.to);
        // The typed text is appended, so a draft's subject becomes `saved before typed` and a new
        // mail's becomes ` typed`.
        QTest::keyClicks(Find<QLineEdit>(window.get(), "txtSubject"), " typed");
        c.write(*window);
        // The stored subject already holds the typed text here, written by the click or the failed
        // Send before any close.
        EXPECT_THAT(profile->Item(id).subject, HasSubstr("typed"));
        window->close();
        LetRun();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(window->isVisible());
        const auto stored = profile->Snapshot(id);
        ASSERT_EQ(stored.has_value(), c.kept);
        if (!stored) {
            continue;
        }
        // No restores the snapshot field for field. Yes keeps ` typed` and the one recipient from
        // the To box.
        if (c.answer == vbNo) {
            EXPECT_EQ(*stored, *before);
        } else {
            EXPECT_EQ(stored->row.subject, " typed");
            EXPECT_EQ(stored->recipients.size(), 1u);
        }
    }
}

using ExplorerTest = WindowsTest;

TEST_F(ExplorerTest, MenusFoldersAndNewMail) {
    auto ns = app->GetNamespace("MAPI");
    auto explorer = app->OpenExplorer(ns->GetDefaultFolder(outlook::olFolderInbox));
    // The mail is added after the explorer opened but before its window, and the window lists it
    // from the start.
    kit.Add("\\\\Personal Folders\\Inbox", {.subject = "hello"});
    bool closed = false;
    {
        host::ExplorerWindow window(*modules, explorer);
        // The callback runs once the window has closed.
        window.OnClosed([&] { closed = true; });
        EXPECT_EQ(recorder->Count("QvExplorerOpen"), 1);
        EXPECT_EQ(window.windowTitle(), "Inbox - Ostrevane");
        ASSERT_EQ(window.Items().rowCount(), 1);
        EXPECT_EQ(window.Items().index(0, 0).data().toString(), "hello");

        // Without a property page registered, Tools > Options says so.
        std::vector<std::string> boxes;
        platform::widgets::ScopedMessageBoxHook hook(
            [&](const std::string& prompt, int buttons, const std::string&) {
                boxes.push_back(prompt);
                return buttons == platform::widgets::vbYesNoCancel ? platform::widgets::vbNo
                                                                   : platform::widgets::vbOK;
            });
        // Options finds no registered property page and shows one box saying so.
        auto* options = window.findChild<QAction*>("actOptions");
        ASSERT_TRUE(options);
        options->trigger();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_THAT(boxes[0], HasSubstr("No property page is registered"));
        ASSERT_TRUE(window.findChild<QAction*>("actNewMail"));
        // A fixed geometry gives the explorer a known centre, to compare with the mail window's.
        window.setGeometry(40, 30, 720, 540);
        window.show();
        // The mail window is found among top-level widgets by its object name `inspector`.
        window.findChild<QAction*>("actNewMail")->trigger();
        EXPECT_EQ(recorder->Count("QvInspectorOpen"), 1);
        EXPECT_NE(app->ActiveInspector(), nullptr);
        // The mail window opens over the explorer.
        QWidget* mail = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "inspector") {
                mail = top;
            }
        }
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->frameGeometry().center(), window.frameGeometry().center());
        // What is typed goes to To.
        ASSERT_TRUE(QTest::qWaitForWindowActive(mail));
        // Keyboard focus starts in To, so typing goes there without a click.
        ASSERT_EQ(QApplication::focusWidget(), mail->findChild<QLineEdit*>("txtTo"));
        QTest::keyClicks(QApplication::focusWidget(), "lead@example.com");
        EXPECT_EQ(mail->findChild<QLineEdit*>("txtTo")->text(), "lead@example.com");

        // `ShowFolder` updates the explorer's current folder and the item list, and returns false
        // for a path that does not resolve.
        EXPECT_TRUE(window.ShowFolder("\\\\Personal Folders\\Clients\\Globex"));
        EXPECT_EQ(explorer->CurrentFolder()->Name(), "Globex");
        EXPECT_EQ(window.Items().rowCount(), 0);
        EXPECT_FALSE(window.ShowFolder("\\\\Personal Folders\\Nope"));

        // Shown in the status bar as `source: message`.
        window.ShowReport({"it broke", 1, "Plovanex.Test"});
        EXPECT_EQ(window.statusBar()->currentMessage(), "Plovanex.Test: it broke");

        window.show();
        // Exit closes the open mail window, whose save prompt the hook answers No, and then the
        // explorer. Each module hears of each close once.
        window.findChild<QAction*>("actExit")->trigger();
        LetRun();
        EXPECT_TRUE(closed);
        EXPECT_EQ(recorder->Count("QvExplorerClose"), 1);
        EXPECT_EQ(recorder->Count("QvInspectorClose"), 1);
        EXPECT_EQ(app->ActiveExplorer(), nullptr);
    }
    // Destroying the window after Exit sends no second close notice.
    EXPECT_EQ(recorder->Count("QvExplorerClose"), 1);
}

// The mail windows open on screen, the last opened last.
std::vector<host::InspectorWindow*> MailWindows() {
    std::vector<host::InspectorWindow*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only visible windows count, so a closed window that is not yet deleted is left out.
        if (auto* mail = dynamic_cast<host::InspectorWindow*>(top); mail && mail->isVisible()) {
            out.push_back(mail);
        }
    }
    return out;
}

// A double-click, Enter or File > Open on a mail of the list shows it in a
// mail window: a draft saved on closing as it was saved, to edit and send
// with the modules' controls; a received or sent mail read-only, without
// Send or the modules' controls.
TEST_F(ExplorerTest, OpensTheMailOfTheList) {
    using namespace platform::widgets;
    using Paths = testkit::DemoPaths;
    // A mail received from the team account, for opening read-only.
    kit.Add(Paths::kInbox,
            {.subject = "received", .to = "user@example.com", .from = "team@example.com"});
    host::ExplorerWindow window(
        *modules,
        app->OpenExplorer(app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderInbox)));
    window.show();
    auto* list = window.findChild<QTableView*>("lstItems");
    ASSERT_TRUE(list);
    int asked = 0;
    // Every box is answered Yes and counted, including the save prompt on closing the new mail.
    ScopedMessageBoxHook yes([&](const std::string&, int, const std::string&) {
        ++asked;
        return vbYes;
    });
    {
        // Closing the filled new mail asks once and saves it to Drafts, which gives the draft
        // opened below.
        auto* mail = window.NewMail();
        mail->show();
        mail->Fill({.to = "lead@example.com", .cc = "user@example.com", .subject = "saved draft"});
        mail->close();
        LetRun();
        ASSERT_EQ(asked, 1);
    }
    // Each way of opening is tried on each mail. Only one mail window may be open at a time,
    // because each one is closed before the next.
    const struct {
        const char* how;
        std::function<void(int row)> open;
    } ways[] = {
        {"a double-click",
         [&](int row) {
             // A single click selects the row before the double-click lands on its centre.
             const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         }},
        {"Enter",
         [&](int row) {
             list->setCurrentIndex(list->model()->index(row, 0));
             QTest::keyClick(list, Qt::Key_Return);
         }},
        {"File > Open",
         [&](int row) {
             list->setCurrentIndex(list->model()->index(row, 0));
             window.findChild<QAction*>("actOpen")->trigger();
         }},
    };
    // The draft shows its To by the profile's display name and keeps its own sender. The received
    // mail shows display names and is read-only.
    const struct {
        const char* folder;
        const char* subject;
        const char* from;
        const char* to;
        bool readOnly;
    } mails[] = {
        {Paths::kDrafts, "saved draft", "user@example.com", "Project Lead", false},
        {Paths::kInbox, "received", "Team Desk", "Demo User", true},
    };
    for (const auto& way : ways) {
        for (const auto& mail : mails) {
            SCOPED_TRACE(std::string(way.how) + ", " + mail.subject);
            ASSERT_TRUE(window.ShowFolder(mail.folder));
            // The list is refreshed so that it holds the draft saved above.
            window.Items().Refresh();
            ASSERT_EQ(window.Items().rowCount(), 1);
            way.open(0);
            LetRun();
            const auto open = MailWindows();
            ASSERT_EQ(open.size(), 1u);
            QWidget* shown = open[0];
            EXPECT_EQ(shown->windowTitle().toStdString(), std::string(mail.subject) + " - Message");
            auto* subject = shown->findChild<QLineEdit*>("txtSubject");
            EXPECT_EQ(subject->text().toStdString(), mail.subject);
            EXPECT_EQ(subject->isReadOnly(), mail.readOnly);
            EXPECT_EQ(shown->findChild<QLineEdit*>("txtTo")->text().toStdString(), mail.to);
            auto* from = shown->findChild<QComboBox*>("cboFrom");
            EXPECT_EQ(from->currentText().toStdString(), mail.from);
            EXPECT_EQ(from->isEnabled(), !mail.readOnly);
            EXPECT_EQ(shown->findChild<QPushButton*>("cmdSend")->isVisible(), !mail.readOnly);
            EXPECT_EQ(shown->findChild<QToolBar*>("toolbarModules")->isVisible(), !mail.readOnly);
            shown->close();
            LetRun();
        }
    }
    // Opening and closing the unchanged windows asked nothing, so the only prompt was the one when
    // the draft was saved.
    EXPECT_EQ(asked, 1);

    // The draft is sent by a module's button, as a new mail would be.
    recorder->onButton = [this] { app->ActiveInspector()->CurrentItem()->Send(); };
    // `OpenItem` opens the row's mail and returns its window. The module's button sends it, and
    // the window goes once it is sent.
    ASSERT_TRUE(window.ShowFolder(Paths::kDrafts));
    auto* draft = window.OpenItem(0);
    ASSERT_TRUE(draft);
    QPointer<host::InspectorWindow> alive(draft);
    draft->findChild<QLineEdit*>("txtSubject")->setText("sent draft");
    EXPECT_EQ(draft->ClickButton(RecordingModule::kButton), std::nullopt);
    LetRun();
    // The sent draft is found only in Sent Items, and no copy stays in Drafts.
    EXPECT_FALSE(alive);
    EXPECT_THAT(FoldersWith("sent draft"), ElementsAre(Paths::kSentItems));

    // An empty draft stored before is no new mail: closed untouched, it stays.
    const auto empty = kit.Add(Paths::kDrafts, {.sent = false});
    // The sent draft has left Drafts, so the stored empty draft is its only row.
    window.Items().Refresh();
    ASSERT_EQ(window.Items().rowCount(), 1);
    auto* stored = window.OpenItem(0);
    ASSERT_TRUE(stored);
    stored->close();
    LetRun();
    EXPECT_TRUE(kit.Profile()->FindItem(empty));
    EXPECT_TRUE(home.Capture().Reports().empty());
}

// A second mail window opens off the first, not over it; a mail already
// open comes to the front in its own window.
TEST_F(ExplorerTest, MailWindowsOpenOffEachOther) {
    using Paths = testkit::DemoPaths;
    // Rows 0 and 1 of Inbox are these two mails, in the order they were added.
    kit.Add(Paths::kInbox, {.subject = "first"});
    kit.Add(Paths::kInbox, {.subject = "second"});
    host::ExplorerWindow window(
        *modules,
        app->OpenExplorer(app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderInbox)));
    window.setGeometry(40, 30, 720, 540);
    window.show();
    auto* first = window.OpenItem(0);
    auto* second = window.OpenItem(1);
    window.findChild<QAction*>("actNewMail")->trigger();
    ASSERT_TRUE(first && second);
    const auto open = MailWindows();
    ASSERT_EQ(open.size(), 3u);
    // Every pair of the three windows must be at least 20 pixels apart along x or y.
    for (size_t a = 0; a < open.size(); ++a) {
        for (size_t b = a + 1; b < open.size(); ++b) {
            const QPoint apart = open[a]->pos() - open[b]->pos();
            EXPECT_GE(std::max(std::abs(apart.x()), std::abs(apart.y())), 20) << a << " " << b;
        }
    }
    // Opening a mail that already has a window returns that window and opens none.
    EXPECT_EQ(window.OpenItem(0), first);
    EXPECT_EQ(MailWindows().size(), 3u);
}

// A note shows its first line after its source, if any, in the status bar;
// the tooltip holds it whole until the note goes.
TEST_F(ExplorerTest, NoteInTheStatusBar) {
    auto ns = app->GetNamespace("MAPI");
    host::ExplorerWindow window(*modules,
                                app->OpenExplorer(ns->GetDefaultFolder(outlook::olFolderInbox)));
    auto* bar = window.findChild<QStatusBar*>("statusBar");
    ASSERT_TRUE(bar);
    // Only the text up to the first line break is shown, after `source: ` when the source is not
    // empty. The tooltip holds the whole text, and `\r\n` counts as a break.
    const struct {
        ostrevane::Report note;
        const char* shown;
        const char* tip;
    } cases[] = {
        {{"it broke", 0, "Plovanex.Test"}, "Plovanex.Test: it broke", "Plovanex.Test: it broke"},
        {{"it broke", 0, ""}, "it broke", "it broke"},
        {{"first\nsecond", 0, "Plovanex.Test"},
         "Plovanex.Test: first",
         "Plovanex.Test: first\nsecond"},
        {{"first\r\nsecond\nthird", 0, ""}, "first", "first\r\nsecond\nthird"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.message);
        window.ShowReport(c.note);
        EXPECT_EQ(bar->currentMessage().toStdString(), c.shown);
        EXPECT_EQ(bar->toolTip().toStdString(), c.tip);
    }
    // Clearing the message also clears the tooltip.
    bar->clearMessage();
    EXPECT_TRUE(bar->toolTip().isEmpty());
}

// The explorer's tree follows another process and keeps what is selected
// and expanded; when the selected folder goes, or one above it, the folder
// above the rows that go is selected and the item list follows.
TEST_F(FolderTreeFollowTest, ExplorerKeepsSelectionAndExpansion) {
    auto ns = app->GetNamespace("MAPI");
    auto explorer = app->OpenExplorer(ns->GetDefaultFolder(outlook::olFolderInbox));
    // `plan` lies in Projects, so the list shows it once Projects becomes the current folder.
    kit.Add(kProjects, {.subject = "plan"});
    host::ExplorerWindow window(*modules, explorer);
    auto* tree = window.findChild<QTreeView*>("treeFolders");
    ASSERT_TRUE(tree);
    auto* model = dynamic_cast<host::FolderTreeModel*>(tree->model());
    ASSERT_TRUE(model);
    window.show();
    // Selecting Apollo expands the levels above it, which is why Projects is expanded below.
    ASSERT_TRUE(window.ShowFolder(kApollo));
    tree->expand(model->IndexOfPath(kClients));
    const QPersistentModelIndex clients = model->IndexOfPath(kClients);
    const QPersistentModelIndex projects = model->IndexOfPath(kProjects);
    ASSERT_TRUE(tree->isExpanded(projects));
    auto current = [&] {
        auto folder = model->Folder(tree->currentIndex());
        return folder ? folder->FolderPath() : std::string("(none)");
    };

    // Another process adds a folder; the next look shows it.
    ASSERT_EQ(Ostrevane({"folder", "add", kClients, "Initech"}).exitCode, 0);
    // No `Refresh` is called here; the window must pick up the other process's new folder by
    // itself, within 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Names(*model, clients) == std::vector<std::string>{"Acme", "Globex", "Initech"};
        },
        10000));
    EXPECT_TRUE(tree->isExpanded(clients));

    // `select` chooses a folder before the change, and none keeps the current selection. `current`
    // and `items` are the expected selection and list after one look.
    const struct {
        const char* what;
        const char* select;  // before the change; none: as it is
        std::function<void()> change;
        std::string current;
        std::vector<std::string> items;
    } steps[] = {
        {"a folder above the selection removed",
         nullptr,
         [&] { other->DeleteFolder(kit.FolderId(kClients)); },
         kApollo,
         {}},
        {"the selected folder renamed",
         nullptr,
         [&] { other->RenameFolder(kit.FolderId(kApollo), "Apollo II"); },
         std::string(kProjects) + "\\Apollo II",
         {}},
        {"the selected folder removed",
         nullptr,
         [&] { other->DeleteFolder(kit.FolderId(std::string(kProjects) + "\\Apollo II")); },
         kProjects,
         {"plan"}},
        {"a folder above the selected one removed",
         kZephyr,
         [&] { other->DeleteFolder(kit.FolderId(kProjects)); },
         kPersonal,
         {}},
        {"the selected store removed",
         kTeamInbox,
         [&] { other->RemoveStore(other->Folder(kit.FolderId(kTeamInbox)).storeId); },
         kPersonal,
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The chosen folder is shown before the change, so that the removal targets it or a folder
        // above it.
        if (step.select) {
            ASSERT_TRUE(window.ShowFolder(step.select));
        }
        step.change();
        // The selection moves to the folder above the removed rows. That is Projects for Apollo
        // II, and Personal Folders for Projects or the team store.
        model->Refresh();
        EXPECT_EQ(current(), step.current);
        EXPECT_EQ(explorer->CurrentFolder()->FolderPath(), step.current);
        // The title is the current folder's last path part, followed by ` - Ostrevane`.
        EXPECT_EQ(window.windowTitle().toStdString(),
                  step.current.substr(step.current.rfind('\\') + 1) + " - Ostrevane");
        std::vector<std::string> items;
        for (int row = 0; row < window.Items().rowCount(); ++row) {
            items.push_back(window.Items().index(row, 0).data().toString().toStdString());
        }
        EXPECT_EQ(items, step.items);
        // Projects stays expanded for as long as it exists.
        if (projects.isValid()) {
            EXPECT_TRUE(tree->isExpanded(projects));
        }
    }
    EXPECT_FALSE(projects.isValid());
}

// Exit asks for each changed mail window; Cancel stops it with the windows
// open, and the answers to the next try save one mail and drop the other.
TEST_F(ExplorerTest, ExitAsksForEachChangedMailWindow) {
    using namespace platform::widgets;
    const auto profile = kit.Profile();
    auto ns = app->GetNamespace("MAPI");
    host::ExplorerWindow window(*modules,
                                app->OpenExplorer(ns->GetDefaultFolder(outlook::olFolderInbox)));
    bool closed = false;
    window.OnClosed([&] { closed = true; });
    window.show();
    std::vector<QPointer<host::InspectorWindow>> mails;
    std::vector<mailstore::Id> ids;
    for (const char* subject : {"first", "second"}) {
        // Each new mail is filled, which marks it changed. Its stored id is recorded so the
        // answers can be checked against the store.
        auto* mail = window.NewMail();
        ASSERT_TRUE(mail);
        mail->show();
        mail->Fill({.to = "lead@example.com", .subject = subject});
        mails.emplace_back(mail);
        ids.push_back(*profile->ItemByEntryId(mail->Item()->EntryID()));
    }
    std::vector<int> answers = {vbCancel};
    int asked = 0;
    // Answers are taken in order from `answers`; `at` throws if more prompts come than answers.
    ScopedMessageBoxHook hook([&](const std::string& prompt, int, const std::string&) {
        EXPECT_EQ(prompt, common::kSaveChangesQuestion);
        return answers.at(asked++);
    });
    // Cancel on the first prompt stops Exit before the second window is asked. Both windows and
    // the explorer stay open.
    window.findChild<QAction*>("actExit")->trigger();
    LetRun();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(mails[0] && mails[0]->isVisible());
    EXPECT_TRUE(mails[1] && mails[1]->isVisible());

    // `asked` carries on from 1, so the next two prompts get Yes and then No. Closing the window
    // asks the same way Exit does.
    answers = {vbCancel, vbYes, vbNo};
    window.close();
    LetRun();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(mails[0]);
    EXPECT_FALSE(mails[1]);
    // The mail answered Yes is kept with its subject, and the one answered No is deleted.
    EXPECT_EQ(profile->Item(ids[0]).subject, "first");
    EXPECT_EQ(profile->FindItem(ids[1]), std::nullopt);
}

}  // namespace

}  // namespace host_test
