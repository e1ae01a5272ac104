/*
 * Tests the mail profile against the demo layout that the test kit builds. The tests cover
 * lookups, moves and copies, refusals, grouping writes into one change and telling listeners, and
 * the per-folder item lists an object keeps in memory with their serials. They also cover schema
 * upgrades and file-level failures: foreign, damaged, full, unwritable, and killed in the middle
 * of a write. Many checks compare what the profile object returns with a separate plain SQLite
 * read (IdsOnFile), another profile object or a child process, so a kept read that lags behind the
 * file shows up as a mismatch. ProfileTestAccess reaches into the Impl to read or set its kept
 * state directly.
 */
#include "platform/mailstore/profile.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "platform/error.h"
#include "platform/mailstore/profile_impl.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/testkit.h"

namespace mailstore {

// Hands tests the Impl behind a Profile, so they can use its connection, kept lists and limits
// without going through the public calls.
struct ProfileTestAccess {
    using Impl = Profile::Impl;
    static Impl& Inside(Profile& p) { return *p.impl_; }
};

}  // namespace mailstore

namespace {

using mailstore::Id;
using ::testing::HasSubstr;

// A folder's items as plain SQLite reads them, in id order.
std::vector<Id> IdsOnFile(const std::filesystem::path& file, Id folder) {
    // A separate read-only connection sees only what has been committed to the file, and none of
    // the profile's kept rows.
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement s(db, "SELECT id FROM items WHERE folder_id=? ORDER BY id");
    s.bind(1, static_cast<int64_t>(folder));
    std::vector<Id> ids;
    while (s.executeStep()) {
        ids.push_back(s.getColumn(0).getInt64());
    }
    return ids;
}

// A folder's items read one position at a time, as Items.Item(i) reads them,
// up to the first position that holds none; the count must agree.
std::vector<Id> ReadByPosition(mailstore::Profile& p, Id folder) {
    std::vector<Id> ids;
    // Stops at the first position that returns nothing. A folder of n items therefore reads
    // positions 0 to n-1 and tries n.
    for (int i = 0;; ++i) {
        auto id = p.ItemAt(folder, i);
        if (!id) {
            break;
        }
        ids.push_back(*id);
    }
    EXPECT_EQ(p.ItemCount(folder), static_cast<int>(ids.size()));
    // A negative position must give nothing, not the last item.
    EXPECT_EQ(p.ItemAt(folder, -1), std::nullopt);
    return ids;
}

class ProfileTest : public testkit::HomeTest {
  protected:
    // Declared before p, so kit exists when p's initializer asks it for its profile.
    testkit::ProfileBuilder kit;
    mailstore::Profile& p = *kit.Profile();

