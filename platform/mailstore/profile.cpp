/*
 * Opens and creates profile objects by name and runs the transactions of AsOneChange. A
 * per-process map ties each file's key to the first live object opened on it, so OpenShared can
 * hand that object back. AsOneChange holds the Impl mutex while `fn` runs and sets changeOpen, so
 * nested calls, arrivals and WhenSaved wait for the outcome. It then commits or rolls back and,
 * with the lock released, runs the saved or undone callbacks. A process-wide write hook runs after
 * a change that altered rows.
 */
#include "platform/mailstore/profile_impl.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <map>

#include "platform/home.h"

namespace mailstore {

// Writes exactly `digits` digits, from the lowest nibble up, and drops higher bits: Hex(0x1F, 4)
// gives "001F", and Hex(0x12345, 4) gives "2345".
std::string Hex(std::uint64_t value, int digits) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::string NowText() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // localtime_r fills the caller's tm rather than a shared static buffer, so threads calling
    // this at once do not overwrite each other.
    localtime_r(&now, &tm);
    char buf[32];
    // Seconds precision with no zone offset; the 19 characters fit in the 32-byte buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

namespace {

std::mutex hookMutex;
// Guarded by hookMutex; RunWriteHook only ever calls a copy of it.
WriteHook writeHook;

// An object open in this process, by its file.
std::mutex openMutex;
// weak_ptr, so this map never keeps a profile alive; expired entries are pruned by Kept.
std::map<std::string, std::weak_ptr<Profile>> openProfiles;

// weakly_canonical gives two spellings of one file the same key; if it fails, the path as given
// serves as the key.
std::string FileKey(const std::filesystem::path& file) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(file, ec);
    return ec ? file.string() : canonical.string();
}

std::shared_ptr<Profile> Kept(std::shared_ptr<Profile> profile) {
    std::lock_guard lock(openMutex);
    // Drops entries whose objects have died, so the map only grows with live objects.
    std::erase_if(openProfiles, [](const auto& entry) { return entry.second.expired(); });
    // The object opened first stays the one shared while it lives.
    auto& kept = openProfiles[FileKey(profile->File())];
    // An object that is still live for this file stays registered; the new object is returned all
    // the same, so Create and Open always give a fresh object.
    if (kept.expired()) {
        kept = profile;
    }
    return profile;
}

}  // namespace

WriteHook InstallWriteHook(WriteHook hook) {
    std::lock_guard lock(hookMutex);
    // Swapping leaves the old hook in `hook`, which is what gets returned.
    std::swap(hook, writeHook);
    return hook;
}

void RunWriteHook() {
    WriteHook hook;
    {
        std::lock_guard lock(hookMutex);
        // Copied under the lock and called outside it, so the hook may itself call
        // InstallWriteHook without deadlocking.
        hook = writeHook;
    }
    if (hook) {
        hook();
    }
}

Profile::Profile(std::string name, std::filesystem::path file, bool create)
    : impl_(std::make_unique<Impl>()) {
    impl_->name = std::move(name);
    impl_->file = std::move(file);
    impl_->Open(create);
    // Taken after Open, so the file exists when its key is worked out.
    impl_->hubKey = FileKey(impl_->file);
}

Profile::~Profile() = default;

std::filesystem::path Profile::FileFor(const std::string& name) {
    // Refusing separators and dot names keeps the file directly under profiles: "work" gives
    // Home()/profiles/work.db.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == "..") {
        throw platform::Error("Mail profile name '" + name + "' is not valid");
    }
    return platform::Home() / "profiles" / (name + ".db");
}

bool Profile::Exists(const std::string& name) {
    return std::filesystem::exists(FileFor(name));
}

