/*
 * Reads and writes of mail items, each public call running its work through Impl::Run, which holds
 * the lock, retries while another process holds the file and turns database failures into
 * platform::Error. Calls that make, move or delete an item open a WriteTransaction, call
 * BeforeRefile before their statement and AfterRefile after it, then Commit, so the folders' kept
 * item-id lists stay current once the transaction commits. Arrivals are told through Arrived only
 * after Run has returned. Single rows come from the row cache through FindItem, folder listings
 * from the kept item-id lists, and everything else straight from the database.
 */
#include "platform/mailstore/profile_impl.h"

namespace mailstore {

namespace {

// The column order is the index order ReadItem reads; a column added here needs its index there
// too.
const char* const kItemColumns =
    "id, entry_id, folder_id, store_id, item_class, message_class, subject, body, billing,"
    " sent, sent_on, message_id, save_sent_folder, sender_name, sender_address, sender_entry,"
    " sent_on_behalf, send_using";

// Reads the current row of a statement that selected kItemColumns. A NULL folder_id,
// save_sent_folder or sender_entry becomes none, and any non-zero sent counts as sent.
ItemRow ReadItem(SQLite::Statement& s) {
    ItemRow r;
    r.id = s.getColumn(0).getInt64();
    r.entryId = s.getColumn(1).getString();
    r.folderId = OptionalId(s.getColumn(2));
    r.storeId = s.getColumn(3).getInt64();
    r.itemClass = s.getColumn(4).getInt();
    r.messageClass = s.getColumn(5).getString();
    r.subject = s.getColumn(6).getString();
    r.body = s.getColumn(7).getString();
    r.billing = s.getColumn(8).getString();
    r.sent = s.getColumn(9).getInt() != 0;
    r.sentOn = s.getColumn(10).getString();
    r.internetMessageId = s.getColumn(11).getString();
    r.saveSentFolderId = OptionalId(s.getColumn(12));
    r.senderName = s.getColumn(13).getString();
    r.senderAddress = s.getColumn(14).getString();
    r.senderEntry = OptionalId(s.getColumn(15));
    r.sentOnBehalfOf = s.getColumn(16).getString();
    r.sendUsing = s.getColumn(17).getString();
    return r;
}

// The column's name is pasted into the SQL text and the value is bound, so only these fixed names
// reach the statement; each column gets its own cached statement.
const char* FieldColumn(ItemField field) {
    switch (field) {
        case ItemField::Subject:
            return "subject";
        case ItemField::Body:
            return "body";
        case ItemField::Billing:
            return "billing";
        case ItemField::MessageClass:
            return "message_class";
        case ItemField::SentOnBehalfOf:
            return "sent_on_behalf";
        case ItemField::SendUsing:
            return "send_using";
    }
    // A value outside the listed enumerators writes the subject.
    return "subject";
}

}  // namespace

// A cached none means the item was looked up and missing, and is answered without a query. Absence
// is kept too, and Cached() empties everything once the file may have changed.
std::optional<ItemRow> Profile::Impl::FindItem(Id id) {
    auto& c = Cached();
    if (auto hit = c.items.find(id); hit != c.items.end()) {
        return hit->second;
    }
    // Built once per process; Stmt finds the prepared statement by this text.
    static const std::string sql = std::string("SELECT ") + kItemColumns + " FROM items WHERE id=?";
    auto& s = Stmt(sql);
    s.bind(1, static_cast<int64_t>(id));
    std::optional<ItemRow> row;
    if (s.executeStep()) {
        row = ReadItem(s);
    }
    c.items.emplace(id, row);
    return row;
}

// Always asks the database, not the row cache, so inside a write transaction it sees the row as
// that transaction does.
void Profile::Impl::RequireItem(Id item) {
    auto& s = Stmt("SELECT 1 FROM items WHERE id=?");
    s.bind(1, static_cast<int64_t>(item));
    if (!s.executeStep()) {
        Fail("the item no longer exists");
    }
}

// The row with its recipients and properties, or none for a missing item; the IfUnchanged calls
// compare these whole.
std::optional<ItemSnapshot> Profile::Impl::SnapshotOf(Id item) {
    auto row = FindItem(item);
    if (!row) {
        return std::nullopt;
    }
    return ItemSnapshot{*row, Recipients(item), Properties(item)};
}

// An unsent item only: exec returns the rows changed, so 0 covers both a missing and a sent item.
// Being inside the caller's transaction, a failure replacing the recipients takes back the update
// as well.
void Profile::Impl::WriteDraft(Id item, const DraftFields& fields) {
    auto& s = Stmt("UPDATE items SET subject=?, body=?, send_using=? WHERE id=? AND sent=0");
    s.bind(1, fields.subject);
    s.bind(2, fields.body);
    s.bind(3, fields.sendUsing);
    s.bind(4, static_cast<int64_t>(item));
    if (s.exec() == 0) {
        Fail("the mail was sent or no longer exists");
    }
    ReplaceRecipients(item, fields.recipients);
}

// The single ? in `where` is bound to `value` in all three statements. For where "id=?" and value
// 7 the first reads DELETE FROM item_props WHERE item_id IN (SELECT id FROM items WHERE id=?).
void Profile::Impl::DeleteItemsWhere(const std::string& where, Id value) {
    const std::string items = "SELECT id FROM items WHERE " + where;
    for (const char* table : {"item_props", "recipients"}) {
        auto& s = Stmt(std::string("DELETE FROM ") + table + " WHERE item_id IN (" + items + ")");
        s.bind(1, static_cast<int64_t>(value));
        s.exec();
    }
    // The items go last: the two statements before find their rows through them.
    auto& s = Stmt("DELETE FROM items WHERE " + where);
    s.bind(1, static_cast<int64_t>(value));
    s.exec();
}

// The store is the folder's when a folder is given, overriding item.storeId; else item.storeId;
// else, for 0, the default store, raising when the profile has none. An empty entryId gets a new
// one.
Id Profile::AddItem(const ItemRow& item, const std::vector<RecipientRow>& recipients) {
    Id id = impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        Id store = item.storeId;
        if (item.folderId) {
            store = impl_->StoreOfFolder(*item.folderId);
        } else if (store == 0) {
            auto def = impl_->DefaultStore();
            if (!def) {
                impl_->Fail("the profile has no store");
            }
            store = def->id;
        }
        // No item yet: the insert makes it, so the folder's state is taken before the write.
        const auto refile = impl_->BeforeRefile(std::nullopt, item.folderId);
        auto& s = impl_->Stmt(
            "INSERT INTO items (entry_id, folder_id, store_id, item_class, message_class, subject,"
            " body, billing, sent, sent_on, message_id, save_sent_folder, sender_name,"
            " sender_address, sender_entry, sent_on_behalf, send_using)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, item.entryId.empty() ? impl_->NewEntryId(store) : item.entryId);
        BindOptional(s, 2, item.folderId);
        s.bind(3, static_cast<int64_t>(store));
        s.bind(4, item.itemClass);
        s.bind(5, item.messageClass);
        s.bind(6, item.subject);
        s.bind(7, item.body);
        s.bind(8, item.billing);
        s.bind(9, item.sent ? 1 : 0);
        s.bind(10, item.sentOn);
        s.bind(11, item.internetMessageId);
        BindOptional(s, 12, item.saveSentFolderId);
        s.bind(13, item.senderName);
        s.bind(14, item.senderAddress);
        BindOptional(s, 15, item.senderEntry);
        s.bind(16, item.sentOnBehalfOf);
        s.bind(17, item.sendUsing);
        s.exec();
        // The id of the insert just run on this connection, under the lock.
        Id newId = impl_->db->getLastInsertRowid();
        impl_->AfterRefile(refile, newId);
        // The recipients take positions from 1.
        impl_->InsertRecipients(newId, recipients, 1);
        impl_->Commit(tx);
        return newId;
    });
    // Outside Run, so listeners hear only of a write that was committed, or Arrived holds it until
    // the change under way commits.
    if (item.folderId) {
        impl_->Arrived(*item.folderId, id);
    }
    return id;
}