    // Every test of this fixture starts from the demo's three stores.
    void SetUp() override { kit.Demo(); }
};

TEST_F(ProfileTest, DemoLayoutPathsAndRoles) {
    auto stores = p.Stores();
    ASSERT_EQ(stores.size(), 3u);
    EXPECT_EQ(stores[0].name, "Personal Folders");
    EXPECT_TRUE(stores[0].isDefault);
    EXPECT_FALSE(stores[1].isDefault);
    // A store's root path is two backslashes and the store name. The escaped literal shows them
    // doubled.
    EXPECT_EQ(p.FolderPath(stores[0].rootId), "\\\\Personal Folders");
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    EXPECT_EQ(p.FolderPath(acme), "\\\\Personal Folders\\Clients\\Acme");
    // Path lookup ignores case and accepts a path without the leading backslashes.
    EXPECT_EQ(p.FolderByPath("Personal Folders\\clients\\ACME"), acme);
    EXPECT_EQ(p.FolderByPath("\\\\Personal Folders\\Clients\\Nowhere"), std::nullopt);
    EXPECT_EQ(p.FolderByPath("\\\\No Store"), std::nullopt);
    EXPECT_EQ(p.DefaultFolder(stores[1].id, mailstore::role::kSentItems),
              kit.FolderId("\\\\Mailbox - Team Desk\\Sent Items"));
    EXPECT_EQ(p.Folder(kit.FolderId("\\\\Public Folders\\All Public Folders")).role,
              mailstore::role::kPublicFoldersAll);
    EXPECT_EQ(p.Folder(stores[0].rootId).kind, mailstore::FolderKind::Root);
}

TEST_F(ProfileTest, IdsAreUpperHexAndUnique) {
    std::set<std::string> seen;
    std::regex hex("[0-9A-F]+");
    // Every id must be upper-case hex and appear only once across stores, folders and address-book
    // entries.
    auto check = [&](const std::string& id) {
        EXPECT_TRUE(std::regex_match(id, hex)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    };
    for (const auto& s : p.Stores()) {
        check(s.entryId);
        std::vector<Id> todo{s.rootId};
        while (!todo.empty()) {
            Id f = todo.back();
            todo.pop_back();
            check(p.Folder(f).entryId);
            for (const auto& c : p.Children(f)) {
                todo.push_back(c.id);
            }
        }
    }
    for (const auto& e : p.AddressBook()) {
        check(e.entryId);
    }
}

TEST_F(ProfileTest, LookupByEntryIdAloneSearchesTheDefaultStoreOnly) {
    auto team = p.Stores()[1];
    Id teamSent = kit.FolderId("\\\\Mailbox - Team Desk\\Sent Items");
    auto entry = p.Folder(teamSent).entryId;
    // An entry id given without a store is looked up in the default store only, so a folder of the
    // second store is not found that way.
    EXPECT_EQ(p.FolderByEntryId(entry), std::nullopt);
    EXPECT_EQ(p.FolderByEntryId(entry, team.entryId), teamSent);
    // A store entry id that matches no store finds nothing, not a folder in some other store.
    EXPECT_EQ(p.FolderByEntryId(entry, "00FF"), std::nullopt);
    Id inbox = kit.FolderId("\\\\Personal Folders\\Inbox");
    EXPECT_EQ(p.FolderByEntryId(p.Folder(inbox).entryId), inbox);

    Id item = kit.Add("\\\\Mailbox - Team Desk\\Inbox", {.subject = "shared"});
    auto itemEntry = p.Item(item).entryId;
    EXPECT_EQ(p.ItemByEntryId(itemEntry), std::nullopt);
    EXPECT_EQ(p.ItemByEntryId(itemEntry, team.entryId), item);
}

TEST_F(ProfileTest, MoveAndCopy) {
    Id inbox = kit.FolderId("\\\\Personal Folders\\Inbox");
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    Id teamInbox = kit.FolderId("\\\\Mailbox - Team Desk\\Inbox");
    Id item = kit.Add("\\\\Personal Folders\\Inbox",
                      {.subject = "Plan", .to = "lead@example.com", .properties = {{"K", "V"}}});
    auto original = p.Item(item);

    p.MoveItem(item, acme);
    EXPECT_EQ(p.ItemCount(inbox), 0);
    EXPECT_EQ(p.ItemsIn(acme), std::vector<Id>{item});
    // A move keeps the item's entry id.
    EXPECT_EQ(p.Item(item).entryId, original.entryId);

    Id copy = p.CopyItem(item, teamInbox);
    auto c = p.Item(copy);
    // A copy gets a new entry id but keeps the internet message id. It also takes the target
    // folder's store and brings its recipient and property along.
    EXPECT_NE(c.entryId, original.entryId);
    EXPECT_EQ(c.internetMessageId, original.internetMessageId);
    EXPECT_EQ(c.subject, "Plan");
    EXPECT_EQ(c.storeId, p.Stores()[1].id);
    EXPECT_EQ(p.Recipients(copy).size(), 1u);
    // Property names are looked up without regard to case: K was written and k is read.
    EXPECT_EQ(p.Property(copy, "k"), "V");
    EXPECT_EQ(testkit::FoldersHolding(p, original.internetMessageId),
              (std::vector<Id>{acme, teamInbox}));
}

TEST_F(ProfileTest, FailuresNameWhatIsMissing) {
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    // No item has this id, so the move has to raise rather than do nothing.
    EXPECT_THROW(p.MoveItem(987654, acme), platform::Error);
    Id item = kit.Add("\\\\Personal Folders\\Inbox", {.subject = "x"});
    EXPECT_THROW(p.MoveItem(item, 987654), platform::Error);
    EXPECT_THROW(p.CopyItem(item, 987654), platform::Error);
    EXPECT_THROW(p.AddFolder(acme, ""), platform::Error);
    try {
        // Clients already holds a folder of this name in other case, so names clash without regard
        // to case.
        p.AddFolder(kit.FolderId("\\\\Personal Folders\\Clients"), "acme");
        FAIL() << "a second folder of the same name";
    } catch (const platform::Error& e) {
        EXPECT_THAT(e.Description(), HasSubstr("already exists"));
    }
    EXPECT_THROW(p.AddAddressEntry("x", "X400", "x", "x"), platform::Error);
}

// The user's changes to the profile: an item deleted, a folder renamed or
// deleted, a store taken out. What is gone is gone with everything below
// it; nothing else changes.
TEST_F(ProfileTest, RenameDeleteAndRemoveChangeOnlyWhatTheyName) {
    Id clients = kit.FolderId("\\\\Personal Folders\\Clients");
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    Id kept = kit.Add("\\\\Personal Folders\\Inbox", {.subject = "kept"});
    Id gone = kit.Add("\\\\Personal Folders\\Clients\\Acme",
                      {.subject = "gone", .to = "lead@example.com", .properties = {{"K", "V"}}});
    Id teamItem = kit.Add("\\\\Mailbox - Team Desk\\Inbox", {.subject = "team"});
    Id draft = kit.Add("\\\\Personal Folders\\Drafts",
                       {.subject = "draft", .to = "lead@example.com", .properties = {{"K", "V"}}});

    // Deleting an item also removes its recipients and properties, but another item's property
    // stays.
    p.DeleteItem(draft);
    EXPECT_EQ(p.FindItem(draft), std::nullopt);
    EXPECT_TRUE(p.Recipients(draft).empty());
    EXPECT_EQ(p.Property(draft, "K"), std::nullopt);
    EXPECT_EQ(p.ItemCount(kit.FolderId("\\\\Personal Folders\\Drafts")), 0);
    EXPECT_EQ(p.Property(gone, "K"), "V");
    // A second delete of the same item raises.
    EXPECT_THROW(p.DeleteItem(draft), platform::Error);

    p.RenameFolder(acme, "Acme Corp");
    EXPECT_EQ(p.FolderPath(acme), "\\\\Personal Folders\\Clients\\Acme Corp");
    // The sibling's name, in other case, is refused for a rename just as it is for an add.
    EXPECT_THROW(p.RenameFolder(acme, "globex"), platform::Error);
    EXPECT_THROW(p.RenameFolder(acme, ""), platform::Error);
    // A store's root folder can be neither renamed nor deleted.
    EXPECT_THROW(p.RenameFolder(p.Stores()[0].rootId, "Other"), platform::Error);

    // Deleting a folder takes its subfolders and their items. An item in another folder and
    // another subtree of the root stay.
    p.DeleteFolder(clients);
    EXPECT_EQ(p.FindFolder(clients), std::nullopt);
    EXPECT_EQ(p.FindFolder(acme), std::nullopt);
    EXPECT_EQ(p.FindItem(gone), std::nullopt);
    EXPECT_TRUE(p.Recipients(gone).empty());
    EXPECT_EQ(p.Property(gone, "K"), std::nullopt);
    EXPECT_EQ(p.Item(kept).subject, "kept");
    EXPECT_TRUE(p.FolderByPath("\\\\Personal Folders\\Projects\\Apollo"));
    EXPECT_THROW(p.DeleteFolder(p.Stores()[0].rootId), platform::Error);

    const auto team = p.Stores()[1];
    // Removing a store takes its folders and items. The default store cannot be removed, and a
    // removed store cannot be removed twice.
    p.RemoveStore(team.id);
    EXPECT_EQ(p.Stores().size(), 2u);
    EXPECT_EQ(p.FindItem(teamItem), std::nullopt);
    EXPECT_EQ(p.FolderByPath("\\\\Mailbox - Team Desk\\Inbox"), std::nullopt);
    EXPECT_THROW(p.RemoveStore(p.Stores()[0].id), platform::Error);
    EXPECT_THROW(p.RemoveStore(team.id), platform::Error);
}

// Waits until the thread, once it named itself, sleeps, as a call does that
// waits for a write that another connection holds open, or has finished.
void WaitUntilItSleeps(const std::atomic<pid_t>& thread, const std::atomic<bool>& finished) {
    while (!finished) {
        if (const pid_t id = thread) {
            // The first field of this file is the number of the system call the thread is blocked
            // in. While a busy timeout waits for a lock, SQLite sleeps in one of the two calls
            // checked here. The thread stores its id before it acts, so a zero id means it has not
            // started.
            std::ifstream syscall("/proc/self/task/" + std::to_string(id) + "/syscall");
            long number = -1;
            if (syscall >> number && (number == SYS_nanosleep || number == SYS_clock_nanosleep)) {
                return;
            }
        }
        std::this_thread::yield();
    }
}

// An unchanged unsent draft is deleted, or written, as it was found; one that
// another connection changes before is left alone, also when that connection
// still holds its write open as the call starts: the compare waits for it.
// Only a delete asks for Drafts.
TEST_F(ProfileTest, DeleteOrSaveIfUnchangedKeepsWhatAnotherConnectionWrote) {
    const Id drafts = kit.FolderId("\\\\Personal Folders\\Drafts");
    const std::string sentItems = std::to_string(kit.FolderId("\\\\Personal Folders\\Sent Items"));
    const std::string other =
        std::to_string(kit.Add("\\\\Personal Folders\\Inbox", {.subject = "other"}));
    // The ?>0 gives the statement a parameter to bind like the other cases, so it writes only the
    // other item and leaves the draft untouched.
    const std::string elsewhere = "UPDATE items SET subject='x' WHERE id=" + other + " AND ?>0";
    const struct {
        const char* what;
        const char* folder;
        std::string sql;  // ? is the draft's id
        bool kept;
    } cases[] = {
        {"untouched, another mail changed", "\\\\Personal Folders\\Drafts", elsewhere, false},
        {"subject", "\\\\Personal Folders\\Drafts", "UPDATE items SET subject='typed' WHERE id=?",
         true},
        {"body", "\\\\Personal Folders\\Drafts", "UPDATE items SET body='typed' WHERE id=?", true},
        {"billing", "\\\\Personal Folders\\Drafts", "UPDATE items SET billing='b' WHERE id=?",
         true},
        {"recipients", "\\\\Personal Folders\\Drafts",
         "INSERT INTO recipients (item_id, pos, name, address, address_type, type)"
         " VALUES (?, 1, 'Lead', 'lead@example.com', 'SMTP', 1)",
         true},
        {"a property", "\\\\Personal Folders\\Drafts",
         "INSERT INTO item_props (item_id, name, value) VALUES (?, 'K', 'V')", true},
        {"sent flag", "\\\\Personal Folders\\Drafts", "UPDATE items SET sent=1 WHERE id=?", true},
        {"sent and moved to Sent Items", "\\\\Personal Folders\\Drafts",
         "UPDATE items SET sent=1, folder_id=" + sentItems + " WHERE id=?", true},
        {"moved to Sent Items", "\\\\Personal Folders\\Drafts",
         "UPDATE items SET folder_id=" + sentItems + " WHERE id=?", true},
        {"unchanged but outside Drafts", "\\\\Personal Folders\\Inbox", elsewhere, true},
    };
    // Every case runs four times: as a delete or a save, and with the other connection's write
    // committed before the call or still held open while the call starts.
    for (const bool save : {false, true}) {
        for (const bool held : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (held ? ", held open" : "") +
                             (save ? ", save" : ""));
                // A save is refused only for a draft that really changed in Drafts. The unchanged
                // draft outside Drafts is saved, because only a delete asks for Drafts.
                const bool changed =
                    c.kept && std::string(c.folder) == "\\\\Personal Folders\\Drafts";
                const auto act = [&](const mailstore::ItemSnapshot& found) {
                    return save ? p.SaveDraftIfUnchanged(found, {"saved", "", "", {}})
                                : p.DeleteItemIfUnchanged(found);
                };
                // Each pass adds a fresh unsent draft and snapshots it before the other connection
                // writes.
                const Id draft = kit.Add(c.folder, {.sent = false});
                const auto snapshot = p.Snapshot(draft);
                ASSERT_TRUE(snapshot);
                SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
                // IMMEDIATE takes the write lock at once. In the held cases the call on the thread
                // has to wait behind it.
                SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
                SQLite::Statement write(db, c.sql);
                write.bind(1, static_cast<int64_t>(draft));
                write.exec();
                bool acted = false;
                if (held) {
                    std::atomic<pid_t> actor{0};
                    std::atomic<bool> finished{false};
                    std::thread acting([&] {
                        actor = static_cast<pid_t>(::syscall(SYS_gettid));
                        acted = act(*snapshot);
                        finished = true;
                    });
                    // The commit comes only once the acting thread is asleep in its busy wait, so
                    // its compare has to see the other connection's write.
                    WaitUntilItSleeps(actor, finished);
                    tx.commit();
                    acting.join();
                } else {
                    tx.commit();
                    acted = act(*snapshot);
                }
                if (save) {
                    EXPECT_EQ(acted, !changed);
                    EXPECT_EQ(p.Item(draft).subject == "saved", !changed);
                } else {
                    EXPECT_EQ(acted, !c.kept);
                    EXPECT_EQ(p.FindItem(draft).has_value(), c.kept);
                }
            }
        }
    }
    // The 40 drafts added leave 26 in Drafts. Four runs of nine Drafts cases put 36 there; 8 were
    // moved to Sent Items, and the two untouched deletes took 2 more.
    EXPECT_EQ(p.ItemCount(drafts), 26);
}

