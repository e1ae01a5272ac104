/*
 * Tests the folder-picker and address-book dialogs by driving them while they wait modally. SetUp
 * fills a demo profile, opens an application and its namespace on it, and calls InstallQtDialogs;
 * TearDown resets the pick-folder and address-book hooks to nullptr so no test's dialogs carry
 * into the next. Each test calls Answer before the blocking call (PickFolder or AddressBook): the
 * queued lambda then runs inside the dialog's own event loop, finds the active modal dialog,
 * checks it and accepts or rejects it. ScopedFolderRequest sets what the next picker shows and
 * where it opens, and puts the previous request back when it leaves scope.
 */
#include "platform/widgets/platform_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "platform/testkit/profile_kit.h"
#include "platform/testkit/qt_windows.h"
#include "platform/testkit/testkit.h"

namespace {

class DialogsTest : public testkit::HomeTest {
  protected:
    // A QApplication must exist before any widget, so one is made per suite and only if none
    // exists yet; argc and argv are static because QApplication keeps references to them for its
    // whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "widgets_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }

    void SetUp() override {
        kit.Demo();
        // Demo must run first so the application opens over a profile that already has the demo
        // stores and folders the tests name.
        app = outlook::CreateApplication(kit.Profile(), "11.0.8217");
        ns = app->GetNamespace("MAPI");
        // Runs in every SetUp because TearDown clears the hooks after each test.
        platform::widgets::InstallQtDialogs();
    }
    void TearDown() override {
        outlook::InstallPickFolderHook(nullptr);
        mirelink::InstallAddressBookHook(nullptr);
    }

    // Runs `answer` on the modal dialog as soon as it shows.
    template <typename Dialog, typename Fn>
    void Answer(Fn answer) {
        // A zero-delay single shot runs only once an event loop processes events; here that loop
        // is the modal dialog's exec, started by the blocking call that follows Answer. `answer`
        // is copied into the lambda because Answer returns long before it runs.
        QTimer::singleShot(0, [answer] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            answer(*dialog);
        });
    }

    // The utils share the namespace's MAPIOBJECT, so the address book lists that profile's
    // entries.
    mirelink::MAPIUtilsPtr AddressBookUtils() {
        auto utils = mirelink::CreateMAPIUtils();
        utils->SetMAPIOBJECT(ns->MAPIOBJECT());
        return utils;
    }
    // Shared by both address-book tests; the title is checked later as the dialog's window title.
    const mirelink::AddressBookRequest request{.title = "Select addresses to associate",
                                               .toLabel = "Add"};

    // PickFolderAt builds a callable for the path, which is then applied to this test's namespace.
    outlook::FolderPtr PathFolder(const std::string& path) {
        return testkit::PickFolderAt(path)(ns);
    }

    testkit::ProfileBuilder kit;
    outlook::ApplicationPtr app;
    outlook::NameSpacePtr ns;
};

TEST_F(DialogsTest, PickFolderShowsTheTreeAndGivesTheChoice) {
    Answer<platform::widgets::PickFolderDialog>([](platform::widgets::PickFolderDialog& d) {
        // A path with no folder in the tree gives false and leaves the dialog open, so the next
        // call can still select a folder.
        EXPECT_FALSE(d.SelectPath("\\\\Personal Folders\\Nowhere"));
        EXPECT_TRUE(d.SelectPath("\\\\Personal Folders\\Projects\\Zephyr"));
        d.accept();
    });
    auto folder = ns->PickFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->FolderPath(), "\\\\Personal Folders\\Projects\\Zephyr");

    Answer<platform::widgets::PickFolderDialog>(
        [](platform::widgets::PickFolderDialog& d) { d.reject(); });
    // Rejecting the dialog makes PickFolder give nullptr rather than a folder.
    EXPECT_EQ(ns->PickFolder(), nullptr);
}

