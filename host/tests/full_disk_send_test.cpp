// `ostrevane send` on a home whose disk has little room left: each send
// either fails saying the disk is full or goes whole, and a copy it left
// undone is made once at a later start.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/settings_keys.h"
#include "host/tests/host_kit.h"
#include "platform/mailstore/profile.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/testkit.h"

namespace {

namespace keys = common::keys;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using host_test::Ostrevane;

// Where the mails of one subject lie, read from the profile itself, and the
// drafts that hold nothing.
struct Found {
    std::vector<mailstore::ItemRow> drafts, sent, copies, elsewhere;
    int blankDrafts = 0;
};

class FullDiskSendTest : public testkit::HomeTest, protected testkit::DemoPaths {
  protected:
    void SetUp() override {
        disk = std::make_unique<testkit::SmallDisk>(home.Path(), 8 << 20);
        if (!disk->Mounted()) {
            GTEST_SKIP() << "no small disk of its own to fill: " << disk->Why();
        }
        host_test::MakeAddInHome();
        host_test::SetPlovanex(keys::MoveWanted, "0");
    }
    void TearDown() override { disk.reset(); }

    testkit::ProgramResult Send(const std::string& subject, std::vector<std::string> more) {
        std::vector<std::string> args{"send",  "--to",   "lead@example.com",  "--subject",
                                      subject, "--body", "Body of " + subject};
        args.insert(args.end(), more.begin(), more.end());
        return Ostrevane(args);
    }
    Found Find(const std::string& subject) {
        Found found;
        auto p = mailstore::Profile::Open("Default");
        const auto drafts = *p->FolderByPath(kDrafts);
        const auto sent = *p->FolderByPath(kSentItems);
        const auto acme = *p->FolderByPath(kAcme);
        for (const auto& path : {kDrafts, kSentItems, kAcme, kInbox, kDeleted, kGlobex}) {
            const auto folder = *p->FolderByPath(path);
            for (auto id : p->ItemsIn(folder)) {
                auto row = p->Item(id);
                if (folder == drafts && row.subject.empty()) {
                    ++found.blankDrafts;
                }
                if (row.subject != subject) {
                    continue;
                }
                (folder == drafts ? found.drafts
                 : folder == sent ? found.sent
                 : folder == acme ? found.copies
                                  : found.elsewhere)
                    .push_back(row);
            }
        }
        return found;
    }

    std::unique_ptr<testkit::SmallDisk> disk;
};

// What a run said about a full disk: that it is full, never that anything
// is damaged; and where it says the unsent mail waits, it waits there whole.
void ExpectSaysFull(const testkit::ProgramResult& run, const Found& found,
                    const std::string& subject, const std::string& billing) {
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("the disk is full"));
    EXPECT_THAT(run.err, Not(HasSubstr("damage")));
    if (found.drafts.empty()) {
        EXPECT_THAT(run.err, Not(HasSubstr("the unsent mail stays in")));
    }
    for (const auto& d : found.drafts) {
        EXPECT_THAT(run.err, HasSubstr("the unsent mail stays in \\\\Personal Folders\\Drafts"));
        EXPECT_EQ(d.body, "Body of " + subject);
        EXPECT_EQ(d.billing, billing);
    }
}

// Every amount of room from none up to where the whole send fits, a page of
// the disk at a time: the send, the billing's suffix, the copy and the
// billing's restore each fail somewhere on the way.
std::vector<std::size_t> RoomLeft() {
    std::vector<std::size_t> room;
    for (std::size_t bytes = 0; bytes <= (256u << 10); bytes += 4096) {
        room.push_back(bytes);
    }
    return room;
}

