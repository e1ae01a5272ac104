// The folder index upkeep: single rows into and out of the index, the
// rebuild it falls back on, and how the index file is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/index_row.h"
#include "common/settings_keys.h"
#include "core/index_builder.h"
#include "core/install_folder.h"
#include "core/plovanex_state.h"
#include "core/tests/addin_fixture.h"
#include "core/tests/scripted_chooser.h"
#include "platform/ado/recordset.h"
#include "platform/error.h"
#include "platform/mirelink/mirelink.h"
#include "platform/os/os.h"
#include "platform/settings/settings_store.h"

namespace plovanex {

// The add-in's private state, whose index upkeep no entry point reaches.
struct CPlovanexTestAccess {
    // This returns the add-in's private state by reference, so tests can call the index upkeep
    // directly.
    static CPlovanex::State& State(CPlovanex& addin) { return *addin.state_; }
};

}  // namespace plovanex

namespace plovanex_test {
namespace {

namespace fs = std::filesystem;
namespace keys = common::keys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

auto& StateOf(plovanex::CPlovanex& addin) {
    return plovanex::CPlovanexTestAccess::State(addin);
}

// The apostrophe and the ampersand in this path exercise the escaping of index rows.
constexpr const char* kOdd = "\\\\Personal Folders\\Clients\\O'Brien & Sons";
constexpr const char* kUnreadMail = "\\\\Personal Folders\\Unread Mail";
// The row of kOdd, escaped as every writer of the index escapes it.
constexpr const char* kOddRow =
    "\r\n\t<z:row FullName='OChr$(39)Brien &amp; Sons' "
    "FolderPath='\\\\Personal Folders\\Clients\\OChr$(39)Brien &amp; Sons' "
    "rs:forcenull='InternetCodepage'/>";

// A file that cannot be opened gives nullopt, which keeps a missing index distinct from an empty
// one.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is written in binary so CR LF line ends and NUL bytes go in unchanged.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The demo profile with an index as the builder leaves it (two rows), the
// add-in started on it, and a MAPI session of the test's own.
class IndexUpkeepTest : public AddInTest {
  protected:
    // The folder is added to the kit before Start, so the add-in's session can see it.
    IndexUpkeepTest() { kit.Folder(kOdd); }

    // The two-row index is written before Start. After Start, LoadRefreshWanted is reset to "0"
    // and the log is cleared, so each test sees only the upkeep it runs itself.
    void SetUp() override {
        fs::create_directories(Data());
        WriteIndex({{"Acme", kAcme}, {"Globex", kGlobex}});
        Start();
        Set(keys::LoadRefreshWanted, "0");
        home.Capture().Clear();
        session = mirelink::CreateSession();
        session->Logon();
    }

    // The index as the builder writes it: the shipped template with one row
    // per folder, and the line end the builder puts after it.
    static std::string BuiltIndex(const std::vector<std::pair<std::string, std::string>>& folders) {
        std::string rows;
        for (const auto& [name, path] : folders) {
            common::AppendIndexRow(rows, name, path);
        }
        // The template comes from the install folder. The trailing CR LF is the line end the
        // builder adds after it.
        return common::FillIndexTemplate(*ReadFile(plovanex::InstallFolder() / "FolderList.xml"),
                                         rows) +
               "\r\n";
    }
    void WriteIndex(const std::vector<std::pair<std::string, std::string>>& folders) {
        WriteFile(Index(), BuiltIndex(folders));
    }

    fs::path Data() const { return home.Path() / "data"; }
    fs::path Index() const { return Data() / "MyFolderList.xml"; }
    std::optional<std::string> IndexText() const { return ReadFile(Index()); }
    mirelink::FolderPtr Folder(const std::string& path) { return session->GetFolderFromPath(path); }
    // This gives the add-in's private state, which is where the upkeep procedures live.
    auto& Upkeep() { return StateOf(*addin); }