// A backslash parts a path's levels, so no path could reach a folder whose
// name holds one; a control character would break a listing's line; bytes
// that are no UTF-8 reach the index as another name. Such a name is refused,
// by name, by code or by byte, and nothing changes. A file that already
// holds one still opens.
TEST_F(ProfileTest, FolderNameThatNoPathCouldShowIsRefused) {
    Id clients = kit.FolderId("\\\\Personal Folders\\Clients");
    Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const auto childrenBefore = p.Children(clients).size();
    const std::string backslash = "cannot hold the character '\\'";
    const auto notUtf8 = [](const char* byte) {
        // The byte position in the message counts from 1. In caf followed by 0xE9, that byte is
        // the fourth.
        return std::string("must be UTF-8 text: its byte ") + byte + ", starts no UTF-8 character";
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::string what;
    } cases[] = {
        {"add inside", [&] { p.AddFolder(clients, "Acme\\Europe"); }, backslash},
        {"add leading", [&] { p.AddFolder(clients, "\\Initech"); }, backslash},
        {"add trailing", [&] { p.AddFolder(clients, "Initech\\"); }, backslash},
        {"add only", [&] { p.AddFolder(clients, "\\"); }, backslash},
        {"rename", [&] { p.RenameFolder(acme, "Acme\\Europe"); }, backslash},
        {"add TAB", [&] { p.AddFolder(clients, "Tab\there"); }, "cannot hold the character U+0009"},
        {"add NUL", [&] { p.AddFolder(clients, std::string("N\0L", 3)); },
         "cannot hold the character U+0000"},
        {"add U+001F", [&] { p.AddFolder(clients, "\x1F"); }, "cannot hold the character U+001F"},
        {"add DEL", [&] { p.AddFolder(clients, "Del\x7F"); }, "cannot hold the character U+007F"},
        {"rename LF", [&] { p.RenameFolder(acme, "Two\nlines"); },
         "cannot hold the character U+000A"},
        {"add Latin-1", [&] { p.AddFolder(clients, "caf\xE9"); }, notUtf8("4, 0xE9")},
        {"add cut short", [&] { p.AddFolder(clients, "Caf\xC3"); }, notUtf8("4, 0xC3")},
        {"add overlong", [&] { p.AddFolder(clients, "\xC0\xAF"); }, notUtf8("1, 0xC0")},
        {"rename surrogate", [&] { p.RenameFolder(acme, "A\xED\xA0\x80"); }, notUtf8("2, 0xED")},
    };
    // Every refusal must give the exact message, so the test pins which rule fired and which
    // character or byte it names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.change();
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.Description(),
                      "Mail profile " + p.File().string() + ": a folder name " + c.what);
        }
    }
    // After all the refusals, the folder count and the renamed folder's name are unchanged.
    EXPECT_EQ(p.Children(clients).size(), childrenBefore);
    EXPECT_EQ(p.Folder(acme).name, "Acme");
    // Past U+007F every byte of UTF-8 is a letter's.
    const std::string accented = "Caf\xC3\xA9 \xE2\x87\xA5";
    EXPECT_EQ(p.FolderPath(p.AddFolder(clients, accented)),
              "\\\\Personal Folders\\Clients\\" + accented);

    // The bad name is written straight into the file, past the checks. Opening the file and asking
    // for the path still work.
    kit.SetName(testkit::DemoPaths::kAcme, "Ac\\me\t");
    auto reopened = mailstore::Profile::Open("Default");
    EXPECT_EQ(reopened->FolderPath(acme), "\\\\Personal Folders\\Clients\\Ac\\me\t");
}

TEST_F(ProfileTest, FolderTableCountsChildren) {
    Id root = p.Stores()[0].rootId;
    auto rows = p.FolderTable(root);
    // Fifteen rows, with Clients at index 12 holding its two subfolders. The store is given by its
    // entry id, not its row id.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0].fullName, "Inbox");
    EXPECT_EQ(rows[0].childCount, 0);
    EXPECT_EQ(rows[0].storeId, p.Stores()[0].entryId);
    EXPECT_EQ(rows[12].fullName, "Clients");
    EXPECT_EQ(rows[12].childCount, 2);
    EXPECT_EQ(rows[12].entryId, p.Folder(kit.FolderId("\\\\Personal Folders\\Clients")).entryId);
}

TEST_F(ProfileTest, ComposeResolvesAgainstTheAddressBook) {
    struct Case {
        std::string text, name, address, type;
        bool known;
    };
    const Case cases[] = {
        {"lead@example.com", "Project Lead", "/o=Example/ou=Site/cn=Recipients/cn=lead", "EX",
         true},
        {"Acme Contact", "Acme Contact", "contact@acme.example", "SMTP", true},
        {"stranger@else.example", "stranger@else.example", "stranger@else.example", "SMTP", false},
    };
    for (const auto& c : cases) {
        auto r = mailstore::ResolveRecipient(p, c.text, 2);
        EXPECT_EQ(r.name, c.name) << c.text;
        EXPECT_EQ(r.address, c.address) << c.text;
        EXPECT_EQ(r.addressType, c.type) << c.text;
        EXPECT_EQ(r.entry.has_value(), c.known) << c.text;
        EXPECT_EQ(r.type, 2);
    }
    // The text is split on semicolons and commas, and blank pieces are dropped, so two recipients
    // remain.
    EXPECT_EQ(mailstore::ResolveRecipients(p, " a@x.example ; ;b@x.example,", 1).size(), 2u);
    // The sending store is found by its owner's address without regard to case. An address that no
    // store owns raises.
    auto sender = mailstore::SenderInfo(p, mailstore::SendingStore(p, "TEAM@example.com"));
    EXPECT_EQ(sender.senderName, "Team Desk");
    EXPECT_EQ(sender.senderAddress, "/o=Example/ou=Site/cn=Recipients/cn=team");
    EXPECT_THROW(mailstore::SendingStore(p, "nobody@example.com"), platform::Error);
}

TEST_F(ProfileTest, ArrivalsAreHeardThroughEveryProfileObjectOfTheFile) {
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    std::vector<Id> heard;
    // The listener stays registered while sub lives. Resetting sub stops it hearing.
    auto sub = p.OnItemArrived(acme, [&](Id item) { heard.push_back(item); });
    auto other = mailstore::Profile::Open("Default");
    Id item = kit.Add("\\\\Personal Folders\\Inbox", {.subject = "x"});
    // The move and copy go through a second object on the same file, yet the listener on p still
    // hears both arrivals, in order.
    other->MoveItem(item, acme);
    Id copy = other->CopyItem(item, acme);
    EXPECT_EQ(heard, (std::vector<Id>{item, copy}));
    sub.reset();
    other->MoveItem(kit.Add("\\\\Personal Folders\\Inbox", {}), acme);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ProfileTest, SendFilesOnceAndRefusesASecondSend) {
    Id sent = kit.FolderId("\\\\Personal Folders\\Sent Items");
    Id item = kit.Add("\\\\Personal Folders\\Drafts", {.subject = "x", .sent = false});
    auto info = mailstore::SenderInfo(p, *p.DefaultStore());
    p.SendItem(item, sent, info);
    auto row = p.Item(item);
    EXPECT_TRUE(row.sent);
    EXPECT_EQ(row.folderId, sent);
    EXPECT_EQ(row.senderAddress, "/o=Example/ou=Site/cn=Recipients/cn=user");
    // A second send of an item already sent raises.
    EXPECT_THROW(p.SendItem(item, sent, info), platform::Error);
}

// Restores the write hook it replaces when it goes.
class ScopedWriteHook {
  public:
    // InstallWriteHook returns the hook it replaces, and that hook is kept to put back.
    explicit ScopedWriteHook(mailstore::WriteHook hook)
        : before_(mailstore::InstallWriteHook(std::move(hook))) {}
    ~ScopedWriteHook() { mailstore::InstallWriteHook(std::move(before_)); }
    // Copies are deleted, so the hook this object replaced is put back only once.
    ScopedWriteHook(const ScopedWriteHook&) = delete;
    ScopedWriteHook& operator=(const ScopedWriteHook&) = delete;