// As FindItem, but raises for a missing item.
ItemRow Profile::Item(Id id) {
    return impl_->Run([&] {
        auto item = impl_->FindItem(id);
        if (!item) {
            impl_->Fail("the item no longer exists");
        }
        return *item;
    });
}

std::optional<ItemRow> Profile::FindItem(Id id) {
    return impl_->Run([&] { return impl_->FindItem(id); });
}

std::optional<Id> Profile::ItemByEntryId(const std::string& entryId,
                                         const std::string& storeEntryId) {
    return impl_->Run([&] {
        return impl_->IdByEntryId(&RowCache::itemByEntryId, "items", entryId, storeEntryId);
    });
}

// A current kept list answers with its size and no query; otherwise counts without keeping a list.
int Profile::ItemCount(Id folder) {
    return impl_->Run([&] {
        if (const auto* kept = impl_->CurrentItemIds(folder)) {
            return static_cast<int>(kept->ids.size());
        }
        auto& s = impl_->Stmt("SELECT count(*) FROM items WHERE folder_id=?");
        s.bind(1, static_cast<int64_t>(folder));
        s.executeStep();
        return s.getColumn(0).getInt();
    });
}

// A negative index answers none without taking the lock. FolderItemIds reads and keeps the whole
// list, so stepping through indexes reads it once while the folder is unchanged: for ids {4, 9,
// 12}, index 1 gives 9 and index 3 none.
std::optional<Id> Profile::ItemAt(Id folder, int index) {
    if (index < 0) {
        return std::nullopt;
    }
    return impl_->Run([&]() -> std::optional<Id> {
        const auto& ids = impl_->FolderItemIds(folder);
        if (static_cast<size_t>(index) >= ids.size()) {
            return std::nullopt;
        }
        return ids[static_cast<size_t>(index)];
    });
}

