/*
 * Builds test profiles mostly through the profile's own calls, and writes straight into its SQLite
 * file for the cases those calls refuse. Each direct write opens its own connection with a
 * five-second busy timeout, so it waits for a lock held elsewhere instead of failing at once.
 * Builder methods return the builder so calls chain. Item and Add share one path that fills an
 * item row, resolves its recipients and then sets extra properties. The free functions read a
 * profile back for assertions, and folder lookups by path go through FolderId, which fails the
 * running test before it throws.
 */
#include "platform/testkit/profile_kit.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"

namespace testkit {

namespace {

// Gives the message class used when a spec leaves it empty; any class not listed here falls to
// "IPM.Note".
std::string UsualMessageClass(int itemClass) {
    switch (itemClass) {
        case mailstore::item_class::kAppointment:
            return "IPM.Appointment";
        case mailstore::item_class::kContact:
            return "IPM.Contact";
        case mailstore::item_class::kPost:
            return "IPM.Post";
        case mailstore::item_class::kReport:
            return "REPORT.IPM.Note.NDR";
        case mailstore::item_class::kTask:
            return "IPM.Task";
        case mailstore::item_class::kMeetingRequest:
            return "IPM.Schedule.Meeting.Request";
        default:
            return "IPM.Note";
    }
}

}  // namespace

ProfileBuilder::ProfileBuilder(const std::string& name)
    : profile_(mailstore::Profile::Create(name)) {}

ProfileBuilder& ProfileBuilder::Demo() {
    mailstore::BuildDemoLayout(*profile_);
    return *this;
}

ProfileBuilder& ProfileBuilder::Store(const std::string& name, const std::string& ownerName,
                                      const std::string& ownerSmtp, mailstore::StoreKind kind,
                                      bool isDefault) {
    profile_->AddStore(name, kind, ownerName, ownerSmtp, isDefault);
    return *this;
}

// The parent is everything before the last backslash. A cut below 2 means the only backslashes are
// the leading pair, so "\\Store" alone is refused.
ProfileBuilder& ProfileBuilder::Folder(const std::string& path, int itemType, int folderRole,
                                       mailstore::FolderKind kind) {
    auto cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut < 2) {
        throw platform::Error("testkit: '" + path + "' names no folder below a store");
    }
    std::string parentPath = path.substr(0, cut);
    auto parent = profile_->FolderByPath(parentPath);
    // A missing parent is made first with default type, role and kind, recursing upward; if the
    // store's own path resolves to no folder, that inner call throws because its cut is 1.
    if (!parent) {
        Folder(parentPath);
        parent = profile_->FolderByPath(parentPath);
    }
    profile_->AddFolder(*parent, path.substr(cut + 1), itemType, folderRole, kind);
    return *this;
}

ProfileBuilder& ProfileBuilder::Entry(const std::string& name, const std::string& type,
                                      const std::string& address, const std::string& smtp) {
    profile_->AddAddressEntry(name, type, address, smtp);
    return *this;
}

ProfileBuilder& ProfileBuilder::Item(const std::string& folderPath, const ItemSpec& spec) {
    Add(folderPath, spec);
    return *this;
}