  private:
    mailstore::WriteHook before_;
};

// The writes of one change reach the file together, once, and the arrivals
// are told after; a change that raises leaves the file and the listeners as
// they were. An object that this process opened on the same file joins it.
TEST_F(ProfileTest, AChangeIsSavedWholeOrNotAtAll) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    for (bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "raises" : "returns");
        const Id item = kit.Add(testkit::DemoPaths::kInbox, {.subject = "x"});
        int writes = 0;
        ScopedWriteHook hook([&] { ++writes; });
        std::vector<Id> heard;
        auto sub = p.OnItemArrived(acme, [&](Id arrived) { heard.push_back(arrived); });
        // OpenShared gives back the object this process already has open for the file, so the copy
        // through shared belongs to p's change.
        auto shared = mailstore::Profile::OpenShared("Default");
        EXPECT_EQ(shared.get(), &p);
        try {
            p.AsOneChange([&] {
                p.SetItemField(item, mailstore::ItemField::Billing, "b");
                // A nested change joins the outer one. Nothing is written or told until the
                // outermost change ends.
                p.AsOneChange([&] { shared->CopyItem(item, acme); });
                EXPECT_THAT(heard, ::testing::IsEmpty());
                EXPECT_EQ(writes, 0);
                if (raises) {
                    throw platform::Error("stop");
                }
            });
        } catch (const platform::Error&) {
        }
        auto other = mailstore::Profile::Open("Default");
        // A fresh object reads the file, so it shows only what was committed: both writes or
        // neither.
        EXPECT_EQ(other->Item(item).billing, raises ? "" : "b");
        EXPECT_EQ(IdsOnFile(p.File(), acme).size(), raises ? 0u : 1u);
        EXPECT_EQ(heard.size(), raises ? 0u : 1u);
        EXPECT_EQ(writes, raises ? 0 : 1);
        // Calls after it are saved on their own again.
        p.SetItemField(item, mailstore::ItemField::Billing, "");
        // The change is over, so this single call is written on its own.
        EXPECT_EQ(writes, raises ? 1 : 2);
        // Removes the copy, so the next pass starts with the folder empty again.
        for (Id copy : IdsOnFile(p.File(), acme)) {
            p.DeleteItem(copy);
        }
    }
}

// Every listener hears of a saved change, though one before it fails.
TEST_F(ProfileTest, AListenerThatFailsKeepsNoOtherFromASavedChange) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id item = kit.Add(testkit::DemoPaths::kInbox, {.subject = "x"});
    std::vector<std::string> heard;
    // This listener hears the copy and then raises.
    auto first = p.OnItemArrived(acme, [&](Id) {
        heard.push_back("first");
        throw platform::Error("listener failed");
    });
    // Both WhenSaved callbacks run after the change is saved. The first one raises, but the second
    // still runs, and the change still raises.
    EXPECT_THROW(p.AsOneChange([&] {
        p.WhenSaved([&] { throw platform::Error("saved failed"); }, [] {});
        p.WhenSaved([&] { heard.push_back("saved"); }, [] {});
    }),
                 platform::Error);
    EXPECT_THAT(heard, ::testing::ElementsAre("saved"));
    heard.clear();
    EXPECT_THROW(p.AsOneChange([&] {
        p.CopyItem(item, acme);
        p.WhenSaved([&] { heard.push_back("after"); }, [] {});
    }),
                 platform::Error);
    // The failing listener runs first, yet the later callback still runs, and the copy stays on
    // file.
    EXPECT_THAT(heard, ::testing::ElementsAre("first", "after"));
    EXPECT_EQ(IdsOnFile(p.File(), acme).size(), 1u);
}

// A call that fails inside a change takes back what it wrote before it
// failed: a change that goes on and is saved holds none of that call, and
// the calls that succeeded whole.
TEST_F(ProfileTest, ACallThatFailsInsideAChangeLeavesNothingOfItself) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id item = kit.Add(testkit::DemoPaths::kInbox, {.subject = "x", .to = "lead@example.com"});
    // The copy's recipients are refused after its row was written.
    SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
    // The trigger refuses any recipient except the original item's. So the copy's item row is
    // written and then its recipient insert fails inside CopyItem.
    db.exec("CREATE TRIGGER refuse_recipients BEFORE INSERT ON recipients WHEN NEW.item_id <> " +
            std::to_string(item) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    bool copyFailed = false;
    p.AsOneChange([&] {
        p.SetItemField(item, mailstore::ItemField::Billing, "b");
        try {
            p.CopyItem(item, acme);
        } catch (const platform::Error&) {
            copyFailed = true;
        }
        p.SetItemField(item, mailstore::ItemField::Subject, "after");
    });
    // The trigger goes before the checks, so later reads and tests do not meet it.
    db.exec("DROP TRIGGER refuse_recipients");
    EXPECT_TRUE(copyFailed);
    auto other = mailstore::Profile::Open("Default");
    // The writes before and after the failed copy are both saved, and none of the copy's rows are.
    EXPECT_EQ(other->Item(item).billing, "b");
    EXPECT_EQ(other->Item(item).subject, "after");
    EXPECT_THAT(IdsOnFile(p.File(), acme), ::testing::IsEmpty());
}

// A full file inside a change: what the change wrote before is not saved,
// and no write after the failure is saved on its own, whether SQLite undid
// the whole transaction or the one statement.
TEST_F(ProfileTest, AFullFileInsideAChangeSavesNothingOfIt) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id item = kit.Add(testkit::DemoPaths::kInbox, {.subject = "x"});
    const Id big = kit.Add(testkit::DemoPaths::kInbox, {.body = std::string(1000000, 'b')});
    auto& db = *mailstore::ProfileTestAccess::Inside(p).db;
    // Capping the page count at the current size makes the copy of the million-byte item fail for
    // lack of room.
    const auto pages = db.execAndGet("PRAGMA page_count").getInt64();
    db.exec("PRAGMA max_page_count=" + std::to_string(pages));
    bool copyFailed = false;
    EXPECT_THROW(p.AsOneChange([&] {
        p.SetItemField(item, mailstore::ItemField::Billing, "b");
        try {
            p.CopyItem(big, acme);
        } catch (const platform::Error&) {
            copyFailed = true;
        }
        try {
            // This write after the failure may fail too, or succeed. Either way it must not be
            // saved on its own.
            p.SetItemField(item, mailstore::ItemField::Subject, "after");
        } catch (const platform::Error&) {
        }
        throw platform::Error("stop");
    }),
                 platform::Error);
    // Lifts the cap again before the fresh object reads, so the reads themselves are not refused.
    db.exec("PRAGMA max_page_count=1073741823");
    EXPECT_TRUE(copyFailed);
    auto other = mailstore::Profile::Open("Default");
    // Neither the write before the failure nor the one after reached the file.
    EXPECT_EQ(other->Item(item).billing, "");
    EXPECT_EQ(other->Item(item).subject, "x");
    EXPECT_THAT(IdsOnFile(p.File(), acme), ::testing::IsEmpty());
}

// Makes the VFS of that name the default of new connections while it lives.
class ScopedDefaultVfs {
  public:
    // sqlite3_vfs_find with a null name gives the current default. Registering a VFS with 1 makes
    // it the new default.
    explicit ScopedDefaultVfs(const char* name) : previous_(sqlite3_vfs_find(nullptr)) {
        sqlite3_vfs_register(sqlite3_vfs_find(name), 1);
    }
    // Puts the old default back, so later tests open connections as before.
    ~ScopedDefaultVfs() { sqlite3_vfs_register(previous_, 1); }
    ScopedDefaultVfs(const ScopedDefaultVfs&) = delete;
    ScopedDefaultVfs& operator=(const ScopedDefaultVfs&) = delete;

  private:
    sqlite3_vfs* previous_;
};

// A profile in each journal mode: WAL, or a rollback journal where the file
// system shares no memory (here a VFS that maps none).
struct JournalMode {
    const char* vfs;
    const char* mode;
};