    mirelink::SessionPtr session;
};

TEST_F(IndexUpkeepTest, NewFolderStandsFirstAndReadsBackUnchanged) {
    const std::string before = *IndexText();
    EXPECT_TRUE(Upkeep().AddFolder(Folder(kOdd)));

    // `at` is the offset just past "<rs:insert>", which is where a new row must stand.
    const std::size_t at = before.find("<rs:insert>") + std::string("<rs:insert>").size();
    EXPECT_EQ(IndexText(), before.substr(0, at) + kOddRow + before.substr(at));
    // The logs show a name and path first as given and then escaped: the apostrophe appears as
    // Chr$(39), and the & as &amp;.
    EXPECT_THAT(Lines("AddFolder"),
                ElementsAre("Folder Name: O'Brien & Sons", "Folder Name: OChr$(39)Brien &amp; Sons",
                            std::string("Folder Path: ") + kOdd,
                            "Folder Path: \\\\Personal Folders\\Clients\\OChr$(39)Brien &amp; Sons",
                            "Added single new folder to index:", kOddRow));
    // AddFolder sets LoadRefreshWanted to "1", so readers of the index know to reload it.
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "1");
    EXPECT_THAT(Reports(), IsEmpty());

    platform::ado::Recordset records;
    records.Open(Index().string(), "Provider=MSPersist;");
    // There are three records: the builder's two rows plus the new row. MoveFirst reaches the new
    // row, which shows it stands first.
    EXPECT_EQ(records.RecordCount(), 3);
    records.MoveFirst();
    EXPECT_EQ(common::UnescapeIndexValue(records.Fields("FullName").Value()), "O'Brien & Sons");
    EXPECT_EQ(common::UnescapeIndexValue(records.Fields("FolderPath").Value()), kOdd);
}

// Counts the reloads of its list.
class ReloadCountingChooser : public testkit::ScriptedChooser {
  public:
    ReloadCountingChooser() : ScriptedChooser(plovanex::ChooserVariant::Search) {}
    // This returns true to report a successful reload, and counts each call.
    bool ReloadFolderList() override {
        ++reloads;
        return true;
    }
    int reloads = 0;
};

// When the search chooser field is set, AddFolder reloads that chooser's list once, and that
// reload is the last thing it logs.
TEST_F(IndexUpkeepTest, LoadedSearchChooserReloadsItsList) {
    auto chooser = std::make_shared<ReloadCountingChooser>();
    Upkeep().m_frmChooseOutlookFolders4 = chooser;
    EXPECT_TRUE(Upkeep().AddFolder(Folder(kApollo)));
    EXPECT_EQ(chooser->reloads, 1);
    EXPECT_EQ(Lines("AddFolder").back(), "Refreshing shown folder list");
}

TEST_F(IndexUpkeepTest, RemovingTheAddedRowGivesTheOldIndexBack) {
    const std::string before = *IndexText();
    ASSERT_TRUE(Upkeep().AddFolder(Folder(kOdd)));
    // The flag is reset between the two steps, so the "1" read below can only come from
    // RemoveFolder.
    Set(keys::LoadRefreshWanted, "0");
    Upkeep().RemoveFolder(Folder(kOdd));
    EXPECT_EQ(IndexText(), before);
    EXPECT_THAT(Lines("RemoveFolder"),
                ElementsAre(std::string("Removed: ") + kOddRow,
                            std::string("Removed single new folder to index:") + kOddRow));
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "1");
    EXPECT_THAT(Reports(), IsEmpty());
}