// Returns a copy, since the kept list can be dropped or edited once the lock is released.
std::vector<Id> Profile::ItemsIn(Id folder) {
    return impl_->Run([&] { return impl_->FolderItemIds(folder); });
}

// An empty id answers empty without a query, so items with no message id never match one another.
std::vector<Id> Profile::ItemsByMessageId(const std::string& internetMessageId) {
    if (internetMessageId.empty()) {
        return {};
    }
    return impl_->Run([&] {
        std::vector<Id> out;
        auto& s = impl_->Stmt("SELECT id FROM items WHERE message_id=? ORDER BY id");
        s.bind(1, internetMessageId);
        while (s.executeStep()) {
            out.push_back(s.getColumn(0).getInt64());
        }
        return out;
    });
}

// One statement with no WriteTransaction, and no check that the item is unsent. Run keeps the
// lambda's result in a variable, so each lambda here returns a value, 0 when there is nothing to
// return.
void Profile::SetItemField(Id item, ItemField field, const std::string& value) {
    impl_->Run([&] {
        auto& s =
            impl_->Stmt(std::string("UPDATE items SET ") + FieldColumn(field) + "=? WHERE id=?");
        s.bind(1, value);
        s.bind(2, static_cast<int64_t>(item));
        if (s.exec() == 0) {
            impl_->Fail("the item no longer exists");
        }
        return 0;
    });
}

// The snapshot is read inside the same transaction, so it is exactly what was written; WriteDraft
// raised already if the item was missing.
ItemSnapshot Profile::SaveDraft(Id item, const DraftFields& fields) {
    return impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        impl_->WriteDraft(item, fields);
        auto written = impl_->SnapshotOf(item);
        impl_->Commit(tx);
        return *written;
    });
}

// The comparison and the write share one write transaction, so no other writer comes between them.
// False when the item changed, is gone, or the snapshot was of a sent item; WriteDraft can still
// raise.
bool Profile::SaveDraftIfUnchanged(const ItemSnapshot& snapshot, const DraftFields& fields) {
    return impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        if (impl_->SnapshotOf(snapshot.row.id) != snapshot || snapshot.row.sent) {
            return false;
        }
        impl_->WriteDraft(snapshot.row.id, fields);
        impl_->Commit(tx);
        return true;
    });
}