std::shared_ptr<Profile> Profile::Create(const std::string& name) {
    auto file = FileFor(name);
    if (std::filesystem::exists(file)) {
        throw platform::Error("Mail profile " + file.string() + ": the profile '" + name +
                              "' already exists");
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        throw platform::Error("Mail profile " + file.string() + ": " + ec.message());
    }
    return Kept(std::shared_ptr<Profile>(new Profile(name, file, true)));
}

std::shared_ptr<Profile> Profile::Open(const std::string& name) {
    auto file = FileFor(name);
    if (!std::filesystem::exists(file)) {
        throw platform::Error("Mail profile " + file.string() + ": there is no profile '" + name +
                              "'");
    }
    return Kept(std::shared_ptr<Profile>(new Profile(name, file, false)));
}

std::shared_ptr<Profile> Profile::OpenShared(const std::string& name) {
    std::shared_ptr<Profile> open;
    {
        std::lock_guard lock(openMutex);
        // lock() gives null for an object that has already died.
        if (auto hit = openProfiles.find(FileKey(FileFor(name))); hit != openProfiles.end()) {
            open = hit->second.lock();
        }
    }
    // With no live object, or with its file gone, Open decides, and it raises for a missing file
    // instead of handing back the old object.
    if (!open || !Exists(name)) {
        return Open(name);
    }
    // What an open refuses, this refuses too.
    open->impl_->Run([&] {
        open->impl_->CheckFolderTree();
        return 0;
    });
    return open;
}

const std::string& Profile::Name() const {
    return impl_->name;
}
const std::filesystem::path& Profile::File() const {
    return impl_->file;
}

std::uint64_t Profile::Generation() {
    return impl_->Run([&] {
        impl_->Cached();
        return impl_->generation;
    });
}

void Profile::AsOneChange(const std::function<void()>& fn) {
    // Held for the whole change, so other threads using this object wait until it ends.
    std::unique_lock lock(impl_->mutex);
    // A nested call runs inside the outer transaction; its writes commit or roll back with the
    // outer one.
    if (impl_->changeOpen) {
        fn();
        return;
    }
    sqlite3* handle = impl_->db->getHandle();
    impl_->Run([&] {
        // IMMEDIATE takes SQLite's write lock at the start, so other connections wait, rather than
        // at the first write.
        impl_->db->exec("BEGIN IMMEDIATE");
        return 0;
    });
    impl_->changeOpen = true;
    // Counts rows changed over the connection's lifetime; comparing it after the commit tells
    // whether the change wrote anything.
    const auto changesBefore = sqlite3_total_changes64(handle);
    try {
        fn();
        impl_->Run([&] {
            impl_->ResetUsed();
            impl_->db->exec("COMMIT");
            return 0;
        });
    } catch (...) {
        impl_->changeOpen = false;
        impl_->whenSaved.clear();
        auto undone = std::exchange(impl_->whenUndone, {});
        // Nonzero autocommit means no transaction is open any more, as after SQLite ends one by
        // itself; ROLLBACK is sent only while one is still open.
        if (!sqlite3_get_autocommit(handle)) {
            impl_->ResetUsed();
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        impl_->Forget();
        // Released before the undone callbacks, so they may call back into this object.
        lock.unlock();
        for (const auto& fn : undone) {
            fn();
        }
        throw;
    }
    impl_->changeOpen = false;
    impl_->whenUndone.clear();
    auto saved = std::exchange(impl_->whenSaved, {});
    const bool wrote = sqlite3_total_changes64(handle) != changesBefore;
    lock.unlock();
    if (wrote) {
        // Only a change that altered rows reaches the hook.
        RunWriteHook();
    }
    // Each hears of the saved change, though one before it fails; the first
    // failure then reaches the caller.
    std::exception_ptr failed;
    for (const auto& fn : saved) {
        try {
            fn();
        } catch (...) {
            if (!failed) {
                failed = std::current_exception();
            }
        }
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
}

std::string Profile::NewEntryId(Id store) {
    return impl_->Run([&] { return impl_->NewEntryId(store); });
}

}  // namespace mailstore