// The first row stands right after "<rs:insert>", the last right before the
// template's own line end: each is found by the CR LF in front of it.
TEST_F(IndexUpkeepTest, EveryRowTheBuilderWroteCanBeRemoved) {
    // Three rows are used, so the first, middle and last positions are each removed once.
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"Acme", kAcme}, {"Apollo", kApollo}, {"Globex", kGlobex}};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].first);
        // The index is rewritten on each pass, so removals do not pile up.
        WriteIndex(folders);
        home.Capture().Clear();
        // `rest` holds the rows expected to remain after the removal.
        auto rest = folders;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));

        Upkeep().RemoveFolder(Folder(folders[i].second));

        EXPECT_EQ(IndexText(), BuiltIndex(rest));
        const std::string row = common::IndexRow(folders[i].first, folders[i].second);
        EXPECT_THAT(Lines("RemoveFolder"),
                    ElementsAre("Removed: " + row, "Removed single new folder to index:" + row));
        EXPECT_THAT(Reports(), IsEmpty());
    }
}

// A row that is not in the index only draws a warning. The file is still written, and readers are
// still told to reload.
TEST_F(IndexUpkeepTest, RemovingAFolderNotInTheIndexWritesItBackUnchanged) {
    const std::string before = *IndexText();
    Upkeep().RemoveFolder(Folder(kOdd));
    EXPECT_EQ(IndexText(), before);
    EXPECT_THAT(Lines("RemoveFolder"),
                ElementsAre(std::string("Warning: could not find folder to remove: ") + kOddRow,
                            std::string("Removed single new folder to index:") + kOddRow));
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "1");
    EXPECT_THAT(Reports(), IsEmpty());
}

// An index that is missing or holds no "<rs:insert>" takes no row and is
// not written over.
TEST_F(IndexUpkeepTest, FileWithoutInsertElementIsLeftAlone) {
    // This is the report each of AddFolder and RemoveFolder gives at step 8.
    const std::string noElement =
        "Error occurred at line 8.  Reason: The folder index holds no \"<rs:insert>\" element.";
    const struct {
        const char* what;
        std::optional<std::string> content;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"foreign", "<xml><rs:data></rs:data></xml>\r\n"},
    };
    // A missing file draws an extra "File not found" report from LoadIndexFile ahead of each
    // procedure's own report. A missing file therefore gives four reports, and the other cases
    // give two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Index());
        if (c.content) {
            WriteFile(Index(), *c.content);
        }
        home.Capture().Clear();

        EXPECT_FALSE(Upkeep().AddFolder(Folder(kOdd)));
        Upkeep().RemoveFolder(Folder(kOdd));
        // Comparing optionals also shows that a missing index is not created.
        EXPECT_EQ(IndexText(), c.content);
        // When nothing was written, no reload is asked for.
        EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");

        std::vector<ostrevane::Report> expected;
        const ostrevane::Report notFound{
            "Error occurred.  Reason: File not found: " + Index().string(), 1,
            "Plovanex.LoadIndexFile"};
        for (const char* procedure : {"Plovanex.AddFolder", "Plovanex.RemoveFolder"}) {
            if (!c.content) {
                expected.push_back(notFound);
            }
            expected.push_back({noElement, 1, procedure});
        }
        EXPECT_THAT(Reports(), ElementsAreArray(expected));
    }
}

// Each case gives the folder to refresh, the addIt flag passed in, the log lines expected, whether
// the builder is started, and whether a row is added.
struct RefreshCase {
    const char* what;
    const char* path;  // nothing: ids that find no folder
    bool addIt;
    std::vector<std::string> lines;
    bool rebuilt;
    bool added;
};

class RefreshFoldersTest : public IndexUpkeepTest,
                           public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshFoldersTest, AddsOneRowOrRebuilds) {
    const auto& c = GetParam();
    const std::string before = *IndexText();
    auto [entryId, storeId] =
        c.path ? Ids(c.path) : std::pair<std::string, std::string>{"00DEAD", "00BEEF"};
    bool addIt = c.addIt;
    Upkeep().RefreshFolders(session, entryId, storeId, addIt);

    EXPECT_THAT(Lines("RefreshFolders"), ElementsAreArray(c.lines));
    if (c.rebuilt) {
        // A rebuild shows up as exactly one start of Kestrune from the install folder.
        EXPECT_THAT(home.Started(), ElementsAre(plovanex::InstallFolder() / "Kestrune"));
    } else {
        EXPECT_THAT(home.Started(), IsEmpty());
    }
    EXPECT_EQ(Lines("AddFolder").empty(), !c.added);
    EXPECT_EQ(IndexText() != before, c.added);
    // In these cases a reload is asked for only when the row went in.
    EXPECT_EQ(Get(keys::LoadRefreshWanted), c.added ? "1" : "0");
    EXPECT_THAT(Reports(), IsEmpty());
}