// None writes NULL.
void Profile::SetSaveSentFolder(Id item, std::optional<Id> folder) {
    impl_->Run([&] {
        auto& s = impl_->Stmt("UPDATE items SET save_sent_folder=? WHERE id=?");
        BindOptional(s, 1, folder);
        s.bind(2, static_cast<int64_t>(item));
        if (s.exec() == 0) {
            impl_->Fail("the item no longer exists");
        }
        return 0;
    });
}

// A missing item raises before anything is written; the refile takes the item out of its folder
// into none.
void Profile::DeleteItem(Id item) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        impl_->RequireItem(item);
        const auto refile = impl_->BeforeRefile(item, std::nullopt);
        impl_->DeleteItemsWhere("id=?", item);
        impl_->AfterRefile(refile, item);
        impl_->Commit(tx);
        return 0;
    });
}

std::optional<ItemSnapshot> Profile::Snapshot(Id item) {
    return impl_->Run([&] { return impl_->SnapshotOf(item); });
}

// Deletes only an unsent item, unchanged since the snapshot, still in a folder whose role is
// drafts; a folder no longer found is compared as a default FolderRow.
bool Profile::DeleteItemIfUnchanged(const ItemSnapshot& snapshot) {
    return impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        const Id item = snapshot.row.id;
        if (impl_->SnapshotOf(item) != snapshot || snapshot.row.sent || !snapshot.row.folderId ||
            impl_->FindFolder(*snapshot.row.folderId).value_or(FolderRow{}).role != role::kDrafts) {
            return false;
        }
        const auto refile = impl_->BeforeRefile(item, std::nullopt);
        impl_->DeleteItemsWhere("id=?", item);
        impl_->AfterRefile(refile, item);
        impl_->Commit(tx);
        return true;
    });
}

// store_id follows the new folder, so a move across stores updates both; StoreOfFolder runs before
// the write. Arrived follows every move that succeeded.
void Profile::MoveItem(Id item, Id folder) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        Id store = impl_->StoreOfFolder(folder);
        const auto refile = impl_->BeforeRefile(item, folder);
        auto& s = impl_->Stmt("UPDATE items SET folder_id=?, store_id=? WHERE id=?");
        s.bind(1, static_cast<int64_t>(folder));
        s.bind(2, static_cast<int64_t>(store));
        s.bind(3, static_cast<int64_t>(item));
        if (s.exec() == 0) {
            impl_->Fail("the item no longer exists");
        }
        impl_->AfterRefile(refile, item);
        impl_->Commit(tx);
        return 0;
    });
    impl_->Arrived(folder, item);
}

// RequireItem runs first: for a missing source the INSERT ... SELECT would insert nothing and
// getLastInsertRowid would name an older row.
Id Profile::CopyItem(Id item, Id folder) {
    Id copy = impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        Id store = impl_->StoreOfFolder(folder);
        impl_->RequireItem(item);
        const auto refile = impl_->BeforeRefile(std::nullopt, folder);
        auto& s = impl_->Stmt(
            "INSERT INTO items (entry_id, folder_id, store_id, item_class, message_class, subject,"
            " body, billing, sent, sent_on, message_id, save_sent_folder, sender_name,"
            " sender_address, sender_entry, sent_on_behalf, send_using)"
            " SELECT ?, ?, ?, item_class, message_class, subject, body, billing, sent, sent_on,"
            " message_id, save_sent_folder, sender_name, sender_address, sender_entry,"
            " sent_on_behalf, send_using FROM items WHERE id=?");
        // A new entry id in the target store, so the copy never shares the source's.
        s.bind(1, impl_->NewEntryId(store));
        s.bind(2, static_cast<int64_t>(folder));
        s.bind(3, static_cast<int64_t>(store));
        s.bind(4, static_cast<int64_t>(item));
        s.exec();
        Id newId = impl_->db->getLastInsertRowid();
        impl_->AfterRefile(refile, newId);
        // Recipients keep their pos, and properties are copied in their source's rowid order.
        auto& r = impl_->Stmt(
            "INSERT INTO recipients (item_id, pos, name, address, address_type, type, entry)"
            " SELECT ?, pos, name, address, address_type, type, entry FROM recipients"
            " WHERE item_id=?");
        r.bind(1, static_cast<int64_t>(newId));
        r.bind(2, static_cast<int64_t>(item));
        r.exec();
        auto& p = impl_->Stmt(
            "INSERT INTO item_props (item_id, name, value) SELECT ?, name, value FROM item_props"
            " WHERE item_id=?");
        p.bind(1, static_cast<int64_t>(newId));
        p.bind(2, static_cast<int64_t>(item));
        p.exec();
        impl_->Commit(tx);
        return newId;
    });
    impl_->Arrived(folder, copy);
    return copy;
}

