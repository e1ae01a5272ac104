/*
 * Exposes a mail-profile object model of sessions, stores, folders, messages, recipients and
 * address entries on top of a mailstore profile. Most wrappers hold only a shared profile pointer
 * and a row Id, and re-read their row on each call, so they report the profile's current state;
 * address entries instead keep a copy of their row. Objects are made through the Create functions
 * or CreateObject, and each of these refuses to run while the library is marked withdrawn. A
 * process-wide hook, guarded by a mutex, supplies the address book dialog. A static initializer
 * also installs an SMTP lookup into the host engine when the library loads.
 */
#include "platform/mirelink/mirelink.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <regex>

#include "platform/error.h"
#include "platform/mailstore/profile.h"
#include "platform/ostrevane/smtp_address_helper.h"
#include "platform/settings/settings_store.h"

namespace mirelink {

namespace {

using mailstore::Id;
using mailstore::ProfilePtr;

// Every error here surfaces as a platform::Error carrying only a text message; being noreturn lets
// functions that end in Raise compile without a trailing return.
[[noreturn]] void Raise(const std::string& text) {
    throw platform::Error(text);
}

using mailstore::SameText;

// Read only by RequireLibrary, so withdrawing the library blocks new objects, while objects
// already made keep working on the profiles they hold.
std::atomic<bool> withdrawn{false};
// Callers copy the hook under this lock and call the copy after releasing it, so a running dialog
// never holds the lock and may itself install a new hook.
std::mutex hookMutex;
AddressBookHook addressBookHook;

// Declared ahead because MailImpl::Parent and the folder collections need it before FolderImpl is
// defined.
FolderPtr MakeFolder(const ProfilePtr& p, Id id);

// ---- address entries

class AddressEntryImpl : public RDOAddressEntry {
  public:
    // Unlike the folder and mail wrappers, the row is a snapshot copied at creation and never
    // re-read.
    explicit AddressEntryImpl(mailstore::AddressEntryRow row) : row_(std::move(row)) {}
    int Class() const override { return outlook::olAddressEntry; }
    std::string TypeName() const override { return "RDOAddressEntry"; }
    std::string Name() override { return row_.name; }
    std::string Type() override { return row_.type; }
    std::string Address() override { return row_.address; }
    // An "EX" row keeps a non-SMTP address in address, so its separate smtp column is returned;
    // every other type is taken to be SMTP already.
    std::string SMTPAddress() override { return row_.type == "EX" ? row_.smtp : row_.address; }

  private:
    mailstore::AddressEntryRow row_;
};

// A one-off SMTP entry for an address the address book does not hold.
AddressEntryPtr OneOff(const std::string& name, const std::string& address) {
    // Address and smtp get the same value, so SMTPAddress returns the given address whatever the
    // type check decides.
    mailstore::AddressEntryRow row;
    row.name = name;
    row.type = "SMTP";
    row.address = address;
    row.smtp = address;
    return std::make_shared<AddressEntryImpl>(row);
}

// A recipient linked to an address book entry resolves through the profile; an unlinked one
// becomes a one-off built from the recipient's own name and address.
AddressEntryPtr EntryOf(const ProfilePtr& p, const mailstore::RecipientRow& r) {
    if (r.entry) {
        return std::make_shared<AddressEntryImpl>(p->AddressEntry(*r.entry));
    }
    return OneOff(r.name, r.address);
}

// ---- safe recipients

class SafeRecipientImpl : public SafeRecipient {
  public:
    SafeRecipientImpl(ProfilePtr p, mailstore::RecipientRow row)
        : p_(std::move(p)), row_(std::move(row)) {}
    int Class() const override { return outlook::olRecipient; }
    std::string TypeName() const override { return "SafeRecipient"; }
    std::string Name() override { return row_.name; }
    int Type() override { return row_.type; }
    std::string Address() override { return row_.address; }
    // The entry is resolved anew on each call rather than cached.
    AddressEntryPtr AddressEntry() override { return EntryOf(p_, row_); }

