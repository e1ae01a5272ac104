/*
 * Tests the index builder end to end against a demo mail profile that the testkit builds in a
 * private home for each test. Most tests arrange settings, profile folders or template files, call
 * BuildIndex, RestoreIndexTemplate or a lower step directly, then check the index through a
 * recordset, along with the settings the build leaves, the captured reports and the trace lines.
 * Window tests queue clicks or checks that run only when the walk pauses for window messages. The
 * last group runs the built program as a child process to check its exit, the single-instance
 * lock, a killed build, running without a display and its priority. The fixture resets Program()
 * around every test, so no window or flag carries over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "common/index_row.h"
#include "common/settings_keys.h"
#include "indexer/frm_main.h"
#include "indexer/global.h"
#include "indexer/index_template.h"
#include "indexer/process_priority.h"
#include "platform/ado/recordset.h"
#include "platform/mirelink/mirelink.h"
#include "platform/os/os.h"
#include "platform/ostrevane/log_file.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/testkit.h"
#include "platform/widgets/message_box.h"

namespace {

namespace fs = std::filesystem;
namespace keys = common::keys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Row = std::pair<std::string, std::string>;  // name, path

// The built program. Its folder also holds the template that every test copies into the data
// folder and that restored templates are compared against.
const fs::path kKestrune = KESTRUNE_BIN;

// One QApplication serves the whole test binary. It is made on the first call and never deleted.
// argc and argv are static because Qt keeps references to them for the application's lifetime.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "indexer_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A file that is missing or cannot be opened reads as an empty string, since the stream fails
// without throwing. Binary mode keeps CR LF and NUL bytes as they are.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes the bytes unchanged. Binary mode keeps newlines and
// NULs untranslated.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Every record of an index, as the chooser's search list reads it.
std::vector<Row> IndexRows(const fs::path& file) {
    // Opened with the same provider string the chooser uses, so a file that opens here also opens
    // there.
    platform::ado::Recordset rs;
    rs.Open(file.string(), "Provider=MSPersist;");
    std::vector<Row> rows;
    // Values are unescaped, so tests compare folder names and paths as the profile holds them.
    for (; !rs.Eof(); rs.MoveNext()) {
        rows.emplace_back(common::UnescapeIndexValue(rs.Fields("FullName").Value()),
                          common::UnescapeIndexValue(rs.Fields("FolderPath").Value()));
    }
    return rows;
}

// The rows of the demo profile with IndexPublicFoldersWanted 0: store by
// store, depth-first, without the search folder "Unread Mail".
std::vector<Row> DemoRows() {
    // Each call adds a row in build order, because ElementsAreArray compares order as well as
    // content.
    std::vector<Row> rows;
    // The name is the text after the last backslash, and the path gets the "\\store\" prefix. For
    // "Clients\Acme" in Personal Folders this gives the name "Acme" and the path "\\Personal
    // Folders\Clients\Acme". A path with no backslash gives npos, and npos + 1 wraps to 0, so the
    // whole path becomes the name.
    auto add = [&rows](const std::string& store, const std::string& path) {
        rows.emplace_back(path.substr(path.find_last_of('\\') + 1), "\\\\" + store + "\\" + path);
    };
    // Parents come directly before their children, matching the depth-first walk. These are the 20
    // rows of the first store.
    for (const char* path : {"Inbox",
                             "Sent Items",
                             "Deleted Items",
                             "Drafts",
                             "Outbox",
                             "Junk E-mail",
                             "Calendar",
                             "Contacts",
                             "Journal",
                             "Notes",
                             "Tasks",
                             "Clients",
                             "Clients\\Acme",
                             "Clients\\Globex",
                             "Projects",
                             "Projects\\Apollo",
                             "Projects\\Zephyr",
                             "Archive",
                             "Archive\\2025",
                             "Archive\\2026"}) {
        add("Personal Folders", path);
    }
    // The second store has only two folders. With the flag at 0, the public store gives only
    // Favorites, which makes 23 rows in all.
    add("Mailbox - Team Desk", "Inbox");
    add("Mailbox - Team Desk", "Sent Items");
    add("Public Folders", "Favorites");
    return rows;
}

// Each test runs in its own testkit home, with a demo profile, a fresh template in the data folder
// and a hook that fails the test on any message box.
class KestruneTest : public testkit::HomeTest {
  public:
    // Settings are written before any build reads them. KeepGoingWanted "1" lets the walk go on,
    // DelayLength "0" keeps it from pausing long, and CurrentProfile names the default profile
    // with its prefix.
    void SetUp() override {
        EnsureApplication();
        // Clears flags, the timer id and the window pointer a previous test may have left in the
        // process-wide state.
        kestrune::Program() = {};
        fs::copy_file(kKestrune.parent_path() / "FolderList.xml", Data("FolderList.xml"));
        Save(keys::KeepGoingWanted, "1");
        Save(keys::DelayLength, "0");
        platform::settings::SaveSetting(keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                                        keys::CurrentProfile, "HalvoxSoftware - Default");
    }
    // Deferred deletions are flushed first, so windows that were unloaded with a pending delete
    // are destroyed before the one still registered is deleted. Deleting a null window pointer
    // does nothing.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete kestrune::Program().window;
        kestrune::Program() = {};
    }

    // Data folder 0 is the folder RestoreIndexTemplate checks and where the build writes
    // MyFolderList.xml.
    fs::path Data(const std::string& name) { return fs::path(helper_.GetDataFolder(0)) / name; }
    // Writes under application "Ostrevane", section Plovanex, which is where the build's
    // GetSetting and SaveSetting read and write.
    static void Save(const std::string& key, const std::string& value) {
        platform::settings::SaveSetting("Ostrevane", keys::SectionPlovanex, key, value);
    }
    // Returns nullopt for an absent key, so a test can tell a key the build never wrote from one
    // it wrote empty.
    static std::optional<std::string> Find(const std::string& key) {
        return platform::settings::Default().Find("Ostrevane", keys::SectionPlovanex, key);
    }
    // A window as Form_Load leaves it, without the priority and the timer.
    static kestrune::frmMain* LoadWindow() {
        // Registering the window as Program().window is what makes the build drive and unload it.
        // The priority and the timer that Form_Load would set are left out.
        auto* window = new kestrune::frmMain;
        kestrune::Program().window = window;
        return window;
    }
    // Clicks a button at the walk's next pause for window messages.
    static void ClickLater(QPushButton* button) {
        // A queued call runs only when events are processed, which means at the walk's pause for
        // window messages, not now.
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    }
    // Runs change at the walk's first pause for window messages, with the
    // window shown.
    static void DuringTheWalk(std::function<void()> change) {
        // With KestruneVisible "1" the window is shown during the walk. The change is queued on
        // the application object, so it runs at the walk's first event pause, after
        // RestoreIndexTemplate has already picked the template.
        Save(keys::KestruneVisible, "1");
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(change),
                                  Qt::QueuedConnection);
    }
    // Reports captured in the home through the settings helper, in the order they were made.
    std::vector<ostrevane::Report> Reports() { return home.Capture().Reports(); }

    // This helper is used only to find the data folder path.
    ostrevane::SettingsHelper helper_;
    // Tests add, rename or re-parent folders on this builder before building. The profile the
    // build logs on to reflects those changes.
    testkit::ProfileBuilder demo_ = std::move(testkit::ProfileBuilder().Demo());

  private:
    // Private, so that no test can lose it. A test that expects a box installs its own hook for
    // the box's scope.
    platform::widgets::ScopedMessageBoxHook noBoxes_{
        [](const std::string& prompt, int, const std::string& title) {
            ADD_FAILURE() << "message box " << title << ": " << prompt;
            return platform::widgets::vbCancel;
        }};
};

// Every form of CurrentProfile reaches the same profile: with the prefix,
// without it, and empty (the default profile).
class DemoBuildTest : public KestruneTest, public ::testing::WithParamInterface<const char*> {};

// With each form of CurrentProfile, the index holds exactly DemoRows in order. The build reports
// nothing, writes a single start and end trace line, and leaves RebuildingIndexStatus "0" and
// LoadRefreshWanted "1".
TEST_P(DemoBuildTest, WritesEveryIndexedFolderInStoreAndTreeOrder) {
    platform::settings::SaveSetting(keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                                    keys::CurrentProfile, GetParam());
    // A folder below the search folder. DemoRows has neither of them, so the search folder's whole
    // subtree must be left out.
    demo_.Folder("\\\\Personal Folders\\Unread Mail\\Below Search");

    kestrune::BuildIndex();

    EXPECT_THAT(Reports(), IsEmpty());
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
    const std::string text = ReadFile(Data("MyFolderList.xml"));
    // The file ends with "</xml>" followed by two CR LF pairs. On failure the last 20 bytes are
    // printed.
    EXPECT_TRUE(text.ends_with("</xml>\r\n\r\n")) << text.substr(text.size() - 20);
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(Find(keys::LoadRefreshWanted), "1");
    const auto lines = home.Capture().Lines();
    EXPECT_THAT(home.Capture().Texts(),
                ElementsAre("Rebuilding index...", "Index was rebuilt successfully."));
    // Trace lines are written as the application "Kestrune" with the source "Plovanex".
    EXPECT_EQ(lines.front().application, "Kestrune");
    EXPECT_EQ(lines.front().source, "Plovanex");
}

// Covers the full name, the name without the "HalvoxSoftware - " prefix, and an empty value.
INSTANTIATE_TEST_SUITE_P(ProfileForms, DemoBuildTest,
                         ::testing::Values("HalvoxSoftware - Default", "Default", ""));

// Names with XML-special characters and non-ASCII bytes must read back byte for byte. The first
// folder added here, with its child Below, is left out of the index altogether.
TEST_F(KestruneTest, NamesReadBackUnchangedAndAcuteALeavesOutItsSubtree) {
    // A quote, an ampersand, angle brackets and a TAB: characters the XML writer must escape.
    const std::string odd = "O'Neil & <Sons>\tLtd";
    const std::string zurich = "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC";
    const std::string team = "\\\\Mailbox - Team Desk\\";
    // The store refuses a TAB in a new name; an older file can still hold one.
    demo_.Folder(team + "\xC3\x81rea\\Below").Folder(team + zurich).Folder(team + "Odd");
    // The TAB name is set by renaming after the folder is made, because creating a folder with it
    // is refused.
    demo_.SetName(team + "Odd", odd);

    kestrune::BuildIndex();

    // Only the team store's rows are kept, so the demo's other stores do not affect the
    // comparison.
    std::vector<Row> rows;
    for (const auto& row : IndexRows(Data("MyFolderList.xml"))) {
        if (row.second.starts_with(team)) {
            rows.push_back(row);
        }
    }
    // Expected in the order the folders were added, with the left-out folder and its child absent.
    EXPECT_THAT(rows,
                ElementsAre(Row{"Inbox", team + "Inbox"}, Row{"Sent Items", team + "Sent Items"},
                            Row{zurich, team + zurich}, Row{odd, team + odd}));
    EXPECT_THAT(Reports(), IsEmpty());
}

// The index declares UTF-8, so a reader that checks it takes the file even
// when a folder's name holds bytes that are no UTF-8.
TEST_F(KestruneTest, NameThatIsNoUtf8IsWrittenAsUtf8) {
    // The profile holds a name whose bytes are not valid UTF-8. The index must still parse as
    // UTF-8 and carry a replacement in their place.
    const std::string team = "\\\\Mailbox - Team Desk\\";
    // As another program wrote it: the profile refuses to make such a name.
    demo_.Folder(team + "Cafe").SetName(team + "Cafe", "Caf\xE9");

    kestrune::BuildIndex();

    const std::string text = ReadFile(Data("MyFolderList.xml"));
    // Reading to the end makes the parser check well-formedness and decoding against the file's
    // declared encoding.
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    while (!xml.atEnd()) {
        xml.readNext();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The bytes the test expects the build to write in place of the invalid one.
    const std::string cafe = "Caf\xEF\xBF\xBD";
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ::testing::Contains(Row{cafe, team + cafe}));
    EXPECT_THAT(Reports(), IsEmpty());
}

// One public-folders case. The list gives the expected paths under the public store, in build
// order.
struct PublicCase {
    const char* name;
    const char* wanted;  // IndexPublicFoldersWanted; nullptr: absent
    std::vector<std::string> publicPaths;
};

// Lets gtest print the case by its name instead of its bytes.
void PrintTo(const PublicCase& c, std::ostream* os) {
    *os << c.name;
}

class PublicFoldersTest : public KestruneTest, public ::testing::WithParamInterface<PublicCase> {};

// A folder Zeta is added at the public store's top level. Unless the flag is "1", the walk of that
// store stops after Favorites, so neither the "All Public Folders" subtree nor Zeta appears.
TEST_P(PublicFoldersTest, RootOfAllPublicFoldersEndsItsCollectionUnlessWanted) {
    demo_.Folder("\\\\Public Folders\\Zeta");
    if (GetParam().wanted) {
        Save(keys::IndexPublicFoldersWanted, GetParam().wanted);
    }

    kestrune::BuildIndex();

    std::vector<std::string> paths;
    for (const auto& [name, path] : IndexRows(Data("MyFolderList.xml"))) {
        if (path.starts_with("\\\\Public Folders\\")) {
            // 17 is the length of the prefix "\\Public Folders\": two backslashes, 14 letters and
            // spaces, and one more backslash.
            paths.push_back(path.substr(17));
        }
    }
    EXPECT_THAT(paths, ElementsAreArray(GetParam().publicPaths));
}

// An absent flag and "0" give the same result. "1" indexes the root of all public folders, its
// child, and the folder that follows it.
INSTANTIATE_TEST_SUITE_P(Flags, PublicFoldersTest,
                         ::testing::Values(PublicCase{"Absent", nullptr, {"Favorites"}},
                                           PublicCase{"Zero", "0", {"Favorites"}},
                                           PublicCase{
                                               "One",
                                               "1",
                                               {"Favorites", "All Public Folders",
                                                "All Public Folders\\Announcements", "Zeta"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls ProcessNextStore directly on store 1 with no pause, as BuildIndex would after logging on.
TEST_F(KestruneTest, KeepGoingWantedZeroStopsAfterTheFirstFolderAndWritesNothing) {
    auto session = mirelink::CreateSession();
    session->Logon("Default");
    Save(keys::KeepGoingWanted, "0");
    // Set as BuildIndex sets it at its start, so clearing it can be observed.
    kestrune::Program().keepGoing = true;
    std::string expected;
    // Only the first folder's row is returned: the walk reads KeepGoingWanted after that folder
    // and stops.
    common::AppendIndexRow(expected, "Inbox", "\\\\Personal Folders\\Inbox");
    EXPECT_EQ(kestrune::ProcessNextStore(session->Stores(), 1, 0), expected);
    EXPECT_FALSE(kestrune::Program().keepGoing);
    // Why it stopped is told once, as a note.
    const auto stopped = [](const char* value) {
        return ostrevane::Report{std::string("The index was not rebuilt: KeepGoingWanted is ") +
                                     value +
                                     "; the add-in writes 1 when it opens an explorer and 0 at "
                                     "its shut-down, which stops a build",
                                 0, "Plovanex.DescendThruFolders"};
    };
    EXPECT_THAT(Reports(), ElementsAre(stopped("0")));

    // An absent key reads 0 too: the build ends without touching the index,
    // as on a new home where no add-in ran.
    home.Capture().Clear();
    // Without the key, the whole build must stop before writing, as though the value were 0.
    platform::settings::Default().Delete("Ostrevane", keys::SectionPlovanex, keys::KeepGoingWanted);
    // Any content that survives unchanged proves the index was not touched.
    WriteFile(Data("MyFolderList.xml"), "old index");
    kestrune::BuildIndex();
    EXPECT_EQ(ReadFile(Data("MyFolderList.xml")), "old index");
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(Find(keys::LoadRefreshWanted), "1");
    // Only the start line is traced, with no success line.
    EXPECT_THAT(home.Capture().Texts(), ElementsAre("Rebuilding index..."));
    EXPECT_THAT(Reports(), ElementsAre(stopped("not set, which counts as 0")));
}

// A KeepGoingWanted that is no number stops the build as Cancel does, with
// one report of why.
TEST_F(KestruneTest, UnreadableKeepGoingWantedStopsTheBuildAndIsReported) {
    const struct {
        const char* value;
        const char* reason;
    } cases[] = {{"abc", "Type mismatch"}, {"", "Type mismatch"}, {"99999", "Overflow"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        WriteFile(Data("MyFolderList.xml"), "old index");
        Save(keys::KeepGoingWanted, c.value);
        // Reset to "0" for every case, so seeing "1" afterwards shows that this build wrote it.
        Save(keys::LoadRefreshWanted, "0");
        // Each case checks only its own reports and trace lines.
        home.Capture().Clear();

        kestrune::BuildIndex();

        EXPECT_EQ(ReadFile(Data("MyFolderList.xml")), "old index");
        EXPECT_THAT(Reports(), ElementsAre(ostrevane::Report{
                                   std::string("Error occurred at line 24.  Reason: ") + c.reason,
                                   1, "Plovanex.DescendThruFolders"}));
        EXPECT_THAT(home.Capture().Texts(), ElementsAre("Rebuilding index..."));
        EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
        EXPECT_EQ(Find(keys::LoadRefreshWanted), "1");
    }
}

// Cancel, clicked at the first pause, stops the walk. The old index stays, the window is unloaded,
// and the user's visibility choice is left alone.
TEST_F(KestruneTest, CancelDuringTheWalkLeavesTheOldIndex) {
    WriteFile(Data("MyFolderList.xml"), "old index");
    Save(keys::KestruneVisible, "1");
    // QPointer shows whether the window object still exists after the build.
    QPointer<kestrune::frmMain> window = LoadWindow();
    ClickLater(window->cmdCancel);

    kestrune::BuildIndex();

    EXPECT_EQ(ReadFile(Data("MyFolderList.xml")), "old index");
    EXPECT_EQ(kestrune::Program().window, nullptr);
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(Find(keys::LoadRefreshWanted), "1");
    EXPECT_EQ(Find(keys::KestruneVisible), "1");
    EXPECT_THAT(Reports(), IsEmpty());
}

// Hide hides the window and saves KestruneVisible "0", but the build goes on to write the full
// index. The window is then unloaded with its final captions.
TEST_F(KestruneTest, HideLetsTheBuildFinishAndTheEndClosesTheWindow) {
    Save(keys::KestruneVisible, "1");
    QPointer<kestrune::frmMain> window = LoadWindow();
    ClickLater(window->cmdHide);

    kestrune::BuildIndex();

    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
    EXPECT_EQ(Find(keys::KestruneVisible), "0");
    EXPECT_EQ(kestrune::Program().window, nullptr);
    // Unloaded yet still alive: its deletion is deferred and happens when TearDown flushes
    // deferred deletes.
    ASSERT_TRUE(window);  // unloaded, not yet deleted
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->lblWorkingOn->text(), "Done.  The index was rebuilt successfully.");
    EXPECT_EQ(window->cmdCancel->text(), "&Close");
    EXPECT_EQ(window->lblStoreCount->text(), "");
    EXPECT_EQ(window->lblFolderCount->text(), "");
}

// Shown while the user works in another window, the window opens in the
// middle of the screen's room, all of it on the screen, and the user's
// window keeps the focus.
TEST_F(KestruneTest, WindowShowsMidScreenWithoutTakingTheFocus) {
    // A window of the user's own that is active before the build starts.
    QWidget user;
    user.setGeometry(0, 0, 200, 150);
    user.show();
    user.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&user));
    Save(keys::KestruneVisible, "1");
    QPointer<kestrune::frmMain> window = LoadWindow();
    // Proves the queued check actually ran during the build, since it runs only at an event pause.
    bool looked = false;
    // At the walk's first pause for window messages.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            looked = true;
            // An ASSERT here returns only from the lambda. The checks after it are then skipped,
            // and the build goes on.
            ASSERT_TRUE(window && window->isVisible());
            const QRect room = window->screen()->availableGeometry();
            // The whole frame, title bar included, lies within the screen's available area.
            EXPECT_TRUE(room.contains(window->frameGeometry()))
                << window->frameGeometry().x() << "," << window->frameGeometry().y();
            const QPoint off = window->frameGeometry().center() - room.center();
            // The frame's centre is within 40 pixels, counted along x plus y, of the available
            // area's centre.
            EXPECT_LE(off.manhattanLength(), 40) << off.x() << "," << off.y();
            // The window was shown without being activated.
            EXPECT_EQ(QApplication::activeWindow(), &user);
        },
        Qt::QueuedConnection);

    kestrune::BuildIndex();

    EXPECT_TRUE(looked);
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
}

// Checks each control's object name and caption. Group boxes carry their caption in "title", all
// other controls in "text".
TEST_F(KestruneTest, WindowHasTheControlsAndCaptions) {
    kestrune::frmMain window;
    EXPECT_EQ(window.windowTitle(), "Plovanex");
    const std::vector<std::pair<const char*, const char*>> controls = {
        {"frameProgress", "Progress"},   {"cmdHide", "&Hide"},
        {"lblStoreCount", "Store: "},    {"lblFolderCount", "Folder:"},
        {"lblWorkingOn", "Working on:"}, {"cmdCancel", "&Cancel"}};
    for (const auto& [name, caption] : controls) {
        auto* control = window.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property(control->inherits("QGroupBox") ? "title" : "text").toString(),
                  caption)
            << name;
    }
    EXPECT_TRUE(window.findChild<QLabel*>("Label1")->text().startsWith(
        "The index is being built, and the progress is shown below.  Outlook"));
}

// The box opens over the window it is about.
TEST_F(KestruneTest, HideThatCannotSaveShowsTheErrorBox) {
    // A standalone window, not registered as the program's window, with Hide clicked directly.
    kestrune::frmMain window;
    window.show();
    std::vector<std::string> boxes;
    // This hook takes the owner argument, so it can check that the box is parented to the window.
    platform::widgets::ScopedMessageBoxHook answer(
        [&boxes, &window](const std::string& prompt, int buttons, const std::string& title,
                          QWidget* owner) {
            EXPECT_EQ(buttons, platform::widgets::vbOKCancel);
            EXPECT_EQ(owner, &window);
            // The first 25 characters are "Error occurred.  Reason: ": 15 for "Error occurred.",
            // two spaces, then "Reason: " with its trailing space.
            boxes.push_back(title + ": " + prompt.substr(0, 25));
            return platform::widgets::vbOK;
        });
    // A settings file that is a folder cannot be opened.
    const fs::path broken = home.Path() / "broken";
    fs::create_directories(broken / "settings.db");
    const std::string previous = home.Path().string();
    ::setenv("OSTREVANE_HOME", broken.c_str(), 1);
    window.cmdHide->click();
    ::setenv("OSTREVANE_HOME", previous.c_str(), 1);

    EXPECT_THAT(boxes, ElementsAre("Plovanex.Kestrune.cmdHide: Error occurred.  Reason: "));
    // The window is not hidden when its setting could not be saved.
    EXPECT_TRUE(window.isVisible());
}

// One way for the build to fail. arrange runs before the window is loaded and the build starts.
struct ErrorCase {
    const char* name;
    std::function<void(KestruneTest&)> arrange;
    std::vector<ostrevane::Report> reports;  // each message compared by its start
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorRoadTest : public KestruneTest, public ::testing::WithParamInterface<ErrorCase> {};

// On every failure path the build reports the expected sequence, keeps the old index and resets
// RebuildingIndexStatus. It also unloads the window, leaves KestruneVisible "0" and never traces
// the success line.
TEST_P(ErrorRoadTest, ReportsLeavesTheOldIndexAndEndsTheBuild) {
    WriteFile(Data("MyFolderList.xml"), "old index");
    GetParam().arrange(*this);
    QPointer<kestrune::frmMain> window = LoadWindow();

    kestrune::BuildIndex();

    const auto reports = Reports();
    // The count is asserted first, so the loop below cannot index past either list.
    ASSERT_EQ(reports.size(), GetParam().reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& want = GetParam().reports[i];
        EXPECT_TRUE(reports[i].message.starts_with(want.message)) << reports[i].message;
        EXPECT_EQ(reports[i].code, want.code) << reports[i].message;
        EXPECT_EQ(reports[i].source, want.source) << reports[i].message;
    }
    // Checked only while the index is still a regular file. One case puts a folder in its place.
    if (fs::is_regular_file(Data("MyFolderList.xml"))) {
        EXPECT_EQ(ReadFile(Data("MyFolderList.xml")), "old index");
    }
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(kestrune::Program().window, nullptr);
    EXPECT_EQ(Find(keys::KestruneVisible), "0");
    EXPECT_THAT(home.Capture().Texts(),
                ::testing::Not(::testing::Contains("Index was rebuilt successfully.")));
}

// The source of reports made inside BuildIndex itself.
const char kBuild[] = "Plovanex.BuildIndex";

INSTANTIATE_TEST_SUITE_P(
    Roads, ErrorRoadTest,
    ::testing::Values(
        ErrorCase{"MissingProfile",
                  [](KestruneTest&) {
                      // A profile that does not exist: logon fails, and a note naming the profile
                      // follows the error.
                      platform::settings::SaveSetting(
                          keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                          keys::CurrentProfile, "HalvoxSoftware - Nobody");
                  },
                  {{"Error occurred at line number 84.  Reason: Mail profile ", 1, kBuild},
                   {"Profile Name: Nobody", 0, kBuild}}},
        ErrorCase{"FolderInsideItself",
                  [](KestruneTest& t) {
                      // A folder made its own parent: the profile cannot be opened, and the same
                      // logon error is reported.
                      t.demo_.SetParent("\\\\Personal Folders\\Inbox",
                                        "\\\\Personal Folders\\Inbox");
                  },
                  {{"Error occurred at line number 84.  Reason: Mail profile ", 1, kBuild},
                   {"Profile Name: Default", 0, kBuild}}},
        ErrorCase{"ChainDeeperThanFoldersNest",
                  [](KestruneTest& t) {
                      // One level more than the walk allows below Archive. Compare the deepest
                      // test below, which uses one level less.
                      t.demo_.NestedChain("\\\\Personal Folders\\Archive",
                                          mailstore::kMaxFolderDepth);
                  },
                  {{"Error occurred at line number 84.  Reason: Mail profile ", 1, kBuild},
                   {"Profile Name: Default", 0, kBuild}}},
        ErrorCase{"TemplateSpoiltDuringTheWalk",
                  [](KestruneTest& t) {
                      // Both reports come from BuildIndex, not from SaveIndexFile, so the template
                      // is checked again when it is filled, after RestoreIndexTemplate has passed
                      // it.
                      t.DuringTheWalk([&t] { WriteFile(t.Data("FolderList.xml"), "<xml/>"); });
                  },
                  {{"Error occurred at line number 20.  Reason: The index template holds no "
                    "\"*** My Folder List ***\" marker.",
                    1, kBuild},
                   {"Profile Name: Default", 0, kBuild}}},
        // A template cut during the walk makes no whole index: the old one
        // stays, and the cause is reported once.
        ErrorCase{"TemplateCutDuringTheWalk",
                  [](KestruneTest& t) {
                      // The +8 keeps the template through "List ***" and cuts it right after the
                      // marker.
                      t.DuringTheWalk([&t] {
                          const std::string good = ReadFile(t.Data("FolderList.xml"));
                          // The template is rewritten between the restore and the fill, so the
                          // check that rejects it is SaveIndexFile's read-back of the new index.
                          WriteFile(t.Data("FolderList.xml"),
                                    good.substr(0, good.find("List ***") + 8));
                      });
                  },
                  {{"Error occurred.  Reason: The new index would not open, so the old one is "
                    "kept: Recordset cannot be created: the source XML is incomplete or invalid",
                    1, "Plovanex.SaveIndexFile"},
                   {"Error Info: Trying to write to ", 1, "Plovanex.SaveIndexFile"}}},
        // The new index reads back with as many rows as were written, and
        // is well-formed, or the old one stays.
        ErrorCase{"TemplateWithTwoMarkersDuringTheWalk",
                  [](KestruneTest& t) {
                      // A doubled marker fills the 23 demo rows in twice. The read-back finds 46
                      // where 23 were written, and the old index stays.
                      t.DuringTheWalk([&t] {
                          const std::string good = ReadFile(t.Data("FolderList.xml"));
                          const std::string marker = "*** My Folder List ***";
                          WriteFile(t.Data("FolderList.xml"),
                                    good.substr(0, good.find(marker)) + marker + marker +
                                        good.substr(good.find(marker) + marker.size()));
                      });
                  },
                  {{"Error occurred.  Reason: The new index reads back with 46 rows where 23 "
                    "were written, so the old one is kept",
                    1, "Plovanex.SaveIndexFile"},
                   {"Error Info: Trying to write to ", 1, "Plovanex.SaveIndexFile"}}},
        ErrorCase{"TemplateGrownWithNulsDuringTheWalk",
                  [](KestruneTest& t) {
                      t.DuringTheWalk([&t] {
                          // Trailing NULs make an index the recordset refuses. The report names
                          // the offset of the first NUL.
                          WriteFile(t.Data("FolderList.xml"),
                                    ReadFile(t.Data("FolderList.xml")) + std::string(1000, '\0'));
                      });
                  },
                  {{"Error occurred.  Reason: The new index would not open, so the old one is "
                    "kept: Recordset cannot be created: the source XML is incomplete or invalid "
                    "(a NUL character at offset ",
                    1, "Plovanex.SaveIndexFile"},
                   {"Error Info: Trying to write to ", 1, "Plovanex.SaveIndexFile"}}},
        ErrorCase{"TemplateMadeAFifoDuringTheWalk",
                  [](KestruneTest& t) {
                      t.DuringTheWalk([&t] {
                          // A FIFO in the template's place would block a plain read. LoadIndexFile
                          // must report it as unreadable instead.
                          fs::remove(t.Data("FolderList.xml"));
                          ASSERT_EQ(::mkfifo(t.Data("FolderList.xml").c_str(), 0600), 0);
                      });
                  },
                  {{"Error occurred.  Reason: Cannot read ", 1, "Plovanex.LoadIndexFile"}}},
        // A template that cannot be read is reported as such, once.
        ErrorCase{"TemplateMadeAFolderDuringTheWalk",
                  [](KestruneTest& t) {
                      t.DuringTheWalk([&t] {
                          // A folder in the template's place is reported once by LoadIndexFile.
                          fs::remove(t.Data("FolderList.xml"));
                          fs::create_directories(t.Data("FolderList.xml"));
                      });
                  },
                  {{"Error occurred.  Reason: Cannot read ", 1, "Plovanex.LoadIndexFile"}}},
        ErrorCase{"IndexThatCannotBeReplaced",
                  [](KestruneTest& t) {
                      // The index path becomes a non-empty folder, so replacing it fails in
                      // SaveIndexFile.
                      fs::remove(t.Data("MyFolderList.xml"));
                      fs::create_directories(t.Data("MyFolderList.xml") / "in the way");
                  },
                  {{"Error occurred.  Reason: ", 1, "Plovanex.SaveIndexFile"},
                   {"Error Info: Trying to write to ", 1, "Plovanex.SaveIndexFile"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A logon failure still resets RebuildingIndexStatus, but leaves LoadRefreshWanted with the "0"
// stored before the build.
TEST_F(KestruneTest, LogonErrorLeavesLoadRefreshWantedAlone) {
    platform::settings::SaveSetting(keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                                    keys::CurrentProfile, "Nobody");
    Save(keys::LoadRefreshWanted, "0");
    kestrune::BuildIndex();
    EXPECT_EQ(Find(keys::LoadRefreshWanted), "0");
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
}

// Only the exact spellings Idle, Low, Normal and High map to their classes. Any other text,
// including other casings, empty text and Realtime, gets below normal.
TEST(PriorityTable, MapsTheTextCaseSensitively) {
    namespace os = platform::os;
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"Idle", os::IDLE_PRIORITY_CLASS},         {"Low", os::BELOW_NORMAL_PRIORITY_CLASS},
        {"Normal", os::NORMAL_PRIORITY_CLASS},     {"High", os::ABOVE_NORMAL_PRIORITY_CLASS},
        {"idle", os::BELOW_NORMAL_PRIORITY_CLASS}, {"HIGH", os::BELOW_NORMAL_PRIORITY_CLASS},
        {"", os::BELOW_NORMAL_PRIORITY_CLASS},     {"Realtime", os::BELOW_NORMAL_PRIORITY_CLASS}};
    for (const auto& [text, priorityClass] : cases) {
        EXPECT_EQ(kestrune::PriorityClassOf(text), priorityClass) << '"' << text << '"';
    }
}

// Setting the priority for the process the test names as another one returns 0, with one report
// from ProcessPrioritySet.
TEST_F(KestruneTest, PriorityOfAnotherProcessIsReported) {
    EXPECT_EQ(kestrune::ProcessPrioritySet(1, 0, platform::os::NORMAL_PRIORITY_CLASS), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].source, "Plovanex.ProcessPrioritySet");
    EXPECT_TRUE(Reports()[0].message.starts_with("Error occurred.  Reason: "))
        << Reports()[0].message;
}

// --- The program itself -------------------------------------------------

std::string LogText() {
    // The log file the program's trace lines go to, read whole.
    return ReadFile(ostrevane::LogFilePath());
}

// Runs the built program with no arguments. It must exit 0, write the demo index and leave the
// three flags as a finished build sets them.
TEST_F(KestruneTest, ProgramBuildsTheIndexAndEnds) {
    auto result = testkit::RunProgram(kKestrune, {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A report on stderr carries its source in brackets, so no "[Plovanex." means nothing was
    // reported.
    EXPECT_EQ(result.err.find("[Plovanex."), std::string::npos) << result.err;

    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
    EXPECT_EQ(Find(keys::LoadRefreshWanted), "1");
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(Find(keys::KestruneVisible), "0");
    const std::string log = LogText();
    // Log fields are separated by TABs: application, source, then text.
    EXPECT_NE(log.find("Kestrune\tRefreshTimer.StartTimer\tTimer starting..."), std::string::npos)
        << log;
    EXPECT_NE(log.find("Kestrune\tRefreshTimer.KillTimer\tTimer stopped"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Kestrune\tPlovanex\tIndex was rebuilt successfully."), std::string::npos)
        << log;
}

// A data folder whose template was removed gets it again from beside the
// program, and the index is built.
TEST_F(KestruneTest, ProgramCopiesAMissingTemplateAgainAndBuilds) {
    // With the data folder's template removed, the program copies the one beside it back byte for
    // byte, then builds.
    fs::remove(Data("FolderList.xml"));
    auto result = testkit::RunProgram(kKestrune, {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("[Plovanex."), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(Data("FolderList.xml")),
              ReadFile(kKestrune.parent_path() / "FolderList.xml"));
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
}

// A template that cannot serve (missing, unreadable, no regular file,
// without the marker or "<rs:insert>", or cut so that it makes no whole
// index) is replaced from beside the program, by a rename and with ordinary
// permissions; one that serves is kept. When the copy beside the program
// cannot serve either, one report tells why, and the data folder's copy is
// left as it was.
TEST_F(KestruneTest, TemplateThatCannotServeIsRestoredFromBesideTheProgram) {
    // The shipped template, taken as the good one.
    const std::string good = ReadFile(kKestrune.parent_path() / "FolderList.xml");
    // Text appended after a good template still serves, so this copy must be kept as it is.
    const std::string own = good + "<!-- kept -->";
    const std::string noInsert = "*** My Folder List ***";
    // These sentinel values are not file contents: put turns them into filesystem states, and
    // state maps those states back to them.
    const std::string missing = "<missing>";
    const std::string folder = "<folder>";
    const std::string fifo = "<fifo>";
    const std::string linkToFifo = "<link to fifo>";
    // Ends right after "List ***", the marker's last eight characters.
    const std::string cutAfterMarker = good.substr(0, good.find("List ***") + 8);
    // +5 keeps "</rs:" of the closing tag, so the file is cut inside the tag.
    const std::string cutBeforeInsertEnd = good.substr(0, good.find("</rs:insert>") + 5);
    const std::string noWhole =
        "Error occurred.  Reason: <program>: The index template makes no whole index: Recordset "
        "cannot be created: the source XML is incomplete or invalid (";
    const std::string notRegular =
        "Error occurred.  Reason: Cannot read <program>: Not a regular file";
    const std::string noMarker =
        "Error occurred.  Reason: <program>: The index template holds no \"*** My Folder List "
        "***\" marker.";
    // Far larger than a template could be, and refused before it is read.
    const std::string tooLarge = good + std::string(common::kMaxIndexTemplateSize, '\0');
    const std::string nuls = good + std::string(1000, '\0');
    const std::string marker = "*** My Folder List ***";
    // The marker appears twice in a row, with the rest of the template unchanged.
    const std::string twoMarkers = good.substr(0, good.find(marker)) + marker + marker +
                                   good.substr(good.find(marker) + marker.size());
    const std::string notReplaced =
        "Warning: The index template <data> could not be replaced, so the copy <program> is "
        "used.  Reason: Cannot replace \"<data>\": Is a directory";
    // One case sets the data folder's and the program folder's copies, and names what the data
    // folder must hold afterwards.
    const struct {
        const char* name;
        std::string data, program, after;
        std::string report;   // empty: none; compared by its start
        bool locked = false;  // the data folder's copy has mode 000
        int code = 1;         // of the report; 0: the copy beside the program is used
    } cases[] = {
        {"missing here", missing, good, good, ""},
        {"own that serves", own, good, own, ""},
        {"empty here", "", good, good, ""},
        {"junk here", "junk", good, good, ""},
        {"no insert element here", noInsert, good, good, ""},
        {"missing in both", missing, missing, missing,
         "Error occurred.  Reason: File not found: <program>"},
        {"empty beside the program", missing, "", missing, noMarker},
        {"junk in both", "junk", "more junk", "junk", noMarker},
        {"no insert element beside the program", "", noInsert, "",
         "Error occurred.  Reason: <program>: The index template holds no \"<rs:insert>\" "
         "element."},
        {"folder beside the program", missing, folder, missing,
         "Error occurred.  Reason: Cannot read <program>: Is a directory"},
        {"folder here", folder, good, folder, notReplaced, false, 0},
        {"far too large here", tooLarge, good, good, ""},
        {"far too large beside the program", missing, tooLarge, missing,
         "Error occurred.  Reason: Cannot read <program>: Larger than 1048576 bytes"},
        {"NULs after it here", nuls, good, good, ""},
        {"NULs after it beside the program", missing, nuls, missing, noWhole},
        {"two markers here", twoMarkers, good, good, ""},
        {"two markers beside the program", missing, twoMarkers, missing,
         "Error occurred.  Reason: <program>: The index template makes no whole index: one row "
         "written into it reads back as 2 rows"},
        {"cut after its marker here", cutAfterMarker, good, good, ""},
        {"cut before </rs:insert> here", cutBeforeInsertEnd, good, good, ""},
        {"cut beside the program", missing, cutAfterMarker, missing, noWhole},
        {"unreadable here", "junk", good, good, "", true},
        {"FIFO here", fifo, good, good, ""},
        {"link to a FIFO here", linkToFifo, good, good, ""},
        {"FIFO beside the program", missing, fifo, missing, notRegular},
        {"link to a FIFO beside the program", "junk", linkToFifo, "junk", notRegular},
    };
    // The data folder's template, and a program folder inside the home, passed in place of the
    // real one.
    const fs::path data = Data("FolderList.xml");
    const fs::path program = home.Path() / "program" / "FolderList.xml";
    // remove_all clears a folder left by a previous case, and the ".fifo" target of an earlier
    // link is removed as well. The file is then made according to the sentinel, or with the given
    // bytes. The sentinel for "missing" makes nothing.
    auto put = [&](const fs::path& file, const std::string& content) {
        fs::remove_all(file);
        fs::create_directories(file.parent_path());
        fs::remove(file.string() + ".fifo");
        if (content == folder) {
            fs::create_directories(file);
        } else if (content == fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else if (content == linkToFifo) {
            ASSERT_EQ(::mkfifo((file.string() + ".fifo").c_str(), 0600), 0);
            fs::create_symlink(file.string() + ".fifo", file);
        } else if (content != missing) {
            WriteFile(file, content);
        }
    };
    // symlink_status sees a link as a link, not as its FIFO. Any link is reported as linkToFifo,
    // since put makes no other kind.
    auto state = [&](const fs::path& file) {
        switch (fs::symlink_status(file).type()) {
            case fs::file_type::directory:
                return folder;
            case fs::file_type::fifo:
                return fifo;
            case fs::file_type::symlink:
                return linkToFifo;
            case fs::file_type::regular:
                return ReadFile(file);
            default:
                return missing;
        }
    };
    // umask both sets a mask and returns the old one, so the old mask is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mode a newly created file gets. With a mask of 022 this is 0644, with 077 it is 0600.
    const auto ordinary = static_cast<fs::perms>(0644 & ~mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(data, c.data);
        put(program, c.program);
        if (c.locked) {
            // Mode none makes the data copy unreadable. It then counts as not serving and is
            // replaced by rename without a report.
            fs::permissions(data, fs::perms::none);
        }
        home.Capture().Clear();

        // Passes the test's program folder in place of the real one.
        const auto used = kestrune::RestoreIndexTemplate(program.parent_path());

        if (c.report.empty()) {
            EXPECT_EQ(used, data);
        } else {
            EXPECT_EQ(used, c.code == 0 ? std::optional(program) : std::nullopt);
        }
        EXPECT_TRUE(state(data) == c.after) << "the data folder's template is not as expected";
        // Only a file that was replaced is checked for ordinary permissions. A kept file keeps its
        // own mode.
        if (c.after != c.data) {
            EXPECT_EQ(fs::status(data).permissions(), ordinary);
        }
        std::vector<ostrevane::Report> reports;
        if (!c.report.empty()) {
            // Placeholders are replaced by the real paths at every place they occur, since a
            // message can name the same file twice.
            std::string message = c.report;
            for (const auto& [name, file] : {std::pair{"<program>", program}, {"<data>", data}}) {
                for (auto at = message.find(name); at != std::string::npos;
                     at = message.find(name)) {
                    message.replace(at, std::string(name).size(), file.string());
                }
            }
            reports.push_back({message, c.code, "Plovanex.RestoreIndexTemplate"});
        }
        const auto seen = Reports();
        ASSERT_EQ(seen.size(), reports.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(seen[i].message.starts_with(reports[i].message)) << seen[i].message;
            EXPECT_EQ(seen[i].code, reports[i].code);
            EXPECT_EQ(seen[i].source, reports[i].source);
        }
        // A replacement that went wrong could leave a temporary file starting with
        // ".FolderList.xml" next to the template. None may remain.
        for (const auto& entry : fs::directory_iterator(data.parent_path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".FolderList.xml"))
                << entry.path();
        }
    }
}

// An empty, junk or cut template, or a FIFO, in the data folder is restored
// from beside the program, and the build goes on without a report.
TEST_F(KestruneTest, BuildRestoresASpoiltTemplateAndWritesTheIndex) {
    const std::string good = ReadFile(kKestrune.parent_path() / "FolderList.xml");
    const std::string fifo = "<fifo>";
    for (const std::string& spoilt :
         {std::string(), std::string("junk"), good.substr(0, good.find("List ***") + 8), fifo,
          good + std::string(1000, '\0'),
          good + std::string(common::kMaxIndexTemplateSize, '\0')}) {
        // Names the case by its first 40 bytes and its size, since some cases are mostly NULs.
        SCOPED_TRACE("\"" + spoilt.substr(0, 40) + "\" of " + std::to_string(spoilt.size()));
        fs::remove(Data("FolderList.xml"));
        if (spoilt == fifo) {
            ASSERT_EQ(::mkfifo(Data("FolderList.xml").c_str(), 0600), 0);
        } else {
            WriteFile(Data("FolderList.xml"), spoilt);
        }
        home.Capture().Clear();

        kestrune::BuildIndex();

        EXPECT_THAT(Reports(), IsEmpty());
        EXPECT_EQ(ReadFile(Data("FolderList.xml")),
                  ReadFile(kKestrune.parent_path() / "FolderList.xml"));
        EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
        EXPECT_EQ(ReadFile(Data("MyFolderList.xml")).find('\0'), std::string::npos);
    }
}

// A template in the data folder that cannot be replaced (a folder in its
// place) leaves the build the copy beside the program, with one warning;
// nothing of the folder is removed.
TEST_F(KestruneTest, BuildUsesTheProgramsTemplateWhereTheDataFoldersCannotBeReplaced) {
    // A folder with the user's file in it stands where the template should be. The build uses the
    // program's copy and leaves the folder untouched.
    fs::remove(Data("FolderList.xml"));
    fs::create_directories(Data("FolderList.xml"));
    WriteFile(Data("FolderList.xml") / "own.txt", "the user's");

    kestrune::BuildIndex();

    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].message.starts_with("Warning: The index template " +
                                               Data("FolderList.xml").string() +
                                               " could not be replaced"))
        << reports[0].message;
    // Code 0 marks the report as a warning: the build still goes on to succeed.
    EXPECT_EQ(reports[0].code, 0);
    EXPECT_EQ(reports[0].source, "Plovanex.RestoreIndexTemplate");
    EXPECT_EQ(ReadFile(Data("FolderList.xml") / "own.txt"), "the user's");
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
    EXPECT_THAT(home.Capture().Texts(), ::testing::Contains("Index was rebuilt successfully."));
}

// Unsets the variables that name a display, and sets them back.
class WithoutDisplay {
  public:
    WithoutDisplay() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~WithoutDisplay() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            }
        }
    }
    // Copying is deleted, so the saved values are restored only once.
    WithoutDisplay(const WithoutDisplay&) = delete;
    WithoutDisplay& operator=(const WithoutDisplay&) = delete;

  private:
    static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Started by hand on a machine without a display, it still builds.
TEST_F(KestruneTest, ProgramWithoutADisplayBuildsTheIndex) {
    // The child inherits an environment without a display or a Qt platform plugin choice.
    WithoutDisplay noDisplay;
    auto result = testkit::RunProgram(kKestrune, {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
}

// With a profile that does not exist, the program still exits 0. It prints the error and the note
// on stderr, creates no index and never writes LoadRefreshWanted.
TEST_F(KestruneTest, ProgramOnTheErrorRoadEnds) {
    platform::settings::SaveSetting(keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                                    keys::CurrentProfile, "HalvoxSoftware - Nobody");
    // The stored "1" must end as "0" once the error path unloads the window.
    Save(keys::KestruneVisible, "1");
    auto result = testkit::RunProgram(kKestrune, {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Error [Plovanex.BuildIndex]: Error occurred at line number 84."),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Note [Plovanex.BuildIndex]: Profile Name: Nobody"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(Data("MyFolderList.xml")));
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
    EXPECT_EQ(Find(keys::LoadRefreshWanted), std::nullopt);
    EXPECT_EQ(Find(keys::KestruneVisible), "0");
}

// Folders as deep as they may nest are all indexed, the deepest included.
TEST_F(KestruneTest, ChainAsDeepAsFoldersNestIsIndexedWhole) {
    // One level below the limit. For three levels the deepest path would be "\\Personal
    // Folders\Archive\F1\F2\F3", with the name "F3".
    const int levels = mailstore::kMaxFolderDepth - 1;  // below Archive, one level down
    demo_.NestedChain("\\\\Personal Folders\\Archive", levels);
    kestrune::BuildIndex();
    EXPECT_THAT(Reports(), IsEmpty());
    auto rows = IndexRows(Data("MyFolderList.xml"));
    // The chain adds exactly one row per level to the demo's rows.
    ASSERT_EQ(rows.size(), DemoRows().size() + levels);
    std::string deepest = "\\\\Personal Folders\\Archive";
    for (int n = 1; n <= levels; ++n) {
        deepest += "\\F" + std::to_string(n);
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"F" + std::to_string(levels), deepest}),
              rows.end());
}

// A chain 100,000 deep: the program reports it at once, keeps the old index
// and ends.
TEST_F(KestruneTest, ProgramOnAChainDeeperThanFoldersNestKeepsTheOldIndex) {
    // A chain far beyond the limit is refused when the profile is read, before any walk. The
    // message names the profile file.
    demo_.NestedChain("\\\\Personal Folders\\Archive", 100000);
    WriteFile(Data("MyFolderList.xml"), "old index");
    auto result = testkit::RunProgram(kKestrune, {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Error [Plovanex.BuildIndex]: Error occurred at line number 84."),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find(demo_.Profile()->File().string() + ": the folder 'F256' lies too deep"),
        std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(Data("MyFolderList.xml")), "old index");
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
}

TEST_F(KestruneTest, SecondCopyEndsAtOnceAndChangesNothing) {
    // While the test holds the lock under the program's name, the child is the second copy.
    auto lock = platform::os::SingleInstanceLock::TryAcquire("Kestrune");
    ASSERT_TRUE(lock);
    const auto before = platform::settings::GetAllSettings("Ostrevane", keys::SectionPlovanex);
    const std::string logBefore = LogText();

    auto result = testkit::RunProgram(kKestrune, {});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Its settings, log and index are compared with their state before the run, to show it changed
    // nothing.
    EXPECT_EQ(platform::settings::GetAllSettings("Ostrevane", keys::SectionPlovanex), before);
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_FALSE(fs::exists(Data("MyFolderList.xml")));
}

// A builder killed during its build leaves RebuildingIndexStatus "1" and
// may leave a partial new index; the next builder clears both and builds.
TEST_F(KestruneTest, ProgramAfterAKilledBuildClearsWhatItLeft) {
    // A long pause after the first folder keeps the build running.
    Save(keys::DelayLength, "30000");
    {
        testkit::ChildProgram child(kKestrune, {});
        // Waits at most 200 polls of 50 ms, 10 seconds in all, for the child to mark its build as
        // started.
        for (int poll = 0; poll < 200 && Find(keys::RebuildingIndexStatus) != "1"; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(Find(keys::RebuildingIndexStatus), "1");
    }
    // Once the block ends, the child is gone and the lock is free again. The status it left stays
    // "1".
    EXPECT_FALSE(platform::os::SingleInstanceLock::IsHeld("Kestrune"));
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "1");
    // Leftovers named as the builder names its temporary files: a dot, the file name, ".Kestrune."
    // and a suffix.
    const fs::path partial = Data(".MyFolderList.xml.Kestrune.a1B2c3");
    WriteFile(partial, "<xml><rs:data><rs:insert>\t<z:row FullName='Inb");
    const fs::path partialTemplate = Data(".FolderList.xml.Kestrune.d4E5f6");
    WriteFile(partialTemplate, "<xml><rs:data>");
    // The add-in's own new file may be in use: it stays.
    const fs::path addIns = Data(".MyFolderList.xml.x9Y8z7");
    WriteFile(addIns, "being written");

    Save(keys::DelayLength, "0");
    auto result = testkit::RunProgram(kKestrune, {});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(IndexRows(Data("MyFolderList.xml")), ElementsAreArray(DemoRows()));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partialTemplate));
    EXPECT_TRUE(fs::exists(addIns));
    EXPECT_EQ(Find(keys::RebuildingIndexStatus), "0");
}

// The nice value of a running process, from /proc.
std::optional<int> NiceOf(pid_t pid) {
    // A process that is gone gives empty text and so nullopt.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // The command name sits in parentheses and may itself contain spaces or ")", so the last ")"
    // marks where the fixed fields start.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // The text after ") " begins at field 3. The loop counts fields from 3 and returns field 19,
    // the nice value.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
        if (i == 19) {
            return std::stoi(field);
        }
    }
    return std::nullopt;
}

TEST_F(KestruneTest, ProgramLowersItsPriorityAsTheSettingSays) {
    // A long pause keeps the program running while its priority is read.
    Save(keys::DelayLength, "30000");
    // "Idle" gives nice 19. "idle" is not an exact match and falls back to below normal, so it
    // gives 10, the same as "Low".
    for (const auto& [text, nice] :
         std::vector<std::pair<const char*, int>>{{"Idle", 19}, {"idle", 10}, {"Low", 10}}) {
        Save(keys::ProcessPriority, text);
        testkit::ChildProgram child(kKestrune, {});
        std::optional<int> seen;
        // Polls up to 10 seconds, because the child sets its priority some time after it starts.
        for (int poll = 0; poll < 200 && seen != nice; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            seen = NiceOf(child.Pid());
        }
        EXPECT_EQ(seen, nice) << text;
    }
}

}  // namespace