TEST_F(FullDiskSendTest, SendAndFileEitherFailsAsFullOrCopiesOnce) {
    for (std::size_t free : RoomLeft()) {
        const std::string subject = "Full " + std::to_string(free);
        SCOPED_TRACE(subject);
        const int blank = Find("").blankDrafts;
        disk->Fill(free);
        auto run = Send(subject, {"--send-and-file", "--choose", kAcme, "--billing", "Typed"});
        disk->Free();
        auto f = Find(subject);
        EXPECT_EQ(f.blankDrafts, blank) << "a draft left without what was composed";
        if (run.exitCode == 0) {
            EXPECT_EQ(f.sent.size(), 1u);
            EXPECT_EQ(f.copies.size(), 1u);
        } else {
            ExpectSaysFull(run, f, subject, "Typed");
        }
        EXPECT_LE(f.copies.size(), 1u);
        EXPECT_TRUE(f.elsewhere.empty());
        EXPECT_LE(f.drafts.size() + f.sent.size(), 1u);
        for (const auto& s : f.sent) {
            // A restored billing has its copy; else the suffix waits.
            if (s.billing == "Typed") {
                EXPECT_EQ(f.copies.size(), 1u);
            } else {
                EXPECT_THAT(s.billing, StartsWith("Typed:"));
            }
        }
        // With room again, the next start finishes what was left, once.
        for (int start = 0; start < 2; ++start) {
            auto next = Send(subject + " next " + std::to_string(start), {});
            ASSERT_EQ(next.exitCode, 0) << next.err;
            auto after = Find(subject);
            EXPECT_EQ(after.copies.size(), after.sent.size());
            for (const auto& row : after.sent) {
                EXPECT_EQ(row.billing, "Typed");
            }
            for (const auto& row : after.copies) {
                EXPECT_EQ(row.billing, "Typed");
            }
        }
    }
}

// A copy left undone, then a start on each amount of room: the start either
// fails as full and leaves the suffix for a later one, or makes the copy;
// never a restored billing without the copy, never two copies.
TEST_F(FullDiskSendTest, ACopyLeftUndoneIsMadeOnceByAStartWithRoom) {
    const auto acme = *mailstore::Profile::Open("Default")->FolderByPath(kAcme);
    SQLite::Database db(mailstore::Profile::FileFor("Default").string(), SQLite::OPEN_READWRITE);
    db.exec("CREATE TRIGGER refuse_copy BEFORE INSERT ON items WHEN NEW.folder_id = " +
            std::to_string(acme) + " BEGIN SELECT RAISE(ABORT, 'no copy now'); END");
    auto left = Send("Left", {"--send-and-file", "--choose", kAcme, "--billing", "Typed"});
    ASSERT_NE(left.exitCode, 0);
    db.exec("DROP TRIGGER refuse_copy");
    bool copied = false;
    for (std::size_t free : RoomLeft()) {
        const std::string subject = "Start " + std::to_string(free);
        SCOPED_TRACE(subject);
        disk->Fill(free);
        auto run = Send(subject, {});
        disk->Free();
        if (run.exitCode != 0) {
            ExpectSaysFull(run, Find(subject), subject, "");
        }
        auto f = Find("Left");
        ASSERT_EQ(f.sent.size(), 1u);
        EXPECT_LE(f.copies.size(), 1u);
        if (f.sent[0].billing == "Typed") {
            EXPECT_EQ(f.copies.size(), 1u);
        } else {
            EXPECT_THAT(f.sent[0].billing, StartsWith("Typed:"));
            EXPECT_TRUE(f.copies.empty());
            EXPECT_NE(run.exitCode, 0) << "a start with room left the copy undone";
        }
        copied = copied || !f.copies.empty();
    }
    EXPECT_TRUE(copied);
}

// A plain send on a full disk fails as full and keeps the mail composed.
TEST_F(FullDiskSendTest, APlainSendEitherFailsAsFullOrGoes) {
    host_test::SetPlovanex(keys::MoveWanted, "1");
    for (std::size_t free : RoomLeft()) {
        const std::string subject = "Plain " + std::to_string(free);
        SCOPED_TRACE(subject);
        const int blank = Find("").blankDrafts;
        disk->Fill(free);
        auto run = Send(subject, {"--billing", "Typed"});
        disk->Free();
        auto f = Find(subject);
        EXPECT_EQ(f.blankDrafts, blank) << "a draft left without what was composed";
        if (run.exitCode == 0) {
            EXPECT_EQ(f.sent.size(), 1u);
        } else {
            ExpectSaysFull(run, f, subject, "Typed");
            EXPECT_TRUE(f.sent.empty());
        }
        EXPECT_TRUE(f.copies.empty());
        EXPECT_TRUE(f.elsewhere.empty());
        EXPECT_LE(f.drafts.size() + f.sent.size(), 1u);
    }
}

}  // namespace