  private:
    ProfilePtr p_;
    mailstore::RecipientRow row_;
};

class SafeRecipientsImpl : public SafeRecipients {
  public:
    SafeRecipientsImpl(ProfilePtr p, std::vector<mailstore::RecipientRow> rows)
        : p_(std::move(p)), rows_(std::move(rows)) {}
    int Class() const override { return outlook::olRecipients; }
    std::string TypeName() const override { return "SafeRecipients"; }
    int Count() override { return static_cast<int>(rows_.size()); }
    // Item is 1-based: Item(1) returns rows_[0], and both 0 and Count()+1 raise.
    SafeRecipientPtr Item(int index) override {
        if (index < 1 || index > Count()) {
            Raise("Recipients.Item: index " + std::to_string(index) + " is out of range");
        }
        return std::make_shared<SafeRecipientImpl>(p_, rows_[static_cast<size_t>(index - 1)]);
    }

  private:
    ProfilePtr p_;
    std::vector<mailstore::RecipientRow> rows_;
};

// ---- messages

class MailImpl : public RDOMail, public std::enable_shared_from_this<MailImpl> {
  public:
    // Only the profile and row Id are kept; each getter below re-reads the item row, so a move or
    // rename made through another object is seen here.
    MailImpl(ProfilePtr p, Id id) : p_(std::move(p)), id_(id) {}
    // The class comes from the stored item row, unlike the other wrappers, which return a fixed
    // constant.
    int Class() const override { return p_->Item(id_).itemClass; }
    std::string TypeName() const override { return "RDOMail"; }
    std::string EntryID() override { return p_->Item(id_).entryId; }
    std::string Subject() override { return p_->Item(id_).subject; }
    std::string MessageClass() override { return p_->Item(id_).messageClass; }
    FolderPtr Parent() override {
        auto folder = p_->Item(id_).folderId;
        // An item with no folder Id yields a null parent instead of raising.
        return folder ? MakeFolder(p_, *folder) : nullptr;
    }
    MailPtr Move(FolderPtr folder) override;
    MailPtr CopyTo(FolderPtr folder) override;

  private:
    ProfilePtr p_;
    Id id_;
};

// ---- folders

class MAPITableImpl : public MAPITable {
  public:
    MAPITableImpl(ProfilePtr p, Id folder) : p_(std::move(p)), folder_(folder) {}
    int Class() const override { return 0; }
    std::string TypeName() const override { return "MAPITable"; }
    // Only one query shape is accepted: these four columns in this order from Folders, with case
    // and spacing free and an optional trailing semicolon; any other text raises, and the two
    // quoted property names must match exactly.
    FolderTablePtr ExecSQL(const std::string& sql) override {
        static const std::regex kQuery(
            R"(\s*SELECT\s+FullName\s*,\s*EntryID\s*,\s*)"
            R"("http://schemas\.microsoft\.com/mapi/proptag/0x0FFB0102"\s+As\s+StoreId\s*,\s*)"
            R"("http://schemas\.microsoft\.com/mapi/proptag/0x66380003"\s+As\s+ChildCount\s+)"
            R"(FROM\s+Folders\s*;?\s*)",
            std::regex::icase);
        if (!std::regex_match(sql, kQuery)) {
            Raise("MAPITable.ExecSQL: the query is not supported: " + sql);
        }
        // Rows are built in the same column order as FolderTable::Columns, so Field and Columns
        // agree.
        std::vector<FolderTable::Row> rows;
        for (auto& r : p_->FolderTable(folder_)) {
            rows.push_back({r.fullName, r.entryId, r.storeId, r.childCount});
        }
        return std::make_shared<FolderTable>(std::move(rows));
    }