// Makes folders from a recursive count of 1 to levels; the seed row always yields at least one.
// Each new id is the table's current max id plus n, its entry id is that id in hex, and its store
// comes from the parent. For example, with a max id of 40 and 3 levels it makes 41 ("F1", under
// the given folder), 42 ("F2", under 41) and 43 ("F3", under 42).
ProfileBuilder& ProfileBuilder::NestedChain(const std::string& parentPath, int levels) {
    auto parent = FolderId(parentPath);
    SQLite::Database db(profile_->File().string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    SQLite::Statement chain(
        db,
        "WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < ?2)"
        " INSERT INTO folders (id, entry_id, store_id, parent_id, name, role, item_type, kind)"
        " SELECT top.id + n, printf('0000000046%046X', top.id + n), p.store_id,"
        "  CASE n WHEN 1 THEN p.id ELSE top.id + n - 1 END, 'F' || n, 0, 0, 1"
        " FROM level, (SELECT max(id) AS id FROM folders) AS top, folders p WHERE p.id = ?1");
    chain.bind(1, static_cast<int64_t>(parent));
    chain.bind(2, levels);
    chain.exec();
    return *this;
}

ProfileBuilder& ProfileBuilder::SetName(const std::string& path, const std::string& name) {
    auto folder = FolderId(path);
    SQLite::Database db(profile_->File().string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    SQLite::Statement set(db, "UPDATE folders SET name=? WHERE id=?");
    set.bind(1, name);
    set.bind(2, static_cast<int64_t>(folder));
    set.exec();
    return *this;
}

ProfileBuilder& ProfileBuilder::Write(const std::string& statement) {
    SQLite::Database db(profile_->File().string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    db.exec(statement);
    return *this;
}

// Opens the file read-only and gives the ids in ascending order.
std::vector<mailstore::Id> ItemsInNoFolder(const mailstore::Profile& profile) {
    SQLite::Database db(profile.File().string(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    SQLite::Statement s(db, "SELECT id FROM items WHERE folder_id IS NULL ORDER BY id");
    std::vector<mailstore::Id> ids;
    while (s.executeStep()) {
        ids.push_back(s.getColumn(0).getInt64());
    }
    return ids;
}

ProfileBuilder& ProfileBuilder::SetParent(const std::string& path, const std::string& parentPath) {
    auto folder = FolderId(path);
    auto parent = FolderId(parentPath);
    SQLite::Database db(profile_->File().string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    SQLite::Statement set(db, "UPDATE folders SET parent_id=? WHERE id=?");
    set.bind(1, static_cast<int64_t>(parent));
    set.bind(2, static_cast<int64_t>(folder));
    set.exec();
    return *this;
}

// Sender fields are filled only for a sent item, from the store that spec.from chooses. Recipients
// are typed 1, 2 and 3 for to, cc and bcc, in that order. Properties are set only after AddItem,
// since they need the new id.
mailstore::Id ProfileBuilder::Add(const std::string& folderPath, const ItemSpec& spec) {
    auto& p = *profile_;
    mailstore::ItemRow row;
    row.folderId = FolderId(folderPath);
    row.itemClass = spec.itemClass;
    row.messageClass =
        spec.messageClass.empty() ? UsualMessageClass(spec.itemClass) : spec.messageClass;
    row.subject = spec.subject;
    row.body = spec.body;
    row.billing = spec.billing;
    row.sendUsing = spec.from;
    if (spec.sent) {
        auto info = mailstore::SenderInfo(p, mailstore::SendingStore(p, spec.from));
        row.sent = true;
        row.sentOn = info.sentOn;
        row.internetMessageId = info.internetMessageId;
        row.senderName = info.senderName;
        row.senderAddress = info.senderAddress;
        row.senderEntry = info.senderEntry;
    }
    std::vector<mailstore::RecipientRow> recipients;
    int type = 1;
    for (const auto* list : {&spec.to, &spec.cc, &spec.bcc}) {
        auto some = mailstore::ResolveRecipients(p, *list, type++);
        recipients.insert(recipients.end(), some.begin(), some.end());
    }
    auto id = p.AddItem(row, recipients);
    for (const auto& [name, value] : spec.properties) {
        p.SetProperty(id, name, value);
    }
    return id;
}

// ADD_FAILURE marks the test failed even when a caller catches the exception that follows.
mailstore::Id ProfileBuilder::FolderId(const std::string& path) const {
    auto id = profile_->FolderByPath(path);
    if (!id) {
        ADD_FAILURE() << "no folder at " << path;
        throw platform::Error("testkit: no folder at " + path);
    }
    return *id;
}

// Items with no folder are skipped. There is one entry per item, so a folder holding two copies
// appears twice.
std::vector<mailstore::Id> FoldersHolding(mailstore::Profile& profile,
                                          const std::string& internetMessageId) {
    std::vector<mailstore::Id> out;
    for (auto item : profile.ItemsByMessageId(internetMessageId)) {
        if (auto folder = profile.Item(item).folderId) {
            out.push_back(*folder);
        }
    }
    return out;
}

// Walks depth-first with an explicit stack, starting from every store's root folder. It records
// one path per matching item, then sorts the paths so the result does not depend on the walk
// order.
std::vector<std::string> FolderPathsOfSubject(mailstore::Profile& profile,
                                              const std::string& subject) {
    std::vector<std::string> paths;
    std::vector<mailstore::Id> todo;
    for (const auto& store : profile.Stores()) {
        todo.push_back(store.rootId);
    }
    while (!todo.empty()) {
        const auto folder = todo.back();
        todo.pop_back();
        for (auto id : profile.ItemsIn(folder)) {
            if (profile.Item(id).subject == subject) {
                paths.push_back(profile.FolderPath(folder));
            }
        }
        for (const auto& child : profile.Children(folder)) {
            todo.push_back(child.id);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The path is captured by value, so the hook outlives the caller's string. An empty path returns
// null to cancel, and an unknown path throws. Otherwise the folder's entry id and its store's
// entry id are passed to the namespace to get the folder.
outlook::PickFolderHook PickFolderAt(const std::string& path) {
    return [path](outlook::NameSpacePtr ns) -> outlook::FolderPtr {
        if (path.empty()) {
            return nullptr;
        }
        auto profile = ns->MAPIOBJECT();
        auto id = profile->FolderByPath(path);
        if (!id) {
            throw platform::Error("There is no folder at " + path);
        }
        auto row = profile->Folder(*id);
        return ns->GetFolderFromID(row.entryId, profile->Store(row.storeId).entryId);
    };
}

}  // namespace testkit