// The cases are as follows. A search folder (kind 2) is skipped. An ordinary folder (kind 1) is
// added. addIt false means moved or deleted, so it rebuilds even though the folder still exists.
// Ids that resolve to nothing rebuild whichever way addIt is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshFoldersTest,
    ::testing::Values(RefreshCase{"SearchFolderIsNotAdded",
                                  kUnreadMail,
                                  true,
                                  {"Entering for folder kind 2; addIt: True"},
                                  false,
                                  false},
                      RefreshCase{"OrdinaryFolderIsAdded",
                                  kOdd,
                                  true,
                                  {"Entering for folder kind 1; addIt: True"},
                                  false,
                                  true},
                      RefreshCase{"MovedFolderRebuilds",
                                  "\\\\Personal Folders\\Clients\\Acme",
                                  false,
                                  {"Entering for folder kind 1; addIt: False",
                                   "Folder moved or deleted...rebuilding index"},
                                  true,
                                  false},
                      RefreshCase{"DeletedFolderRebuilds",
                                  nullptr,
                                  false,
                                  {"Entering for folder kind ; addIt: False",
                                   "Folder moved or deleted...rebuilding index"},
                                  true,
                                  false},
                      RefreshCase{"FolderToAddNotFoundRebuilds",
                                  nullptr,
                                  true,
                                  {"Entering for folder kind ; addIt: True",
                                   "Warning: Could not find folder to add...rebuilding index"},
                                  true,
                                  false}),
    [](const auto& info) { return std::string(info.param.what); });

// The readers are told to reload after every try to add the row, also one
// that failed.
TEST_F(IndexUpkeepTest, RefreshThatCannotAddTheRowStillAsksForAReload) {
    // With no index the add fails, giving two reports: LoadIndexFile's "File not found" and then
    // AddFolder's own. The flag still turns "1", no file is made, and no rebuild is started.
    fs::remove(Index());
    auto [entryId, storeId] = Ids(kOdd);
    bool addIt = true;
    Upkeep().RefreshFolders(session, entryId, storeId, addIt);
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "1");
    EXPECT_FALSE(fs::exists(Index()));
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[1].source, "Plovanex.AddFolder");
    EXPECT_THAT(home.Started(), IsEmpty());
}

// A "1" counts only while a builder holds its lock: one that was killed
// holds none.
TEST_F(IndexUpkeepTest, BuildStatusOfNoRunningBuilderReadsZero) {
    // Each case gives the stored status, whether the lock is held, and the value expected. Only
    // "1" read while the lock is held gives 1. A status of "2", or a "1" with no lock holder,
    // reads 0.
    const struct {
        const char* status;  // nothing: absent
        bool builderRuns;
        int reads;
    } cases[] = {{nullptr, false, 0}, {"0", false, 0}, {"0", true, 0},
                 {"1", true, 1},      {"1", false, 0}, {"2", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status ? c.status : "absent") +
                     (c.builderRuns ? ", builder runs" : ""));
        if (c.status) {
            Set(keys::RebuildingIndexStatus, c.status);
        } else if (platform::settings::Default().Find("Ostrevane", keys::SectionPlovanex,
                                                      keys::RebuildingIndexStatus)) {
            platform::settings::Default().Delete("Ostrevane", keys::SectionPlovanex,
                                                 keys::RebuildingIndexStatus);
        }
        // The lock lives inside the loop body, so it is released at the end of each case.
        std::unique_ptr<platform::os::SingleInstanceLock> builder;
        if (c.builderRuns) {
            builder = platform::os::SingleInstanceLock::TryAcquire("Kestrune");
            ASSERT_TRUE(builder);
        }
        EXPECT_EQ(plovanex::RebuildingIndexStatus(), c.reads);
    }
    // A status that is not a number makes RebuildingIndexStatus throw.
    Set(keys::RebuildingIndexStatus, "busy");
    EXPECT_THROW(plovanex::RebuildingIndexStatus(), std::exception);
}