  private:
    ProfilePtr p_;
    Id folder_;
};

class FoldersImpl : public RDOFolders {
  public:
    FoldersImpl(ProfilePtr p, Id parent) : p_(std::move(p)), parent_(parent) {}
    int Class() const override { return outlook::olFolders; }
    std::string TypeName() const override { return "RDOFolders"; }
    // Count and Item query the profile separately on each call, so an index taken from Count only
    // holds if no folder is added or removed in between.
    int Count() override { return p_->ChildCount(parent_); }
    FolderPtr Item(int index) override {
        auto children = p_->Children(parent_);
        if (index < 1 || index > static_cast<int>(children.size())) {
            Raise("Folders.Item: index " + std::to_string(index) + " is out of range");
        }
        return MakeFolder(p_, children[static_cast<size_t>(index - 1)].id);
    }
    FolderPtr Add(const std::string& name, int itemType) override {
        // A negative type means the new folder takes its parent's default item type; for example
        // Add("x", -1) under a folder whose itemType is 0 creates a folder of type 0.
        if (itemType < 0) {
            itemType = p_->Folder(parent_).itemType;
        }
        return MakeFolder(p_, p_->AddFolder(parent_, name, itemType));
    }
    MAPITablePtr MAPITable() override { return std::make_shared<MAPITableImpl>(p_, parent_); }

  private:
    ProfilePtr p_;
    Id parent_;
};

class FolderImpl : public RDOFolder {
  public:
    FolderImpl(ProfilePtr p, Id id) : p_(std::move(p)), id_(id) {}
    int Class() const override { return outlook::olFolder; }
    std::string TypeName() const override { return "RDOFolder"; }
    // Each getter re-reads the folder row through Row(), so renames or moves made elsewhere appear
    // at once.
    std::string Name() override { return Row().name; }
    std::string EntryID() override { return Row().entryId; }
    // The row's storeId is a row Id, so the store row is looked up to return that store's EntryID.
    std::string StoreID() override { return p_->Store(Row().storeId).entryId; }
    std::string FolderPath() override { return p_->FolderPath(id_); }
    int DefaultItemType() override { return Row().itemType; }
    int FolderKind() override { return static_cast<int>(Row().kind); }
    FolderPtr Parent() override {
        auto parent = Row().parentId;
        return parent ? MakeFolder(p_, *parent) : nullptr;
    }
    FoldersPtr Folders() override { return std::make_shared<FoldersImpl>(p_, id_); }

    // These two accessors let FolderRowOf skip the EntryID lookup for folders made by this code.
    Id RowId() const { return id_; }
    const ProfilePtr& Profile() const { return p_; }

  private:
    mailstore::FolderRow Row() { return p_->Folder(id_); }
    ProfilePtr p_;
    Id id_;
};

FolderPtr MakeFolder(const ProfilePtr& p, Id id) {
    return std::make_shared<FolderImpl>(p, id);
}

// The row of a folder of this profile, whichever object names it.
Id FolderRowOf(const ProfilePtr& p, const FolderPtr& folder) {
    if (!folder) {
        Raise("The target folder is nothing");
    }
    auto own = std::dynamic_pointer_cast<FolderImpl>(folder);
    // Profiles are compared by File() rather than by pointer, so a folder from another session
    // opened on the same file still takes the fast path.
    if (own && own->Profile()->File() == p->File()) {
        return own->RowId();
    }
    // Any other folder object, even a foreign implementation, is found by its EntryID and StoreID.
    auto id = p->FolderByEntryId(folder->EntryID(), folder->StoreID());
    if (!id) {
        Raise("The target folder is not in this profile");
    }
    return *id;
}

// Move keeps the same row Id and returns this same object; shared_from_this works because every
// MailImpl here is made with make_shared.
MailPtr MailImpl::Move(FolderPtr folder) {
    p_->MoveItem(id_, FolderRowOf(p_, folder));
    return shared_from_this();
}

// CopyTo leaves this item untouched and returns a new wrapper on the copy's row Id.
MailPtr MailImpl::CopyTo(FolderPtr folder) {
    return std::make_shared<MailImpl>(p_, p_->CopyItem(id_, FolderRowOf(p_, folder)));
}

// ---- stores

class StoreImpl : public RDOStore {
  public:
    StoreImpl(ProfilePtr p, Id id) : p_(std::move(p)), id_(id) {}
    int Class() const override { return 0; }
    std::string TypeName() const override { return "RDOStore"; }
    std::string Name() override { return p_->Store(id_).name; }
    std::string EntryID() override { return p_->Store(id_).entryId; }
    bool Default() override { return p_->Store(id_).isDefault; }
    FolderPtr RootFolder() override { return MakeFolder(p_, p_->Store(id_).rootId); }