class JournalModeTest : public testkit::HomeTest,
                        public ::testing::WithParamInterface<JournalMode> {
  protected:
    // Declared before kit, so the connections that kit's profile opens already use the chosen VFS.
    ScopedDefaultVfs vfs{GetParam().vfs};
    testkit::ProfileBuilder kit;
    mailstore::Profile& p = *kit.Profile();

    void SetUp() override {
        kit.Demo();
        SQLite::Database db(p.File().string(), SQLite::OPEN_READONLY);
        // With the dotfile VFS, asking for WAL leaves the file in delete mode, so each suite
        // instance really runs in the mode it names.
        ASSERT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), GetParam().mode);
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, JournalModeTest,
                         ::testing::Values(JournalMode{"unix", "wal"},
                                           JournalMode{"unix-dotfile", "delete"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Rows read before are kept; whoever writes next (this object, another
// object of the file, another process, plain SQLite) is seen at the next call,
// and moves the generation on, which stays while nobody writes.
TEST_P(JournalModeTest, ReadsSeeEveryWriterAtOnce) {
    Id acme = kit.FolderId("\\\\Personal Folders\\Clients\\Acme");
    Id inbox = kit.FolderId("\\\\Personal Folders\\Inbox");
    Id item = kit.Add("\\\\Personal Folders\\Inbox", {.subject = "before"});
    const std::string entryId = p.Item(item).entryId;
    // Each statement gets a fresh connection that waits up to five seconds for a lock.
    auto sql = [&](const std::string& statement) {
        SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(5000);
        db.exec(statement);
    };
    // Each writer adds a folder under Acme named after it, moves the item to
    // Acme and retitles it; plain SQLite also renames Acme.
    auto writes = [&](mailstore::Profile& w, const std::string& name) {
        w.AddFolder(acme, name);
        w.MoveItem(item, acme);
        w.SetItemField(item, mailstore::ItemField::Subject, name);
    };
    const struct {
        const char* name;
        std::function<void()> write;
        const char* acmeName;
    } cases[] = {
        {"this object", [&] { writes(p, "this object"); }, "Acme"},
        {"another object", [&] { writes(*mailstore::Profile::Open("Default"), "another object"); },
         "Acme"},
        {"another process",
         [&] {
             EXPECT_EQ(testkit::RunInChild([&] {
                           writes(*mailstore::Profile::Open("Default"), "another process");
                       }),
                       0);
         },
         "Acme"},
        {"plain SQLite",
         [&] {
             // entry_id is UNIQUE and NOT NULL, so the new folder gets a random one. It goes under
             // the folder being renamed, in the same transaction as the rename and the item's
             // move.
             sql("BEGIN; UPDATE folders SET name='Renamed' WHERE id=" + std::to_string(acme) +
                 "; INSERT INTO folders (entry_id, store_id, parent_id, name, role, item_type,"
                 " kind) SELECT 'F' || hex(randomblob(8)), store_id, id, 'plain SQLite', 0, 0, 1"
                 " FROM folders WHERE id=" +
                 std::to_string(acme) + "; UPDATE items SET folder_id=" + std::to_string(acme) +
                 ", subject='plain SQLite' WHERE id=" + std::to_string(item) + "; COMMIT");
         },
         "Renamed"},
    };
    // Each case adds one child, so the expected count rises by one per case.
    int children = p.ChildCount(acme);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving the item back to Inbox and reading every kind of row first means each check after
        // the write compares against rows the object already kept.
        p.MoveItem(item, inbox);
        // Every kind of row this object keeps, read before the write.
        ASSERT_EQ(p.Item(item).folderId, inbox);
        ASSERT_EQ(p.ItemsIn(acme).size(), 0u);
        ASSERT_EQ(static_cast<int>(p.Children(acme).size()), children);
        ASSERT_EQ(p.FolderPath(acme), "\\\\Personal Folders\\Clients\\Acme");
        ASSERT_EQ(p.Folder(acme).name, "Acme");
        ASSERT_EQ(p.ItemByEntryId(entryId), item);
        ASSERT_FALSE(p.FolderByPath(std::string("\\\\Personal Folders\\Clients\\Acme\\") + c.name));
        const auto generation = p.Generation();
        // With no write between them, two reads give the same generation.
        EXPECT_EQ(p.Generation(), generation);

        c.write();
        // Any writer, even one outside every profile object, must move the generation on.
        EXPECT_NE(p.Generation(), generation);
        ++children;
        EXPECT_EQ(p.Item(item).folderId, acme);
        EXPECT_EQ(p.Item(item).subject, c.name);
        EXPECT_EQ(p.ItemsIn(acme), std::vector<Id>{item});
        EXPECT_EQ(p.ChildCount(acme), children);
        ASSERT_EQ(static_cast<int>(p.Children(acme).size()), children);
        EXPECT_EQ(p.Children(acme).back().name, c.name);
        EXPECT_EQ(p.Folder(acme).name, c.acmeName);
        const std::string acmePath = std::string("\\\\Personal Folders\\Clients\\") + c.acmeName;
        EXPECT_EQ(p.FolderPath(acme), acmePath);
        EXPECT_EQ(p.FolderPath(p.Children(acme).back().id), acmePath + "\\" + c.name);
        EXPECT_EQ(p.FolderByPath(acmePath + "\\" + c.name), p.Children(acme).back().id);
    }
}

// Positional reads of a folder follow every change to what it holds, by
// whoever makes it, and keep id order.
TEST_F(ProfileTest, PositionalReadsFollowEveryChangeOfTheFolder) {
    const Id inbox = kit.FolderId(testkit::DemoPaths::kInbox);
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id sent = kit.FolderId(testkit::DemoPaths::kSentItems);
    auto add = [&](mailstore::Profile& w, Id folder) {
        mailstore::ItemRow row;
        row.folderId = folder;
        row.subject = "added";
        return w.AddItem(row);
    };
    // Off, as in the sqlite3 shell: a row that a REPLACE removes fires no
    // delete trigger.
    auto sql = [&](const std::string& statement) {
        // Each call opens its own connection, so the temporary table from copyOf lives only for
        // that one call.
        SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(5000);
        db.exec("PRAGMA recursive_triggers=OFF");
        db.exec(statement);
    };
    // Takes index size/2 in id order. With six items that is index 3, the fourth.
    auto middle = [&](Id folder) { return p.ItemsIn(folder)[p.ItemsIn(folder).size() / 2]; };
    // A copy of an item's row, as plain SQLite would put it back in place.
    auto copyOf = [&](Id item, const std::string& changes) {
        // The copy keeps every column, entry id included. Writing it back therefore collides with
        // an existing row on id or entry id unless the changes alter both.
        return "CREATE TEMP TABLE copy AS SELECT * FROM items WHERE id=" + std::to_string(item) +
               "; UPDATE copy SET " + changes + "; ";
    };
    // Each case changes what Inbox or Acme holds; a folder made by a case
    // is read too.
    std::optional<Id> made;
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"this object moves one out and one in",
         [&] {
             p.MoveItem(middle(inbox), acme);
             p.MoveItem(middle(acme), inbox);
         }},
        {"this object moves one within its folder", [&] { p.MoveItem(middle(inbox), inbox); }},
        {"this object deletes one", [&] { p.DeleteItem(middle(inbox)); }},
        {"this object copies, adds and sends",
         [&] {
             p.CopyItem(middle(acme), inbox);
             add(p, acme);
             Id draft = kit.Add(testkit::DemoPaths::kDrafts, {.subject = "d", .sent = false});
             p.SendItem(draft, inbox, mailstore::SenderInfo(p, *p.DefaultStore()));
         }},
        {"this object moves every item out, last first, reading each by position",
         [&] {
             // Reads the last position, checks it is the highest id on file, and moves that item
             // away, so the list shrinks from its end.
             for (int i = p.ItemCount(inbox); i >= 1; --i) {
                 auto id = p.ItemAt(inbox, i - 1);
                 ASSERT_EQ(id, IdsOnFile(p.File(), inbox).back());
                 p.MoveItem(*id, sent);
             }
             p.MoveItem(middle(sent), inbox);
         }},
        {"another object moves and adds",
         [&] {
             auto other = mailstore::Profile::Open("Default");
             other->MoveItem(middle(acme), inbox);
             add(*other, acme);
         }},
        {"another process moves and adds",
         [&] {
             EXPECT_EQ(testkit::RunInChild([&] {
                           auto other = mailstore::Profile::Open("Default");
                           other->MoveItem(middle(inbox), acme);
                           add(*other, inbox);
                       }),
                       0);
         }},
        {"plain SQLite deletes one and moves one",
         [&] {
             sql("DELETE FROM items WHERE id=" + std::to_string(middle(inbox)) +
                 "; UPDATE items SET folder_id=" + std::to_string(inbox) +
                 " WHERE id=" + std::to_string(middle(acme)));
         }},
        {"plain SQLite replaces a row with a copy in another folder",
         [&] {
             // Same id, other folder: REPLACE removes the old row without a delete trigger. Only
             // items_replacing counts up the folder it left.
             sql(copyOf(middle(acme), "folder_id=" + std::to_string(inbox)) +
                 "REPLACE INTO items SELECT * FROM copy");
         }},
        {"plain SQLite inserts a row of another item's EntryID, or replaces",
         [&] {
             // A NULL id gives the row a new id, but the entry id stays the same. The unique
             // conflict then removes the original from Inbox.
             sql(copyOf(middle(inbox), "id=NULL, folder_id=" + std::to_string(acme)) +
                 "INSERT OR REPLACE INTO items SELECT * FROM copy");
         }},
        {"plain SQLite gives a row another item's EntryID, or replaces",
         [&] {
             // Inbox's row takes a client-folder item's entry id. The row that held that entry id
             // is removed, and the client folder has to count up.
             sql("UPDATE OR REPLACE items SET entry_id=(SELECT entry_id FROM items WHERE id=" +
                 std::to_string(middle(acme)) + ") WHERE id=" + std::to_string(middle(inbox)));
         }},
        {"plain SQLite gives a row another item's id, or replaces",
         [&] {
             // The client-folder row takes the id of Inbox's row, so Inbox loses one item and the
             // client folder's row changes id. items_refiled and items_replacing_by_update count
             // up both folders.
             sql("UPDATE OR REPLACE items SET id=" + std::to_string(middle(inbox)) +
                 " WHERE id=" + std::to_string(middle(acme)));
         }},
        // The new folder may get the deleted one's id.
        {"this object deletes a folder and makes one",
         [&] {
             // Reading the doomed folder keeps a list for its id. The deleted folder's serial row
             // stays, so a new folder that gets the same id does not start at a serial that list
             // has seen.
             Id doomed = p.AddFolder(acme, "Doomed");
             add(p, doomed);
             add(p, doomed);
             ASSERT_EQ(ReadByPosition(p, doomed).size(), 2u);
             p.DeleteFolder(doomed);
             EXPECT_EQ(ReadByPosition(p, doomed), std::vector<Id>{});
             made = p.AddFolder(acme, "Made");
             add(p, *made);
         }},
    };
    // Six items in each folder give each case a middle item to work on, and enough items for the
    // positional reads.
    for (int i = 0; i < 6; ++i) {
        kit.Add(testkit::DemoPaths::kInbox, {.subject = "in " + std::to_string(i)});
        kit.Add(testkit::DemoPaths::kAcme, {.subject = "acme " + std::to_string(i)});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.reset();
        for (Id folder : {inbox, acme, sent}) {
            // Before each write the object must already agree with the file, so a mismatch
            // afterwards comes from that case alone.
            ASSERT_EQ(ReadByPosition(p, folder), IdsOnFile(p.File(), folder));
        }
        c.write();
        for (Id folder : {inbox, acme, sent}) {
            EXPECT_EQ(ReadByPosition(p, folder), IdsOnFile(p.File(), folder));
            EXPECT_EQ(p.ItemsIn(folder), IdsOnFile(p.File(), folder));
        }
        if (made) {
            EXPECT_EQ(ReadByPosition(p, *made), IdsOnFile(p.File(), *made));
        }
    }
}

