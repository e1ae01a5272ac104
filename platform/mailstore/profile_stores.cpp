/*
 * Manages the stores of a profile and the root folder that each one gets. A new store draws a
 * random uid, builds its entry id from that uid, and gets a root folder in the same transaction.
 * The root folder's id is then written back to the store row. Folder entry ids come from
 * NewEntryId, which embeds the owning store's uid. Impl reads go through Cached(), which holds the
 * default store, the full ordered list and a by-id map; FindStore and StoreIdFor fall back on the
 * full list. The public methods run everything through Run, and the writing ones inside a
 * WriteTransaction that they commit.
 */
#include "platform/mailstore/profile_impl.h"

namespace mailstore {

namespace {

// The column order here is the order of the indexes ReadStore reads. A change to one has to be
// made in the other.
const char* const kStoreColumns =
    "id, entry_id, name, kind, is_default, owner_name, owner_smtp, root_id";

// root_id may be NULL until AddStore sets it. SQLite reads a NULL as 0 through getInt64.
StoreRow ReadStore(SQLite::Statement& s) {
    StoreRow r;
    r.id = s.getColumn(0).getInt64();
    r.entryId = s.getColumn(1).getString();
    r.name = s.getColumn(2).getString();
    r.kind = static_cast<StoreKind>(s.getColumn(3).getInt());
    r.isDefault = s.getColumn(4).getInt() != 0;
    r.ownerName = s.getColumn(5).getString();
    r.ownerSmtp = s.getColumn(6).getString();
    r.rootId = s.getColumn(7).getInt64();
    return r;
}

}  // namespace

// A missing store raises instead of giving an empty uid, so no entry id can be built for a store
// that is gone.
std::string Profile::Impl::StoreUid(Id store) {
    auto& s = Stmt("SELECT uid FROM stores WHERE id=?");
    s.bind(1, static_cast<int64_t>(store));
    if (!s.executeStep()) {
        Fail("no store " + std::to_string(store));
    }
    return s.getColumn(0).getString();
}

// The entry id is a fixed eight-character prefix, then the store's uid, then 16 hex digits from
// the profile's random generator. Ids of different stores therefore differ in the uid part even
// when the random parts match.
std::string Profile::Impl::NewEntryId(Id store) {
    return "00000000" + StoreUid(store) + Hex(random(), 16);
}

// The flagged store comes first. When no store is flagged, the ordering by id picks the lowest id.
// With no stores at all the result is empty.
std::optional<StoreRow> Profile::Impl::DefaultStore() {
    auto& c = Cached();
    if (c.defaultStore) {
        return *c.defaultStore;
    }
    static const std::string sql = std::string("SELECT ") + kStoreColumns +
                                   " FROM stores ORDER BY is_default DESC, id LIMIT 1";
    auto& s = Stmt(sql);
    std::optional<StoreRow> row;
    if (s.executeStep()) {
        row = ReadStore(s);
    }
    c.defaultStore = row;
    return row;
}

// Loading the list also fills the by-id map that FindStore consults first. The reference returned
// points into the cache.
const std::vector<StoreRow>& Profile::Impl::Stores() {
    auto& c = Cached();
    if (!c.allStores) {
        static const std::string sql =
            std::string("SELECT ") + kStoreColumns + " FROM stores ORDER BY id";
        auto& s = Stmt(sql);
        std::vector<StoreRow> rows;
        while (s.executeStep()) {
            rows.push_back(ReadStore(s));
            c.stores.emplace(rows.back().id, rows.back());
        }
        c.allStores = std::move(rows);
    }
    return *c.allStores;
}

// On a miss in the map, Stores() loads the list and fills the map only if the list has not been
// loaded yet. Otherwise the loop scans the list that is already cached.
std::optional<StoreRow> Profile::Impl::FindStore(Id id) {
    auto& c = Cached();
    if (auto hit = c.stores.find(id); hit != c.stores.end()) {
        return hit->second;
    }
    for (const auto& row : Stores()) {
        if (row.id == id) {
            return row;
        }
    }
    return std::nullopt;
}

// An empty entry id stands for the default store. Any other entry id is matched exactly against
// the cached list.
std::optional<Id> Profile::Impl::StoreIdFor(const std::string& storeEntryId) {
    if (storeEntryId.empty()) {
        auto store = DefaultStore();
        return store ? std::optional<Id>(store->id) : std::nullopt;
    }
    for (const auto& row : Stores()) {
        if (row.entryId == storeEntryId) {
            return row.id;
        }
    }
    return std::nullopt;
}

Id Profile::AddStore(const std::string& name, StoreKind kind, const std::string& ownerName,
                     const std::string& ownerSmtp, bool isDefault) {
    // This is checked before Run, so an empty name never opens a transaction.
    if (name.empty()) {
        impl_->Fail("a store needs a name");
    }
    return impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        // The first store of a profile is marked default even when isDefault is false. This means
        // a profile with stores always has a flagged one.
        bool first = impl_->db->execAndGet("SELECT count(*) FROM stores").getInt() == 0;
        if (isDefault) {
            // Clearing every flag before the insert leaves the new store as the only default.
            impl_->db->exec("UPDATE stores SET is_default=0");
        }
        // Two draws of 16 hex digits each give a uid of 32 hex digits.
        std::string uid = Hex(impl_->random(), 16) + Hex(impl_->random(), 16);
        auto& s = impl_->Stmt(
            "INSERT INTO stores (entry_id, uid, name, kind, is_default, owner_name, owner_smtp)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, "0000000053544F52" + uid);
        s.bind(2, uid);
        s.bind(3, name);
        s.bind(4, static_cast<int>(kind));
        s.bind(5, (isDefault || first) ? 1 : 0);
        s.bind(6, ownerName);
        s.bind(7, ownerSmtp);
        s.exec();
        Id store = impl_->db->getLastInsertRowid();
        // The root folder has no parent and takes the store's name. Its role, item type and kind
        // are all 0.
        auto& f = impl_->Stmt(
            "INSERT INTO folders (entry_id, store_id, parent_id, name, role, item_type, kind)"
            " VALUES (?, ?, NULL, ?, 0, 0, 0)");
        f.bind(1, impl_->NewEntryId(store));
        f.bind(2, static_cast<int64_t>(store));
        f.bind(3, name);
        f.exec();
        Id root = impl_->db->getLastInsertRowid();
        // root_id can only be written now, because the folder row needed the store's id first.
        auto& u = impl_->Stmt("UPDATE stores SET root_id=? WHERE id=?");
        u.bind(1, static_cast<int64_t>(root));
        u.bind(2, static_cast<int64_t>(store));
        u.exec();
        impl_->Commit(tx);
        return store;
    });
}