  private:
    ProfilePtr p_;
    Id id_;
};

class StoresImpl : public RDOStores {
  public:
    explicit StoresImpl(ProfilePtr p) : p_(std::move(p)) {}
    int Class() const override { return 0; }
    std::string TypeName() const override { return "RDOStores"; }
    // Count and Item each call Stores() afresh, so indexes follow the profile's current store
    // list.
    int Count() override { return static_cast<int>(p_->Stores().size()); }
    StorePtr Item(int index) override {
        auto stores = p_->Stores();
        if (index < 1 || index > static_cast<int>(stores.size())) {
            Raise("Stores.Item: index " + std::to_string(index) + " is out of range");
        }
        return std::make_shared<StoreImpl>(p_, stores[static_cast<size_t>(index - 1)].id);
    }
    // A profile without a default store raises rather than returning null.
    StorePtr DefaultStore() override {
        auto store = p_->DefaultStore();
        if (!store) {
            Raise("The profile has no store");
        }
        return std::make_shared<StoreImpl>(p_, store->id);
    }

  private:
    ProfilePtr p_;
};

// ---- session

std::string DefaultProfileName() {
    // Reads the current-profile setting and strips the fixed prefix; for example a value of the
    // prefix followed by "Work" gives "Work", and a value that is only the prefix gives "" and so
    // "Default".
    std::string name =
        platform::settings::GetSetting("HalvoxSoftware", "HalvoxSoftware", "CurrentProfile", "");
    const std::string prefix = "HalvoxSoftware - ";
    // Each pass searches from the start again, so a prefix formed by joining text after an erasure
    // is removed too.
    for (auto pos = name.find(prefix); pos != std::string::npos; pos = name.find(prefix)) {
        name.erase(pos, prefix.size());
    }
    return name.empty() ? "Default" : name;
}

class SessionImpl : public KVRDOSession {
  public:
    int Class() const override { return 0; }
    std::string TypeName() const override { return "KVRDOSession"; }
    // Logon with no name falls back to DefaultProfileName.
    void Logon() override { Logon(""); }
    void Logon(const std::string& profileName) override {
        // The profile the mail client of this process has open, if it is that one.
        profile_ = mailstore::Profile::OpenShared(profileName.empty() ? DefaultProfileName()
                                                                      : profileName);
    }
    // Only the session's own reference is dropped; folders and items made earlier hold their own
    // profile pointer and keep working.
    void Logoff() override { profile_.reset(); }
    bool LoggedOn() override { return profile_ != nullptr; }
    // Returns the profile held, or null when logged off, so it can be handed to another session or
    // to KVMAPIUtils to share the same profile.
    outlook::MAPIObject MAPIOBJECT() override { return profile_; }
    void SetMAPIOBJECT(outlook::MAPIObject profile) override {
        // Unlike KVMAPIUtils, which accepts null and later opens the default profile, a session
        // rejects a null profile.
        if (!profile) {
            Raise("MAPIOBJECT: the session given is nothing");
        }
        profile_ = std::move(profile);
    }