// The dialog says what its caller asks, opens over the caller's window and
// starts on the caller's folder, else a default folder the caller names,
// else the explorer's current folder, else the default store's Inbox.
TEST_F(DialogsTest, PickFolderAsksWhatTheCallerChoosesOverItsWindow) {
    using platform::widgets::FolderRequest;
    struct Case {
        const char* what;
        std::string path;
        // 0 in the cases where the caller names no default folder.
        int defaultFolder;
        const char* explorerOn;  // nothing: no explorer open
        std::string selected;
    };
    // Each case removes one source of the start folder. In the first, the path has no leading
    // backslashes yet still opens on Zephyr. In the second, Nowhere does not exist, so Sent Items
    // wins over the open explorer's Clients. In the third, no path or default is given, so the
    // explorer's folder wins. In the fourth, nothing is given at all.
    const Case cases[] = {
        {"the caller's folder", "Personal Folders\\Projects\\Zephyr", outlook::olFolderSentMail,
         "\\\\Personal Folders\\Clients", "\\\\Personal Folders\\Projects\\Zephyr"},
        {"a default folder when the caller's is gone", "\\\\Personal Folders\\Nowhere",
         outlook::olFolderSentMail, "\\\\Personal Folders\\Clients",
         "\\\\Personal Folders\\Sent Items"},
        {"the explorer's folder", "", 0, "\\\\Mailbox - Team Desk\\Inbox",
         "\\\\Mailbox - Team Desk\\Inbox"},
        {"the default store's Inbox", "", 0, nullptr, "\\\\Personal Folders\\Inbox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window lives for one case only, and the button it owns is the request's owner; the
        // test expects the dialog's parent to be that window, not the button.
        QWidget window;
        auto* button = new QPushButton(&window);
        window.show();
        outlook::ExplorerPtr explorer;
        if (c.explorerOn) {
            // Closed at the end of the case so a later case, the last above all, does not see this
            // explorer.
            explorer = app->OpenExplorer(PathFolder(c.explorerOn));
        }
        const platform::widgets::ScopedFolderRequest request(
            {.prompt = "Choose the folder for this test.",
             .owner = button,
             .path = c.path,
             .defaultFolder = c.defaultFolder});
        // Capturing by reference is sound because the lambda runs during the PickFolder call in
        // this same iteration.
        Answer<platform::widgets::PickFolderDialog>([&](platform::widgets::PickFolderDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Select Folder");
            EXPECT_EQ(d.findChild<QLabel*>("lblPrompt")->text(),
                      "Choose the folder for this test.");
            EXPECT_EQ(d.parentWidget(), &window);
            // The OK button must already be enabled before the test selects anything, since the
            // accepted folder comes from the start folder alone.
            EXPECT_TRUE(d.findChild<QDialogButtonBox*>("buttonBox")
                            ->button(QDialogButtonBox::Ok)
                            ->isEnabled());
            d.accept();
        });
        auto folder = ns->PickFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->FolderPath(), c.selected);
        if (explorer) {
            explorer->Close();
        }
    }
}

// Whatever the font, as a user's display settings make it.
TEST_F(DialogsTest, PickFolderShowsADozenFoldersWithoutScrolling) {
    // Restores the application font in its destructor, so a failing ASSERT that returns early
    // still leaves the next test with the usual font.
    struct ScopedFont {
        QFont previous = QApplication::font();
        ~ScopedFont() { QApplication::setFont(previous); }
    } font;
    QFont large = font.previous;
    // 24 pixels stands for a large font picked in display settings.
    large.setPixelSize(24);
    QApplication::setFont(large);
    platform::widgets::PickFolderDialog dialog(ns);
    dialog.show();
    // Lets the dialog apply its layout and sizes before row geometry is measured.
    QApplication::processEvents();
    auto* tree = dialog.findChild<QTreeWidget*>("treeFolders");
    ASSERT_TRUE(tree);
    // Walks the first twelve visible rows with indexBelow, starting from the first top-level row;
    // each row's rectangle must fit wholly inside the viewport.
    QModelIndex row = tree->model()->index(0, 0);
    for (int shown = 1; shown <= 12; ++shown) {
        ASSERT_TRUE(row.isValid()) << "the demo profile shows fewer than a dozen folders";
        EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(row))) << "folder " << shown;
        row = tree->indexBelow(row);
    }
    // A scroll value of 0 shows the rows fit as first shown, not because the view scrolled.
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

// The window that asked goes while the dialog waits: the dialog goes with
// it, and the answer is nothing.
TEST_F(DialogsTest, PickFolderGivesNothingWhenItsOwnerGoes) {
    // Made on the heap because the answer deletes it while the dialog waits.
    auto* window = new QWidget;
    window->show();
    const platform::widgets::ScopedFolderRequest request({.owner = window});
    Answer<platform::widgets::PickFolderDialog>([window](platform::widgets::PickFolderDialog& d) {
        EXPECT_EQ(d.parentWidget(), window);
        // Qt deletes a widget's children with it, so the dialog goes too, its modal wait ends and
        // PickFolder gives nullptr.
        delete window;
    });
    EXPECT_EQ(ns->PickFolder(), nullptr);
}

TEST_F(DialogsTest, FolderRequestScopesPutThePreviousBack) {
    using platform::widgets::CurrentFolderRequest;
    {
        const platform::widgets::ScopedFolderRequest outer({.prompt = "outer"});
        {
            const platform::widgets::ScopedFolderRequest inner({.prompt = "inner"});
            EXPECT_EQ(CurrentFolderRequest().prompt, "inner");
        }
        EXPECT_EQ(CurrentFolderRequest().prompt, "outer");
    }
    // With no request in scope, the current request has an empty prompt.
    EXPECT_EQ(CurrentFolderRequest().prompt, "");
}