void Profile::RemoveStore(Id store) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        auto row = impl_->FindStore(store);
        if (!row) {
            impl_->Fail("the store no longer exists");
        }
        // Refusing the default store keeps the profile from losing the store that lookups fall
        // back to.
        if (row->isDefault) {
            impl_->Fail("the default store cannot be removed");
        }
        // ?1 is used twice but bound once. Items are deleted first, both those of the store and
        // those filed in its folders, then the folders, then the store row. With foreign keys on,
        // this order deletes no row while another row still refers to it.
        impl_->DeleteItemsWhere(
            "store_id=?1 OR folder_id IN (SELECT id FROM folders WHERE store_id=?1)", store);
        for (const char* sql :
             {"DELETE FROM folders WHERE store_id=?", "DELETE FROM stores WHERE id=?"}) {
            auto& s = impl_->Stmt(sql);
            s.bind(1, static_cast<int64_t>(store));
            s.exec();
        }
        impl_->Commit(tx);
        return 0;
    });
}

std::vector<StoreRow> Profile::Stores() {
    return impl_->Run([&] { return impl_->Stores(); });
}

StoreRow Profile::Store(Id id) {
    return impl_->Run([&] {
        auto row = impl_->FindStore(id);
        if (!row) {
            impl_->Fail("the store no longer exists");
        }
        return *row;
    });
}

std::optional<StoreRow> Profile::DefaultStore() {
    return impl_->Run([&] { return impl_->DefaultStore(); });
}

// This queries the table directly, not through the cache.
std::optional<StoreRow> Profile::StoreByEntryId(const std::string& entryId) {
    return impl_->Run([&]() -> std::optional<StoreRow> {
        auto& s =
            impl_->Stmt(std::string("SELECT ") + kStoreColumns + " FROM stores WHERE entry_id=?");
        s.bind(1, entryId);
        if (!s.executeStep()) {
            return std::nullopt;
        }
        return ReadStore(s);
    });
}

// A store matches on its owner name, its owner SMTP address, or an address-book entry that has the
// owner's SMTP and the given address. Every comparison ignores case. Stores with an empty owner
// name never match. When several match, the default comes first, then the lowest id.
std::optional<StoreRow> Profile::StoreOfOwner(const std::string& who) {
    if (who.empty()) {
        return std::nullopt;
    }
    return impl_->Run([&]() -> std::optional<StoreRow> {
        auto& s = impl_->Stmt(
            std::string("SELECT ") + kStoreColumns +
            " FROM stores s WHERE s.owner_name<>'' AND (s.owner_name=?1 COLLATE NOCASE"
            " OR s.owner_smtp=?1 COLLATE NOCASE OR EXISTS (SELECT 1 FROM address_book a"
            " WHERE a.smtp=s.owner_smtp COLLATE NOCASE AND a.address=?1 COLLATE NOCASE))"
            " ORDER BY s.is_default DESC, s.id LIMIT 1");
        s.bind(1, who);
        if (!s.executeStep()) {
            return std::nullopt;
        }
        return ReadStore(s);
    });
}

}  // namespace mailstore