// Marks the item sent and files it in one statement guarded by sent=0.
void Profile::SendItem(Id item, Id folder, const SentInfo& info) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        Id store = impl_->StoreOfFolder(folder);
        const auto refile = impl_->BeforeRefile(item, folder);
        auto& s = impl_->Stmt(
            "UPDATE items SET sent=1, sent_on=?, message_id=?, sender_name=?, sender_address=?,"
            " sender_entry=?, folder_id=?, store_id=? WHERE id=? AND sent=0");
        s.bind(1, info.sentOn);
        s.bind(2, info.internetMessageId);
        s.bind(3, info.senderName);
        s.bind(4, info.senderAddress);
        BindOptional(s, 5, info.senderEntry);
        s.bind(6, static_cast<int64_t>(folder));
        s.bind(7, static_cast<int64_t>(store));
        s.bind(8, static_cast<int64_t>(item));
        if (s.exec() == 0) {
            // For no changed row, a missing item raises its own message first, so the next line is
            // reached only for an item already sent.
            impl_->RequireItem(item);
            impl_->Fail("the item has already been sent");
        }
        impl_->AfterRefile(refile, item);
        impl_->Commit(tx);
        return 0;
    });
    impl_->Arrived(folder, item);
}

// None both for an item without that property and for a missing item.
std::optional<std::string> Profile::Property(Id item, const std::string& name) {
    return impl_->Run([&]() -> std::optional<std::string> {
        auto& s = impl_->Stmt("SELECT value FROM item_props WHERE item_id=? AND name=?");
        s.bind(1, static_cast<int64_t>(item));
        s.bind(2, name);
        if (!s.executeStep()) {
            return std::nullopt;
        }
        return s.getColumn(0).getString();
    });
}

// RequireItem first, so a missing item raises rather than gaining a property row. The upsert
// updates in place, keeping the row's rowid.
void Profile::SetProperty(Id item, const std::string& name, const std::string& value) {
    impl_->Run([&] {
        impl_->RequireItem(item);
        auto& s = impl_->Stmt(
            "INSERT INTO item_props (item_id, name, value) VALUES (?, ?, ?)"
            " ON CONFLICT (item_id, name) DO UPDATE SET value=excluded.value");
        s.bind(1, static_cast<int64_t>(item));
        s.bind(2, name);
        s.bind(3, value);
        s.exec();
        return 0;
    });
}

// Ordered by rowid, so properties come in the order they were first set; an updated value keeps
// its place.
std::vector<std::pair<std::string, std::string>> Profile::Impl::Properties(Id item) {
    std::vector<std::pair<std::string, std::string>> out;
    auto& s = Stmt("SELECT name, value FROM item_props WHERE item_id=? ORDER BY rowid");
    s.bind(1, static_cast<int64_t>(item));
    while (s.executeStep()) {
        out.emplace_back(s.getColumn(0).getString(), s.getColumn(1).getString());
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Profile::Properties(Id item) {
    return impl_->Run([&] { return impl_->Properties(item); });
}

}  // namespace mailstore