// The folders whose item lists an object keeps, with the ids each holds;
// the count kept must agree.
std::map<Id, size_t> KeptLists(mailstore::Profile& p) {
    auto& inside = mailstore::ProfileTestAccess::Inside(p);
    std::map<Id, size_t> kept;
    size_t counted = 0;
    // Each kept list counts its ids plus one for itself.
    for (const auto& [folder, list] : inside.folderItems) {
        kept[folder] = list.ids.size();
        counted += list.ids.size() + 1;
    }
    // Lists of 4 and 3 ids count 4+1+3+1 = 9, which must match the running total the Impl keeps.
    EXPECT_EQ(inside.keptItemIds, counted);
    return kept;
}

// Past the most ids kept (a list counting one more than its ids), reading a
// list afresh drops the others and keeps itself; moves keep the count.
TEST_F(ProfileTest, KeptListsStartAfreshPastTheMostIdsKept) {
    const Id inbox = kit.FolderId(testkit::DemoPaths::kInbox);
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id globex = kit.FolderId(testkit::DemoPaths::kGlobex);
    const Id sent = kit.FolderId(testkit::DemoPaths::kSentItems);
    for (int i = 0; i < 3; ++i) {
        kit.Add(testkit::DemoPaths::kInbox, {.subject = "in"});
        kit.Add(testkit::DemoPaths::kAcme, {.subject = "acme"});
    }
    const Id moved = kit.Add(testkit::DemoPaths::kInbox, {.subject = "moved"});
    // A low limit of 10 lets a handful of items go past it.
    mailstore::ProfileTestAccess::Inside(p).maxKeptItemIds = 10;

    ReadByPosition(p, inbox);
    ReadByPosition(p, acme);
    // The client folder's demo contents are not counted here. The three added items plus the moved
    // one are what make Inbox 4 and the other folder 3.
    EXPECT_EQ(KeptLists(p), (std::map<Id, size_t>{{inbox, 4}, {acme, 3}}));
    p.MoveItem(moved, acme);
    // The move edits both kept lists in place. The total stays 4+1+3+1 = 9.
    EXPECT_EQ(KeptLists(p), (std::map<Id, size_t>{{inbox, 3}, {acme, 4}}));
    // 4 + 5 kept, and Globex's empty list counts 1: the most there may be.
    EXPECT_EQ(ReadByPosition(p, globex), std::vector<Id>{});
    EXPECT_EQ(KeptLists(p), (std::map<Id, size_t>{{inbox, 3}, {acme, 4}, {globex, 0}}));
    EXPECT_EQ(ReadByPosition(p, sent), std::vector<Id>{});
    // Adding Sent Items' 0+1 would make 11, past 10. So the other lists are dropped and only the
    // list just read is kept.
    EXPECT_EQ(KeptLists(p), (std::map<Id, size_t>{{sent, 0}}));
    for (Id folder : {inbox, acme, globex, sent}) {
        EXPECT_EQ(ReadByPosition(p, folder), IdsOnFile(p.File(), folder));
    }
}