[[noreturn]] void NotUsed() {
    // This is thrown from any member the tests must not reach, so an unexpected call fails loudly.
    throw platform::Error("not used by the test");
}

// An ordinary folder that is gone once it is found: its path cannot be read.
class VanishingFolder : public mirelink::RDOFolder {
  public:
    int Class() const override { return 2; }
    std::string TypeName() const override { return "RDOFolder"; }
    std::string Name() override { return "Gone"; }
    std::string EntryID() override { return "00AA"; }
    std::string StoreID() override { return "00BB"; }
    // The folder is found, but reading its path throws. This drives RefreshFolders into its error
    // path after the lookup has succeeded.
    std::string FolderPath() override { throw platform::Error("The folder is gone"); }
    int DefaultItemType() override { return 0; }
    int FolderKind() override { return mirelink::kGenericFolder; }
    mirelink::FolderPtr Parent() override { NotUsed(); }
    mirelink::FoldersPtr Folders() override { NotUsed(); }
};

// A session that finds only that folder.
class VanishingFolderSession : public mirelink::KVRDOSession {
  public:
    int Class() const override { return 0; }
    std::string TypeName() const override { return "KVRDOSession"; }
    void Logon() override {}
    void Logon(const std::string&) override {}
    void Logoff() override {}
    bool LoggedOn() override { return true; }
    outlook::MAPIObject MAPIOBJECT() override { NotUsed(); }
    void SetMAPIOBJECT(outlook::MAPIObject) override { NotUsed(); }
    mirelink::FolderPtr GetDefaultFolder(int) override { NotUsed(); }
    // Every id pair resolves to a fresh VanishingFolder.
    mirelink::FolderPtr GetFolderFromID(const std::string&, const std::string&) override {
        return std::make_shared<VanishingFolder>();
    }
    mirelink::MailPtr GetMessageFromID(const std::string&, const std::string&) override {
        NotUsed();
    }
    mirelink::FolderPtr GetSharedDefaultFolder(const std::string&, int) override { NotUsed(); }
    mirelink::FolderPtr GetSharedDefaultFolder(mirelink::AddressEntryPtr, int) override {
        NotUsed();
    }
    mirelink::FolderPtr GetFolderFromPath(const std::string&) override { NotUsed(); }
    mirelink::StoresPtr Stores() override { NotUsed(); }
    mirelink::AddressEntryPtr CurrentUser() override { NotUsed(); }
};

TEST_F(IndexUpkeepTest, RefreshFailureIsANoteWithItsStep) {
    const std::string before = *IndexText();
    bool addIt = true;
    // The failure comes out as a single report at code 0, naming step 6. The index stays unchanged
    // and no rebuild starts.
    Upkeep().RefreshFolders(std::make_shared<VanishingFolderSession>(), "00AA", "00BB", addIt);
    EXPECT_THAT(Reports(), ElementsAre(ostrevane::Report{
                               "Error occurred at line 6. Reason: The folder is gone", 0,
                               "Plovanex.RefreshFolders"}));
    EXPECT_EQ(IndexText(), before);
    EXPECT_THAT(home.Started(), IsEmpty());
}

TEST_F(IndexUpkeepTest, SavedIndexEndsWithALineEndAndIsAnnounced) {
    const fs::path file = Data() / "Saved.xml";
    std::string index = BuiltIndex({{"Acme", kAcme}});
    // The CR LF that BuiltIndex appends is dropped here, so the check below shows that
    // SaveIndexFile adds it itself.
    index.resize(index.size() - 2);
    // The 1 matches the one row the text holds, so the read-back check passes.
    EXPECT_TRUE(Upkeep().SaveIndexFile(file.string(), index, 1));
    EXPECT_EQ(ReadFile(file), index + "\r\n");
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "1");
    EXPECT_THAT(Reports(), IsEmpty());
}