    FolderPtr GetDefaultFolder(int folderType) override {
        // A folder type the profile has no default for raises; Raise being noreturn stands in for
        // the missing return.
        if (auto id = mailstore::DefaultFolderOf(P(), folderType)) {
            return MakeFolder(profile_, *id);
        }
        Raise("GetDefaultFolder: the default folder " + std::to_string(folderType) +
              " does not exist");
    }
    FolderPtr GetFolderFromID(const std::string& entryId, const std::string& storeId) override {
        auto id = P().FolderByEntryId(entryId, storeId);
        if (!id) {
            Raise("GetFolderFromID: no folder has the EntryID " + entryId +
                  (storeId.empty() ? "" : " in the store " + storeId));
        }
        return MakeFolder(profile_, *id);
    }
    MailPtr GetMessageFromID(const std::string& entryId, const std::string& storeId) override {
        auto id = P().ItemByEntryId(entryId, storeId);
        if (!id) {
            Raise("GetMessageFromID: no message has the EntryID " + entryId +
                  (storeId.empty() ? "" : " in the store " + storeId));
        }
        return std::make_shared<MailImpl>(profile_, *id);
    }
    FolderPtr GetSharedDefaultFolder(const std::string& who, int folderType) override {
        // The owner's store must already be open in this profile; a mailbox is never opened here.
        auto store = P().StoreOfOwner(who);
        if (!store) {
            Raise("GetSharedDefaultFolder: no mailbox of '" + who + "' is open");
        }
        auto id = P().DefaultFolder(store->id, folderType);
        if (!id) {
            Raise("GetSharedDefaultFolder: the mailbox of '" + who + "' has no default folder " +
                  std::to_string(folderType));
        }
        return MakeFolder(profile_, *id);
    }
    FolderPtr GetSharedDefaultFolder(AddressEntryPtr who, int folderType) override {
        if (!who) {
            Raise("GetSharedDefaultFolder: the address entry is nothing");
        }
        auto smtp = who->SMTPAddress();
        // The SMTP address is tried first; if no store belongs to it, the entry's display name is
        // tried, and the string overload raises if that fails too.
        return GetSharedDefaultFolder(P().StoreOfOwner(smtp) ? smtp : who->Name(), folderType);
    }
    FolderPtr GetFolderFromPath(const std::string& path) override {
        auto id = P().FolderByPath(path);
        if (!id) {
            Raise("GetFolderFromPath: no folder at '" + path + "'");
        }
        return MakeFolder(profile_, *id);
    }
    StoresPtr Stores() override {
        // Called only for its logged-on check, so a logged-off session raises here instead of
        // returning a collection that would fail later.
        P();
        return std::make_shared<StoresImpl>(profile_);
    }
    AddressEntryPtr CurrentUser() override {
        auto store = P().DefaultStore();
        if (!store) {
            Raise("CurrentUser: the profile has no store");
        }
        // The address book entry is used only when the owner's SMTP address is non-empty and
        // resolves; otherwise a one-off entry is built from the store's owner name and address.
        if (auto entry = P().ResolveAddress(store->ownerSmtp); entry && !store->ownerSmtp.empty()) {
            return std::make_shared<AddressEntryImpl>(*entry);
        }
        return OneOff(store->ownerName, store->ownerSmtp);
    }

  private:
    // Every session call that touches the profile goes through here and raises while logged off.
    mailstore::Profile& P() {
        if (!profile_) {
            Raise("The MAPI session is not logged on");
        }
        return *profile_;
    }
    ProfilePtr profile_;
};

// ---- safe mail item

class SafeMailItemImpl : public KVSafeMailItem {
  public:
    int Class() const override { return 0; }
    std::string TypeName() const override { return "KVSafeMailItem"; }
    void SetItem(outlook::ItemPtr item) override { item_ = std::move(item); }
    outlook::ItemPtr Item() override { return item_; }
    AddressEntryPtr Sender() override {
        // Row resolves the item afresh on each call, so every getter of this class does a full
        // lookup.
        auto [p, row] = Row();
        // An unsent item reports no sender, even if sender fields are filled.
        if (!row.sent) {
            return nullptr;
        }
        if (row.senderEntry) {
            return std::make_shared<AddressEntryImpl>(p->AddressEntry(*row.senderEntry));
        }
        // With no linked entry, a sender with neither name nor address gives null rather than an
        // empty one-off entry.
        return row.senderName.empty() && row.senderAddress.empty()
                   ? nullptr
                   : OneOff(row.senderName, row.senderAddress);
    }
    std::string SenderName() override { return Row().second.senderName; }
    std::string SenderEmailAddress() override { return Row().second.senderAddress; }
    std::string SentOnBehalfOfName() override {
        auto row = Row().second;
        // An empty on-behalf-of value falls back to the sender name.
        return row.sentOnBehalfOf.empty() ? row.senderName : row.sentOnBehalfOf;
    }
    std::string Subject() override { return Row().second.subject; }
    std::string Body() override { return Row().second.body; }
    SafeRecipientsPtr Recipients() override {
        auto [p, row] = Row();
        return std::make_shared<SafeRecipientsImpl>(p, p->Recipients(row.id));
    }