// A list is edited by a commit only when it is as the edit expects: at the
// serial the edit started from, and holding the item that leaves it, or not
// the one that enters. Else it is dropped, and read afresh.
TEST_F(ProfileTest, KeptListNotAsTheEditExpectsIsDropped) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    for (int i = 0; i < 3; ++i) {
        kit.Add(testkit::DemoPaths::kAcme, {.subject = "acme"});
        kit.Add(testkit::DemoPaths::kInbox, {.subject = "in"});
    }
    auto& inside = mailstore::ProfileTestAccess::Inside(p);
    using Edit = mailstore::ProfileTestAccess::Impl::KeptEdit;
    // Each edit leaves the file's serial as it is.
    const struct {
        const char* name;
        std::function<Edit(const std::vector<Id>&, std::int64_t)> edit;
    } cases[] = {
        {"from another serial",
         [&](const auto& ids, auto serial) {
             // The edit claims to start from a serial before the kept one, so the list is dropped.
             return Edit{acme, ids.back() + 1, true, serial - 1, serial};
         }},
        {"enters, but is there",
         [&](const auto& ids, auto serial) {
             // The edit adds an id the list already holds.
             return Edit{acme, ids[0], true, serial, serial};
         }},
        {"leaves, but is not there",
         [&](const auto& ids, auto serial) {
             // The edit removes an id that follows a client-folder item. Items were added
             // alternately, so that id belongs to an Inbox item and is not in the list.
             return Edit{acme, ids[0] + 1, false, serial, serial};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ids = ReadByPosition(p, acme);
        ASSERT_EQ(ids, IdsOnFile(p.File(), acme));
        const auto serial = inside.folderItems.at(acme).serial;
        // The edit is queued as a commit would queue it, then applied on its own.
        inside.keptEdits.push_back(c.edit(ids, serial));
        inside.ApplyKeptEdits();
        // Every case must leave no list kept, and the next read must fetch the same ids afresh.
        EXPECT_EQ(KeptLists(p), (std::map<Id, size_t>{}));
        EXPECT_EQ(ReadByPosition(p, acme), ids);
    }
}

// Copies the database through the backup API, as `.restore` does.
void Backup(const std::filesystem::path& from, const std::filesystem::path& to) {
    SQLite::Database source(from.string(), SQLite::OPEN_READONLY);
    SQLite::Database target(to.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    target.setBusyTimeout(5000);
    sqlite3_backup* backup =
        sqlite3_backup_init(target.getHandle(), "main", source.getHandle(), "main");
    ASSERT_NE(backup, nullptr) << sqlite3_errmsg(target.getHandle());
    // A step of -1 copies every page at once, so one step must finish the copy.
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
}

// A backup put back over the file brings the folders' serials back, so one
// later change can bring a folder to the serial of a list kept before the
// restore: the list is read again all the same.
TEST_P(JournalModeTest, ListKeptBeforeARestoreIsReadAgain) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id kept = kit.Add(testkit::DemoPaths::kAcme, {.subject = "kept"});
    const Id later = kit.Add(testkit::DemoPaths::kInbox, {.subject = "later"});
    const Id undone = kit.Add(testkit::DemoPaths::kInbox, {.subject = "undone"});
    const auto copy = home.Path() / "backup.db";
    Backup(p.File(), copy);
    // This move raises the folder's serial by one, and the list read just after is kept at that
    // serial.
    p.MoveItem(undone, acme);
    ASSERT_EQ(ReadByPosition(p, acme), (std::vector<Id>{kept, undone}));

    // The restore brings the serial back down by one.
    Backup(copy, p.File());
    {
        SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(5000);
        // One move in from outside raises the serial to the same number the kept list has. Yet the
        // list holds the undone item and not this one.
        db.exec("UPDATE items SET folder_id=" + std::to_string(acme) +
                " WHERE id=" + std::to_string(later));
    }
    EXPECT_EQ(ReadByPosition(p, acme), (std::vector<Id>{kept, later}));
    EXPECT_EQ(IdsOnFile(p.File(), acme), (std::vector<Id>{kept, later}));
}

// A list kept inside a write that rolls back is dropped: its serial was
// never committed, and a later commit may reach it with other items.
TEST_F(ProfileTest, ListKeptInsideARolledBackWriteIsDropped) {
    const Id acme = kit.FolderId(testkit::DemoPaths::kAcme);
    const Id first = kit.Add(testkit::DemoPaths::kInbox, {.subject = "rolled back"});
    const Id second = kit.Add(testkit::DemoPaths::kInbox, {.subject = "committed"});
    auto& inside = mailstore::ProfileTestAccess::Inside(p);
    auto moveToAcme = [&](SQLite::Database& db, Id item) {
        db.exec("UPDATE items SET folder_id=" + std::to_string(acme) +
                " WHERE id=" + std::to_string(item));
    };
    ASSERT_EQ(ReadByPosition(p, acme), std::vector<Id>{});
    EXPECT_THROW(inside.Run([&]() -> int {
        SQLite::Transaction tx(*inside.db, SQLite::TransactionBehavior::IMMEDIATE);
        // The move runs inside an IMMEDIATE transaction on the profile's own connection, so the
        // read just after keeps a list at a serial that is never committed.
        moveToAcme(*inside.db, first);
        EXPECT_EQ(inside.FolderItemIds(acme), std::vector<Id>{first});
        // Raising through Run rolls the transaction back.
        throw platform::Error("rolled back");
    }),
                 platform::Error);
    {
        SQLite::Database db(p.File().string(), SQLite::OPEN_READWRITE);
        // Another connection's move raises the serial to the number the rolled-back list was kept
        // at.
        moveToAcme(db, second);
    }
    EXPECT_EQ(ReadByPosition(p, acme), std::vector<Id>{second});
}

class ProfileFileTest : public testkit::HomeTest {};

// A profile file of an earlier schema (before folder_changes, or before the
// triggers for rows that a REPLACE removes) opens, and is brought up to date,
// so that positional reads follow its changes; a file of a schema not known
// is refused.
TEST_F(ProfileFileTest, FileOfAnEarlierSchemaIsBroughtUpToDate) {
    const auto file = mailstore::Profile::FileFor("Default");
    auto sql = [&](const std::string& statement) {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec(statement);
    };
    // Version 2 lacks only the two triggers for replaced rows. Version 1 also lacks folder_changes
    // and its three triggers.
    const std::string kDropReplacing =
        "DROP TRIGGER items_replacing; DROP TRIGGER items_replacing_by_update;";
    const struct {
        int version;
        std::string downgrade;
    } cases[] = {
        {1, kDropReplacing + " DROP TRIGGER items_entered; DROP TRIGGER items_left;"
                             " DROP TRIGGER items_refiled; DROP TABLE folder_changes;"},
        {2, kDropReplacing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each version starts from a fresh demo file.
        std::filesystem::remove(file);
        Id inbox = 0;
        Id acme = 0;
        Id item = 0;
        {
            testkit::ProfileBuilder kit;
            kit.Demo();
            inbox = kit.FolderId(testkit::DemoPaths::kInbox);
            acme = kit.FolderId(testkit::DemoPaths::kAcme);
            item = kit.Add(testkit::DemoPaths::kAcme, {.subject = "x"});
        }
        // This runs after kit is gone, so its profile is closed when the file is changed under it.
        sql(c.downgrade + " PRAGMA user_version=" + std::to_string(c.version));

        auto p = mailstore::Profile::Open("Default");
        EXPECT_EQ(ReadByPosition(*p, inbox), std::vector<Id>{});
        EXPECT_EQ(ReadByPosition(*p, acme), std::vector<Id>{item});
        // A REPLACE from a plain connection is seen only through the triggers the upgrade adds.
        // Positional reads follow it only if the file was brought fully up to date.
        sql("CREATE TEMP TABLE copy AS SELECT * FROM items WHERE id=" + std::to_string(item) +
            "; UPDATE copy SET folder_id=" + std::to_string(inbox) +
            "; REPLACE INTO items SELECT * FROM copy");
        EXPECT_EQ(ReadByPosition(*p, inbox), std::vector<Id>{item});
        EXPECT_EQ(ReadByPosition(*p, acme), std::vector<Id>{});
        p.reset();
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        // Opening the file wrote the current schema version back.
        EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 3);
    }

    // A version past the newest known is refused by name.
    sql("PRAGMA user_version=4");
    try {
        mailstore::Profile::Open("Default");
        ADD_FAILURE() << "opened";
    } catch (const platform::Error& e) {
        EXPECT_THAT(e.Description(), HasSubstr("unknown schema version 4"));
    }
}

TEST_F(ProfileFileTest, ForeignDamagedAndMissingFilesNameTheFile) {
    namespace fs = std::filesystem;
    // Opening a profile that does not exist raises, as do creating one twice and a name that
    // reaches outside the profiles' folder.
    EXPECT_THROW(mailstore::Profile::Open("Nope"), platform::Error);
    mailstore::Profile::Create("Good");
    EXPECT_THROW(mailstore::Profile::Create("Good"), platform::Error);
    EXPECT_THROW(mailstore::Profile::FileFor("../x"), platform::Error);

    auto garbage = mailstore::Profile::FileFor("Garbage");
    std::ofstream(garbage) << "this is not a database, not at all, but it is long enough";
    {
        SQLite::Database other(mailstore::Profile::FileFor("Foreign").string(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE t(x)");
    }
    // Each is refused as it was found, byte for byte.
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& name : {"Garbage", "Foreign"}) {
        SCOPED_TRACE(name);
        const auto file = mailstore::Profile::FileFor(name);
        const std::string before = bytes(file);
        try {
            mailstore::Profile::Open(name);
            FAIL() << name << " opened";
        } catch (const platform::Error& e) {
            EXPECT_THAT(e.Description(), HasSubstr(file.string()));
        }
        // Open only reads until the file proves to be a profile. A refused file therefore keeps
        // every byte, and no WAL file is created beside it.
        EXPECT_TRUE(bytes(file) == before) << "the file changed";
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    }
}

// A disk with no room left is named so, never as damage: on opening, where
// no file can be made or the log's index finds no room, and on a write. The
// profile is whole once there is room again.
TEST_F(ProfileFileTest, AFullDiskIsReportedAsFullNeverAsDamage) {
    // The disk is 2 << 20 bytes, that is 2 MiB. Where such a disk cannot be mounted, the test is
    // skipped.
    testkit::SmallDisk disk(home.Path(), 2 << 20, 1000);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    testkit::ProfileBuilder(std::string("Default")).Demo();
    const auto file = mailstore::Profile::FileFor("Default");
    auto expectFull = [&](const std::function<void()>& run) {
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.Description(), "Mail profile " + file.string() + ": the disk is full");
        }
    };
    disk.UseUpFiles();
    // Opening has to report a full disk, not damage, both when no file can be made and when there
    // is no room.
    expectFull([] { mailstore::Profile::Open("Default"); });
    disk.Free();
    disk.Fill(16 * 1024);
    expectFull([] { mailstore::Profile::Open("Default"); });
    disk.Free();
    auto open = mailstore::Profile::Open("Default");
    disk.Fill(16 * 1024);
    expectFull([&] {
        for (int i = 0; i < 1000; ++i) {
            // Names of 4000 characters fill the disk in few adds, well before the loop ends.
            open->AddStore(std::string(4000, 'x') + std::to_string(i),
                           mailstore::StoreKind::Personal, "", "");
        }
    });
    open.reset();
    disk.Free();
    // After room is freed, the file opens with at least the demo's three stores and passes
    // SQLite's integrity check.
    EXPECT_GE(mailstore::Profile::Open("Default")->Stores().size(), 3u);
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// What opening the profile and adding a store to it say in a process of a
// user who may read the profile but not write it (an unprivileged user when
// the test runs with privileges).
std::string WriteAsReader(const std::string& name) {
    // The child writes what it saw into the pipe, and the parent reads it back.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    testkit::ForkedChild child([&] {
        close(pipeEnds[0]);
        std::string said = "written";
        // A process running with privileges drops them first, so the permission bits really apply
        // to it.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            said = "cannot drop privileges";
        } else {
            try {
                mailstore::Profile::Open(name)->AddStore("Written", mailstore::StoreKind::Personal,
                                                         "", "");
            } catch (const platform::Error& e) {
                said = e.Description();
            }
        }
        (void)!write(pipeEnds[1], said.data(), said.size());
    });
    // The parent closes its write end, so the read loop ends once the child's end is closed.
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    child.Wait();
    return said;
}