TEST_F(DialogsTest, AddressBookGivesThePickedEntries) {
    auto utils = AddressBookUtils();
    Answer<platform::widgets::AddressBookDialog>([](platform::widgets::AddressBookDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Select addresses to associate");
        // Its title and every entry show whole: the title beside the title
        // bar's icon and buttons, the entries without scrolling sideways.
        const int titleBar = d.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 4 * titleBar);
        auto* entries = d.findChild<QListWidget*>("lstEntries");
        ASSERT_TRUE(entries);
        // A maximum of 0 means no entry is wider than the list, so there is nothing to scroll
        // sideways.
        EXPECT_EQ(entries->horizontalScrollBar()->maximum(), 0);
        d.SelectEntries({"team@example.com", "contact@acme.example"});
        // Adds the selected entries to recipient list 1; Item numbers from 1, so the two picks are
        // Item(1) and Item(2).
        d.AddSelected(1);
        d.accept();
    });
    auto picked = utils->AddressBook(request);
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->Count(), 2);
    EXPECT_EQ(picked->Item(1)->Name(), "Team Desk");
    EXPECT_EQ(picked->Item(2)->Name(), "Acme Contact");

    Answer<platform::widgets::AddressBookDialog>(
        [](platform::widgets::AddressBookDialog& d) { d.reject(); });
    // A rejected address book gives nullptr.
    EXPECT_EQ(utils->AddressBook(request), nullptr);
}

// The chosen list holds each entry once; a double-click on an entry adds it,
// and Delete, the key or the button, takes the selected chosen entries out.
TEST_F(DialogsTest, AddressBookChosenListTakesEachEntryOnceAndLetsItGo) {
    auto utils = AddressBookUtils();
    Answer<platform::widgets::AddressBookDialog>([](platform::widgets::AddressBookDialog& d) {
        d.show();
        auto* entries = d.findChild<QListWidget*>("lstEntries");
        auto* chosen = d.findChild<QListWidget*>("lstChosen");
        auto* remove = d.findChild<QPushButton*>("cmdDelete");
        // Without this check a missing control would be dereferenced; rejecting the dialog lets
        // AddressBook return so the test ends.
        if (!entries || !chosen || !remove) {
            ADD_FAILURE() << "a control is missing";
            d.reject();
            return;
        }
        // Delete starts disabled while the chosen list has nothing selected.
        EXPECT_FALSE(remove->isEnabled());
        const auto texts = [chosen] {
            QStringList shown;
            for (int i = 0; i < chosen->count(); ++i) {
                // section(' ', 0, 1) keeps the first two space-separated words, so "Team Desk"
                // followed by anything reads as "Team Desk".
                shown << chosen->item(i)->text().section(' ', 0, 1);
            }
            return shown.join(", ").toStdString();
        };
        d.SelectEntries({"team@example.com"});
        testkit::Press(d, "cmdList1");
        // The second press must not add the entry again.
        testkit::Press(d, "cmdList1");
        EXPECT_EQ(texts(), "Team Desk");

        // Clears the selection so each double-click below adds only the entry it hits.
        d.SelectEntries({});
        const auto doubleClick = [entries](const std::string& address) {
            for (int i = 0; i < entries->count(); ++i) {
                if (entries->item(i)->text().contains(QString::fromStdString(address))) {
                    const QPoint at = entries->visualItemRect(entries->item(i)).center();
                    // The single click first selects the row, as the first press of a real
                    // double-click would.
                    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, at);
                }
            }
        };
        doubleClick("contact@acme.example");
        doubleClick("lead@example.com");
        // Team Desk is already chosen, so this double-click adds nothing and the other two are
        // appended in click order.
        doubleClick("team@example.com");
        EXPECT_EQ(texts(), "Team Desk, Acme Contact, Project Lead");

        // Selecting a chosen entry is what enables Delete.
        chosen->setCurrentRow(0);
        EXPECT_TRUE(remove->isEnabled());
        chosen->setFocus();
        // The Delete key works only while the chosen list has focus; it removes row 0, Team Desk.
        QTest::keyClick(chosen, Qt::Key_Delete);
        EXPECT_EQ(texts(), "Acme Contact, Project Lead");
        // After that removal row 1 is Project Lead, which the button then takes out.
        chosen->setCurrentRow(1);
        remove->click();
        EXPECT_EQ(texts(), "Acme Contact");
        d.accept();
    });
    auto picked = utils->AddressBook(request);
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->Count(), 1);
    EXPECT_EQ(picked->Item(1)->Name(), "Acme Contact");
}

}  // namespace