  private:
    // The profile is reached through the item's application namespace, and the item is found by
    // EntryID within its parent folder's store, or with an empty store Id when it has no parent.
    std::pair<ProfilePtr, mailstore::ItemRow> Row() {
        if (!item_) {
            Raise("KVSafeMailItem: Item is not set");
        }
        auto p = item_->Application()->GetNamespace("MAPI")->MAPIOBJECT();
        auto parent = item_->Parent();
        auto id = p->ItemByEntryId(item_->EntryID(), parent ? parent->StoreID() : "");
        if (!id) {
            Raise("KVSafeMailItem: the item is no longer in the profile");
        }
        return {p, p->Item(*id)};
    }
    outlook::ItemPtr item_;
};

// ---- address book

class MAPIUtilsImpl : public KVMAPIUtils {
  public:
    int Class() const override { return 0; }
    std::string TypeName() const override { return "KVMAPIUtils"; }
    // Null is accepted here; P() then opens the default profile on first use.
    void SetMAPIOBJECT(outlook::MAPIObject profile) override { profile_ = std::move(profile); }
    std::vector<AddressEntryPtr> AddressEntries() override {
        std::vector<AddressEntryPtr> out;
        for (auto& row : P()->AddressBook()) {
            out.push_back(std::make_shared<AddressEntryImpl>(row));
        }
        return out;
    }
    // The hook is copied under the lock and called outside it, so a slow or reentrant dialog never
    // blocks InstallAddressBookHook.
    SafeRecipientsPtr AddressBook(const AddressBookRequest& request) override {
        AddressBookHook hook;
        {
            std::lock_guard lock(hookMutex);
            hook = addressBookHook;
        }
        if (!hook) {
            Raise("The address book cannot be shown: no dialog is installed");
        }
        auto p = P();
        // The dialog receives the whole address book, rebuilt from the profile on each call.
        auto picks = hook(request, AddressEntries());
        // A hook returning no picks means the dialog was cancelled, and the caller gets null
        // instead of an empty collection.
        if (!picks) {
            return nullptr;
        }
        std::vector<mailstore::RecipientRow> rows;
        for (const auto& pick : *picks) {
            // Picks without an entry are skipped; each remaining pick is resolved again by its
            // SMTP address and keeps the recipient type the hook chose.
            if (!pick.entry) {
                continue;
            }
            auto row = mailstore::ResolveRecipient(*p, pick.entry->SMTPAddress(), pick.type);
            rows.push_back(row);
        }
        return std::make_shared<SafeRecipientsImpl>(p, std::move(rows));
    }