// A profile in a home that cannot be written says so, naming the file.
TEST_F(ProfileFileTest, ReadOnlyFileOrFolderIsReportedAsSuch) {
    namespace fs = std::filesystem;
    mailstore::Profile::Create("Default");
    const auto file = mailstore::Profile::FileFor("Default");
    const auto folder = file.parent_path();
    const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto traversable =
        readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Home may be traversed and read but not written.
    fs::permissions(home.Path(), traversable);
    const struct {
        const char* name;
        fs::perms filePerms, folderPerms;
        std::string said;
    } cases[] = {
        {"file read-only", readable, all, "the file cannot be written"},
        {"folder read-only", all, traversable,
         "the file cannot be written: its folder " + folder.string() +
             ", where its journal goes, cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(file, c.filePerms);
        fs::permissions(folder, c.folderPerms);
        // Both cases must give their exact message, naming the file, which tells a read-only file
        // apart from a read-only folder.
        EXPECT_EQ(WriteAsReader("Default"), "Mail profile " + file.string() + ": " + c.said);
    }
    // Permissions are given back so the home can be cleaned up after the test.
    fs::permissions(folder, all);
    fs::permissions(file, all);
    fs::permissions(home.Path(), fs::perms::owner_all);
}

// A profile file damaged by another program is refused when it is opened,
// at once and naming the file and the fault.
TEST_F(ProfileFileTest, DamagedFolderTreeIsRefusedAtOnce) {
    const std::string inbox = "\\\\Personal Folders\\Inbox";
    const struct {
        const char* name;
        std::function<void(testkit::ProfileBuilder&)> damage;
        std::string fault;
    } cases[] = {
        {"its own parent", [&](auto& kit) { kit.SetParent(inbox, inbox); },
         "the file is damaged: the folder 'Inbox' is its own ancestor"},
        {"a ring of two",
         [](auto& kit) {
             kit.SetParent("\\\\Personal Folders\\Clients", "\\\\Personal Folders\\Clients\\Acme");
         },
         "the file is damaged: the folder 'Clients' is its own ancestor"},
        {"a store's root inside its Inbox",
         [&](auto& kit) { kit.SetParent("\\\\Personal Folders", inbox); },
         "the file is damaged: the root folder of the store 'Personal Folders' lies inside a "
         "folder"},
        // Archive is one level below the root, so F256 lies 257 deep.
        {"a chain 100,000 deep",
         [](auto& kit) { kit.NestedChain("\\\\Personal Folders\\Archive", 100000); },
         "the folder 'F256' lies too deep: folders nest at most 256 levels below their store's "
         "root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("Damaged ") + c.name;
        {
            testkit::ProfileBuilder kit(name);
            kit.Demo();
            // The damage is written while kit's profile is still open, and kit closes before Open
            // reads the file again.
            c.damage(kit);
        }
        try {
            mailstore::Profile::Open(name);
            ADD_FAILURE() << "opened";
        } catch (const platform::Error& e) {
            EXPECT_EQ(
                e.Description(),
                "Mail profile " + mailstore::Profile::FileFor(name).string() + ": " + c.fault);
        }
    }
}

// Damage done while the profile is open shows at the next path asked for.
TEST_F(ProfileTest, FolderPathOfAFolderInsideItselfRaises) {
    const std::string inbox = "\\\\Personal Folders\\Inbox";
    Id id = kit.FolderId(inbox);
    // The parent is set while p is open, so the next path p builds has to find the loop rather
    // than follow it forever.
    kit.SetParent(inbox, inbox);
    try {
        p.FolderPath(id);
        ADD_FAILURE() << "a path";
    } catch (const platform::Error& e) {
        EXPECT_THAT(e.Description(), HasSubstr(p.File().string()));
        EXPECT_THAT(e.Description(), HasSubstr("the folder 'Inbox' is its own ancestor"));
    }
}

// Folders nest as deep as kMaxFolderDepth levels below the root, and no deeper.
TEST_F(ProfileTest, FoldersNestAsDeepAsTheLimitAndNoDeeper) {
    Id folder = p.Stores()[0].rootId;
    std::string path = "\\\\Personal Folders";
    // Builds a chain exactly kMaxFolderDepth levels below the store's root.
    for (int level = 1; level <= mailstore::kMaxFolderDepth; ++level) {
        folder = p.AddFolder(folder, "L" + std::to_string(level));
        path += "\\L" + std::to_string(level);
    }
    EXPECT_EQ(p.FolderPath(folder), path);
    EXPECT_EQ(p.FolderByPath(path), folder);
    try {
        // One level more is refused, and the refused folder is never added.
        p.AddFolder(folder, "Deeper");
        ADD_FAILURE() << "a folder below the limit";
    } catch (const platform::Error& e) {
        EXPECT_THAT(e.Description(),
                    HasSubstr("the folder 'Deeper' lies too deep: folders nest at most 256"));
    }
    EXPECT_EQ(p.ChildCount(folder), 0);
    // A freshly opened object resolves the deepest path too, so the limit also holds when the file
    // is checked on opening.
    EXPECT_EQ(mailstore::Profile::Open("Default")->FolderPath(folder), path);
}

// A process killed in the middle of a loop of moves leaves every item in
// exactly one folder.
TEST_F(ProfileFileTest, KillDuringMovesLeavesEveryItemInOneFolder) {
    testkit::ProfileBuilder kit;
    kit.Store("S", "Owner", "owner@example.com").Folder("\\\\S\\A").Folder("\\\\S\\B");
    constexpr int kItems = 50;
    for (int i = 0; i < kItems; ++i) {
        kit.Add("\\\\S\\A", {.subject = std::to_string(i)});
    }
    Id a = kit.FolderId("\\\\S\\A");
    Id b = kit.FolderId("\\\\S\\B");
    auto items = kit.Profile()->ItemsIn(a);
    std::random_device rd;
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        testkit::ForkedChild child([&] {
            close(ready[0]);
            auto p = mailstore::Profile::Open("Default");
            std::mt19937 gen(static_cast<unsigned>(getpid()));
            // The child moves items at random between the two folders forever, and stops only when
            // it is killed.
            for (long n = 0;; ++n) {
                p->MoveItem(items[gen() % items.size()], gen() % 2 ? a : b);
                // After 101 moves it signals through the pipe, so the kill lands while moves are
                // running.
                if (n == 100) {
                    (void)!write(ready[1], "x", 1);
                }
            }
        });
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // A random delay of 1 to about 51 ms varies where in a move the kill strikes.
        usleep(1000 + rd() % 50000);
        kill(child.Pid(), SIGKILL);
        // Wait reports the child killed by the signal.
        ASSERT_EQ(child.Wait(), 128 + SIGKILL);

        auto p = mailstore::Profile::Open("Default");
        auto inA = p->ItemsIn(a);
        auto inB = p->ItemsIn(b);
        std::set<Id> all(inA.begin(), inA.end());
        all.insert(inB.begin(), inB.end());
        // The counts and the sets have to match, so no item is lost and none sits in both folders.
        EXPECT_EQ(inA.size() + inB.size(), static_cast<size_t>(kItems));
        EXPECT_EQ(all, std::set<Id>(items.begin(), items.end()));
    }
}

}  // namespace
