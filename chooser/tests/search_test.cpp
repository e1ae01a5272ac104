// The search over the folder index.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "chooser/chooser_common.h"
#include "chooser/tests/chooser_fixture.h"
#include "common/index_builder.h"
#include "common/settings_keys.h"
#include "platform/ado/recordset.h"
#include "platform/os/os.h"

namespace chooser_test {
namespace {

namespace keys = common::keys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class SearchTest : public ChooserTest {
  protected:
    void SetUp() override {
        kit.Folder("\\\\Personal Folders\\R&D").Folder("\\\\Personal Folders\\O'Brien");
        kit.Folder("\\\\Personal Folders\\Clients\\Tom's R&D");
        BuildIndex();
    }
    // Every path of the index, in file order.
    std::vector<std::string> IndexPaths() {
        platform::ado::Recordset rs;
        rs.Open(IndexPath(), "Provider=MSPersist;");
        std::vector<std::string> paths;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string path = rs.Fields("FolderPath").Value();
            for (auto at = path.find("Chr$(39)"); at != std::string::npos;
                 at = path.find("Chr$(39)")) {
                path.replace(at, 8, "'");
            }
            paths.push_back(path);
        }
        return paths;
    }
};

// Names holding "&" and "'" are found in their stored form and shown with
// both characters back; only names are searched, without regard to case.
TEST_F(SearchTest, TypingNarrowsTheListByFolderName) {
    ASSERT_TRUE(Ask());
    QAbstractItemModelTester tester(Control<QListView>("lstSearchResults").model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ShowTab(1);
    EXPECT_THAT(SearchLines(), ElementsAreArray(IndexPaths()));
    struct Case {
        const char* typed;
        std::vector<std::string> listed;
    } cases[] = {
        {"R&D", {"\\\\Personal Folders\\Clients\\Tom's R&D", "\\\\Personal Folders\\R&D"}},
        {"O'Brien", {"\\\\Personal Folders\\O'Brien"}},
        {"'s r&", {"\\\\Personal Folders\\Clients\\Tom's R&D"}},
        {"clients", {"\\\\Personal Folders\\Clients"}},
        {"no such folder", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeSearch(c.typed);
        EXPECT_EQ(SearchLines(), c.listed);
    }
    TypeSearch("");
    EXPECT_THAT(SearchLines(), ElementsAreArray(IndexPaths()));
    EXPECT_THAT(Reports(), IsEmpty());
}

// A keystroke filters what was read at the show; a new index comes in only
// when LoadRefreshWanted asks for it.
TEST_F(SearchTest, IndexIsReadAtAShowThatAsksForIt) {
    ASSERT_TRUE(Ask());
    Click("cmdCancel");
    kit.Folder("\\\\Personal Folders\\Fresh");
    BuildIndex();
    std::filesystem::rename(IndexPath(), IndexPath() + ".new");
    ASSERT_TRUE(Ask());
    ShowTab(1);
    TypeSearch("Fresh");
    EXPECT_THAT(SearchLines(), IsEmpty());
    Click("cmdSelectedFolderCancel");

    std::filesystem::rename(IndexPath() + ".new", IndexPath());
    Set(keys::LoadRefreshWanted, "1");
    ASSERT_TRUE(Ask());
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
    TypeSearch("Fresh");
    EXPECT_THAT(SearchLines(), ElementsAre("\\\\Personal Folders\\Fresh"));
    EXPECT_THAT(Reports(), IsEmpty());
}

// A show, and a reload while shown, list what the kept search text finds.
TEST_F(SearchTest, ListAgreesWithTheSearchTextAfterALoad) {
    ASSERT_TRUE(Ask());
    ShowTab(1);
    TypeSearch("Acme");
    Click("cmdSelectedFolderCancel");
    Set(keys::LoadRefreshWanted, "1");
    ASSERT_TRUE(Ask());
    EXPECT_EQ(Control<QLineEdit>("txtSearchFor").text(), "Acme");
    EXPECT_THAT(SearchLines(), ElementsAre(kAcme));
    EXPECT_TRUE(chooser->ReloadFolderList());
    EXPECT_THAT(SearchLines(), ElementsAre(kAcme));
    TypeSearch("");
    EXPECT_THAT(SearchLines(), ElementsAreArray(IndexPaths()));
    EXPECT_THAT(Reports(), IsEmpty());
}

// A chooser opened while the first index is still being built says so in
// its window, takes keystrokes without a report, and searches once the
// index is written: while it is open when the builder's LoadRefreshWanted
// comes, else at its next show.
TEST_F(SearchTest, ChooserOpenedBeforeTheIndexSearchesOnceItIsWritten) {
    using Lock = std::unique_ptr<platform::os::SingleInstanceLock>;
    const std::string aside = IndexPath() + ".new";
    struct Case {
        const char* name;
        // The builder's end, which lets its lock go.
        std::function<void(Lock&)> written;
    } cases[] = {
        {"while open",
         [&](Lock& builder) {
             std::filesystem::rename(aside, IndexPath());
             Set(keys::LoadRefreshWanted, "1");
             builder.reset();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !SearchLines().empty(); }, 20'000));
         }},
        {"while hidden, the flag taken by another chooser",
         [&](Lock& builder) {
             Click("cmdSelectedFolderCancel");
             std::filesystem::rename(aside, IndexPath());
             builder.reset();
             Set(keys::LoadRefreshWanted, "0");
             ASSERT_TRUE(Ask());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewChooser();
        std::filesystem::rename(IndexPath(), aside);
        home.Capture().Clear();
        // The builder runs: it holds its lock.
        Lock builder = platform::os::SingleInstanceLock::TryAcquire(common::kIndexBuilderName);
        ASSERT_TRUE(builder);
        ASSERT_TRUE(Ask());
        ShowTab(1);
        auto& status = Control<QLabel>("lblIndexStatus");
        EXPECT_TRUE(status.isVisible());
        EXPECT_EQ(status.text().toStdString(), plovanex::chooser::kIndexBeingBuilt);
        TypeSearch("Acme");
        EXPECT_THAT(SearchLines(), IsEmpty());
        EXPECT_THAT(Reports(), IsEmpty());
        c.written(builder);
        EXPECT_THAT(SearchLines(), ElementsAre(kAcme));
        EXPECT_FALSE(status.isVisible());
        EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
        EXPECT_THAT(Reports(), IsEmpty());
        Click("cmdSelectedFolderCancel");
    }
}

TEST_F(SearchTest, ReloadWritesTheFlagWhateverTheLoadGives) {
    Set(keys::LoadRefreshWanted, "1");
    EXPECT_TRUE(chooser->ReloadFolderList());
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
    std::filesystem::remove(IndexPath());
    Set(keys::LoadRefreshWanted, "1");
    EXPECT_FALSE(chooser->ReloadFolderList());
    EXPECT_EQ(Get(keys::LoadRefreshWanted), "0");
    // A load after a failed one does not fail on the unopened recordset.
    BuildIndex();
    EXPECT_TRUE(chooser->ReloadFolderList());
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].source, "Plovanex.LoadFolderList");
}

}  // namespace
}  // namespace chooser_test