  private:
    const ProfilePtr& P() {
        if (!profile_) {
            // Opened with Open instead of OpenShared, unlike a session's Logon.
            profile_ = mailstore::Profile::Open(DefaultProfileName());
        }
        return profile_;
    }
    ProfilePtr profile_;
};

// Called by each Create function before it builds an object.
void RequireLibrary(const std::string& className) {
    if (withdrawn) {
        Raise("Cannot create " + className + ": the MAPI library is not available");
    }
}

}  // namespace

FolderTable::FolderTable(std::vector<Row> rows) : rows_(std::move(rows)) {}

int FolderTable::RecordCount() const {
    return static_cast<int>(rows_.size());
}

const std::vector<std::string>& FolderTable::Columns() {
    static const std::vector<std::string> kColumns{"FullName", "EntryID", "StoreId", "ChildCount"};
    return kColumns;
}

const std::vector<FolderTable::Row>& FolderTable::Rows() const {
    return rows_;
}

// Rows are 0-based here, unlike the 1-based Item methods; with two rows, Field(2, ...) raises, and
// an unknown column name raises too.
std::string FolderTable::Field(int row, const std::string& column) const {
    if (row < 0 || row >= RecordCount()) {
        Raise("FolderTable: row " + std::to_string(row) + " is out of range");
    }
    const auto& r = rows_[static_cast<size_t>(row)];
    if (SameText(column, "FullName")) {
        return r.FullName;
    }
    if (SameText(column, "EntryID")) {
        return r.EntryID;
    }
    if (SameText(column, "StoreId")) {
        return r.StoreId;
    }
    // The count is returned as a decimal string, like every other field.
    if (SameText(column, "ChildCount")) {
        return std::to_string(r.ChildCount);
    }
    Raise("FolderTable: no column '" + column + "'");
}

// A null entry gives an empty string rather than raising.
std::string SmtpAddressOf(const AddressEntryPtr& entry) {
    return entry ? entry->SMTPAddress() : "";
}

namespace {

// The host engine's SmtpAddressHelper answers from this library's address
// book as soon as the library is loaded.
const bool smtpLookupInstalled = [] {
    // The item argument is ignored; the answer depends only on the entry.
    ostrevane::InstallSmtpLookup(
        [](const outlook::ItemPtr&, const AddressEntryPtr& entry) { return SmtpAddressOf(entry); });
    return true;
}();

}  // namespace

// Returns the hook that was installed so the caller can restore it later; installing an empty hook
// makes AddressBook raise.
AddressBookHook InstallAddressBookHook(AddressBookHook hook) {
    std::lock_guard lock(hookMutex);
    std::swap(hook, addressBookHook);
    return hook;
}

AddressBookHook PickAddresses(std::vector<std::string> smtpAddresses) {
    // The address list is captured by value, so the hook is unaffected by later changes to the
    // caller's vector.
    return [smtpAddresses](const AddressBookRequest&, const std::vector<AddressEntryPtr>& entries)
               -> std::optional<std::vector<AddressBookPick>> {
        // An empty list acts as a cancelled dialog and yields no picks.
        if (smtpAddresses.empty()) {
            return std::nullopt;
        }
        std::vector<AddressBookPick> picks;
        // Picks follow the order of the given addresses, each taking the first matching entry as a
        // To recipient; an address with no match is dropped, so for two addresses of which only
        // the second is in the book, one pick results.
        for (const auto& address : smtpAddresses) {
            for (const auto& e : entries) {
                if (SameText(e->SMTPAddress(), address)) {
                    picks.push_back({e, outlook::olTo});
                    break;
                }
            }
        }
        return picks;
    };
}

SessionPtr CreateSession() {
    RequireLibrary("Mirelink.KVRDOSession");
    return std::make_shared<SessionImpl>();
}

SafeMailItemPtr CreateSafeMailItem() {
    RequireLibrary("Mirelink.KVSafeMailItem");
    return std::make_shared<SafeMailItemImpl>();
}

MAPIUtilsPtr CreateMAPIUtils() {
    RequireLibrary("Mirelink.KVMAPIUtils");
    return std::make_shared<MAPIUtilsImpl>();
}

// Each name goes through its Create function, so the withdrawn check applies here too; an unknown
// class name raises.
std::shared_ptr<outlook::Object> CreateObject(const std::string& className) {
    if (SameText(className, "Mirelink.KVRDOSession")) {
        return CreateSession();
    }
    if (SameText(className, "Mirelink.KVSafeMailItem")) {
        return CreateSafeMailItem();
    }
    if (SameText(className, "Mirelink.KVMAPIUtils")) {
        return CreateMAPIUtils();
    }
    Raise("Cannot create object: the MAPI library has no class '" + className + "'");
}

bool SetLibraryWithdrawn(bool value) {
    // Returns the previous value, so a caller can withdraw the library for a while and then
    // restore the earlier state.
    return withdrawn.exchange(value);
}

}  // namespace mirelink