TEST_F(IndexUpkeepTest, FailedSaveMakesBothReports) {
    // The parent folder does not exist, so the write fails. That gives two reports, and the flag
    // stays "0".
    const std::string file = (Data() / "no such folder" / "MyFolderList.xml").string();
    EXPECT_FALSE(Upkeep().SaveIndexFile(file, "<xml/>", 0));
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0].message, ::testing::StartsWith("Error occurred.  Reason: "));
    EXPECT_EQ(reports[0].code, 1);
    EXPECT_EQ(reports[0].source, "Plovanex.SaveIndexFile");
    EXPECT_EQ(reports[1], (ostrevane::Report{"Error Info: Trying to write to " + file, 1,
                                             "Plovanex.SaveIndexFile"}));
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
}

// A row is written only into an index that reads back with it, as the
// builder's index is: one that would not open, or would not hold one more
// record, is left as it was, with the cause reported.
TEST_F(IndexUpkeepTest, IndexThatWouldNotReadBackWithTheRowIsLeftAlone) {
    const std::string good = *IndexText();
    const std::string insert = "<rs:insert>";
    // A commented "<rs:insert>" placed before the real one takes the new row. The file then reads
    // back with 2 records instead of 3, and SaveIndexFile keeps the old file.
    const std::string intoComment = good.substr(0, good.find(insert)) + "<!-- " + insert + " -->" +
                                    good.substr(good.find(insert));
    const struct {
        const char* what;
        std::string content;
        ostrevane::Report report;
    } cases[] = {
        {"a first <rs:insert> in a comment",
         intoComment,
         {"Error occurred.  Reason: The new index reads back with 2 rows where 3 were written, so "
          "the old one is kept",
          1, "Plovanex.SaveIndexFile"}},
        {"NULs after the index",
         good + std::string(1000, '\0'),
         {"Error occurred at line 8.  Reason: Recordset cannot be created: the source XML is "
          "incomplete or invalid (a NUL character at offset " +
              std::to_string(good.size()) + ").",
          1, "Plovanex.AddFolder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Index(), c.content);
        home.Capture().Clear();

        EXPECT_FALSE(Upkeep().AddFolder(Folder(kOdd)));

        // The file is compared byte for byte, so even a partial write would fail the check.
        EXPECT_TRUE(IndexText() == c.content) << "the index changed";
        EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
        ASSERT_FALSE(Reports().empty());
        EXPECT_EQ(Reports()[0], c.report);
    }
}

// The index is replaced by a rename: a reader that opened the old file goes
// on reading all of it, and no new file is left beside the index.
TEST_F(IndexUpkeepTest, ReaderOfTheOldIndexIsNotCutShort) {
    const std::string before = *IndexText();
    struct stat old {};
    ASSERT_EQ(::stat(Index().c_str(), &old), 0);
    // The reader opens the old file before the add, and afterwards must still read all of its old
    // content.
    std::ifstream reader(Index(), std::ios::binary);
    ASSERT_TRUE(reader);

    ASSERT_TRUE(Upkeep().AddFolder(Folder(kOdd)));

    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()),
              before);
    struct stat now {};
    ASSERT_EQ(::stat(Index().c_str(), &now), 0);
    // A different inode under the same name shows the file was replaced rather than rewritten in
    // place.
    EXPECT_NE(now.st_ino, old.st_ino);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Data())) {
        names.push_back(entry.path().filename().string());
    }
    // Only these two names remain, so no working file is left behind in the data folder.
    EXPECT_THAT(names, UnorderedElementsAre("FolderList.xml", "MyFolderList.xml"));
}

}  // namespace
}  // namespace plovanex_test
