/*
 * Keeps settings as rows of one SQLite table, each named by app, section and key, with names
 * compared without ASCII case, and serves them through a Store whose Impl opens the file on the
 * first call. Every public call goes through Impl::Run, which takes the mutex, opens the
 * connection if needed and runs the work under sqlite::Retrying. Failures become platform Error
 * texts that name the file. Reads are kept in a cache keyed by folded names, which is emptied when
 * the change watch reports a change or a size cap is reached; writes never touch the cache. The
 * free functions send every call to one process-wide store for the settings file in the home
 * folder.
 */
#include "platform/settings/settings_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "common/error_text.h"
#include "platform/error.h"
#include "platform/home.h"
#include "platform/sqlite_change.h"
#include "platform/sqlite_retry.h"

namespace platform::settings {

namespace {

constexpr int kSchemaVersion = 1;
// Used both as SQLite's busy timeout and as the limit given to sqlite::Retrying.
constexpr int kBusyTimeoutMs = 30000;
// Values kept between reads; past this many the keeping starts afresh.
constexpr size_t kMaxCached = 16384;
// Sections kept between reads; once this many are held, the whole cache is emptied.
constexpr size_t kMaxCachedSections = 64;

// Names compare as the NOCASE collation does: ASCII letters without case.
void AppendFolded(std::string& out, const std::string& name) {
    // The byte length prefix keeps joined names apart: ("ab","c") gives "2:ab1:c" and ("a","bc")
    // gives "1:a2:bc". Folding keeps the length, so "Key" and "key" get the same prefix.
    out += std::to_string(name.size());
    out += ':';
    for (char c : name) {
        // Only A to Z are lowered and every other byte, non-ASCII included, is kept, as NOCASE
        // does.
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

// Key for one value: "App","Sec","K" becomes "3:app3:sec1:k", so every spelling NOCASE takes as
// equal shares one entry.
std::string CacheKey(const std::string& app, const std::string& section, const std::string& key) {
    std::string out;
    // Twelve extra bytes cover the prefixes and colons of short names; with longer names the
    // string simply grows.
    out.reserve(app.size() + section.size() + key.size() + 12);
    AppendFolded(out, app);
    AppendFolded(out, section);
    AppendFolded(out, key);
    return out;
}

// Key for a whole section, kept in its own map so it never collides with a value key.
std::string SectionKey(const std::string& app, const std::string& section) {
    std::string out;
    AppendFolded(out, app);
    AppendFolded(out, section);
    return out;
}

template <typename Fn>
auto Retrying(Fn&& fn) {
    return sqlite::Retrying(std::forward<Fn>(fn), std::chrono::milliseconds(kBusyTimeoutMs));
}

}  // namespace

// Owns the connection, its prepared statements, the watch and the cache. All of them are touched
// only under mutex through Run; file is set once at construction.
struct Store::Impl {
    std::filesystem::path file;
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> db;
    // Prepared once in Open and reused; each use resets before binding and again after stepping.
    std::unique_ptr<SQLite::Statement> find;
    std::unique_ptr<SQLite::Statement> upsert;
    std::unique_ptr<SQLite::Statement> readAll;
    std::unique_ptr<SQLite::Statement> remove;
    // Values read before, the truth while the file has not changed since.
    sqlite::ChangeWatch watch;  // attached in WAL mode only
    bool wal = false;
    struct Kept {
        // An absent key is kept as nullopt too, so repeated misses do not reach the database.
        std::unordered_map<std::string, std::optional<std::string>> values;
        // An empty section is kept as a default Section, which tests false.
        std::unordered_map<std::string, Section> sections;
        void clear() {
            values.clear();
            sections.clear();
        }
    } cache;

    // What the store raises for a failed call; a full disk is named so
    // while the connection that found it is open.
    Error Failure(const std::string& what, const std::exception& e) const {
        // Only SQLite's own exceptions are checked for a full disk; any other exception keeps its
        // text after what.
        if (const auto* failed = dynamic_cast<const SQLite::Exception*>(&e);
            failed &&
            sqlite::IsDiskFull(*failed, db ? db->getHandle() : nullptr, file.parent_path())) {
            return Error("Settings database " + file.string() + ": " + common::kDiskFull);
        }
        return Error("Settings database " + file.string() + ": " + what + ": " + e.what());
    }
    [[noreturn]] void Fail(const std::string& what, const std::exception& e) const {
        throw Failure(what, e);
    }

    // Whether the file holds no table yet; raises when it holds another
    // program's database or a schema of ours that this code does not know.
    bool IsNew() {
        int version = db->execAndGet("PRAGMA user_version").getInt();
        bool hasTable = db->tableExists("settings");
        // A new file has version 0 and no tables. Version 0 with other tables, such as a lone mail
        // table, is another program's database.
        if (version == 0 && !hasTable) {
            int tables =
                db->execAndGet("SELECT count(*) FROM sqlite_master WHERE type='table'").getInt();
            if (tables != 0) {
                throw Error("Settings database " + file.string() +
                            ": the file holds another program's database");
            }
            return true;
        }
        // Refuses a version other than 1, and also version 1 without the table.
        if (version != kSchemaVersion || !hasTable) {
            throw Error("Settings database " + file.string() + ": unknown schema version " +
                        std::to_string(version));
        }
        return false;
    }

    void Open() {
        db = std::make_unique<SQLite::Database>(file.string(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db->setBusyTimeout(kBusyTimeoutMs);
        // Only reads until the file is known to be ours: a file that is not
        // a database, or another program's, is refused as it was found.
        Retrying([&] { return IsNew(); });
        Retrying([&] {
            wal = db->execAndGet("PRAGMA journal_mode=WAL").getString() == "wal";
            return 0;
        });
        Retrying([&] {
            // IMMEDIATE takes the write lock before IsNew runs again. When two connections open a
            // new file at once, only the first creates the table; the second finds it and skips.
            SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
            if (IsNew()) {
                db->exec(
                    "CREATE TABLE settings ("
                    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " app TEXT NOT NULL COLLATE NOCASE,"
                    " section TEXT NOT NULL COLLATE NOCASE,"
                    " key TEXT NOT NULL COLLATE NOCASE,"
                    " value TEXT NOT NULL,"
                    " UNIQUE (app, section, key))");
                db->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
            }
            tx.commit();
            return 0;
        });
        // Statements are prepared only after the table exists, because SQLite refuses to prepare
        // against a missing table.
        find = std::make_unique<SQLite::Statement>(
            *db, "SELECT value FROM settings WHERE app=? AND section=? AND key=?");
        // On a clash, which NOCASE makes blind to case, only value changes. The row keeps its
        // first spelling and its seq, and so its place in ReadAll.
        upsert = std::make_unique<SQLite::Statement>(
            *db,
            "INSERT INTO settings (app, section, key, value) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (app, section, key) DO UPDATE SET value=excluded.value");
        readAll = std::make_unique<SQLite::Statement>(
            *db, "SELECT key, value FROM settings WHERE app=? AND section=? ORDER BY seq");
        remove = std::make_unique<SQLite::Statement>(
            *db, "DELETE FROM settings WHERE app=? AND section=? AND key=?");
        if (wal) {
            watch.Attach(db->getHandle(), true);
        }
    }

    // A connection left by a failed Open is never kept: Close drops it, so the next call tries
    // opening from scratch. Error texts from IsNew pass through unchanged; other failures are
    // worded as "cannot be opened".
    void EnsureOpen() {
        if (db) {
            return;
        }
        try {
            Open();
        } catch (const Error&) {
            Close();
            throw;
        } catch (const std::exception& e) {
            // Worded before Close, because Close drops the handle that the disk-full check reads.
            Error error = Failure("cannot be opened", e);
            Close();
            throw error;
        }
    }

    // Statements are released before the database they were prepared on. The cache goes with the
    // connection, so a reopened connection starts with no kept values.
    void Close() {
        watch.Detach();
        cache.clear();
        find.reset();
        upsert.reset();
        readAll.reset();
        remove.reset();
        db.reset();
    }

    template <typename Fn>
    auto Run(const char* what, Fn&& fn) {
        // Serializes all calls on this store. A failure inside fn leaves the connection open; only
        // a failed open resets it.
        std::lock_guard lock(mutex);
        EnsureOpen();
        try {
            return Retrying(fn);
        } catch (const std::exception& e) {
            // The watch is told to forget before the failure is raised; the cache is left as it
            // is.
            watch.Forget();
            Fail(what, e);
        }
    }

    // The cache, emptied when the file may have changed since it was filled.
    Kept& Cache() {
        // Either cap drops both maps: at 16384 values or 64 sections, everything read so far goes
        // and later reads fill the cache again.
        if (watch.Changed() || cache.values.size() >= kMaxCached ||
            cache.sections.size() >= kMaxCachedSections) {
            cache.clear();
        }
        return cache;
    }
};

// Construction does not touch the file; it is opened on the first call through Run.
Store::Store(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
}

Store::~Store() = default;

const std::filesystem::path& Store::File() const {
    return impl_->file;
}

std::optional<std::string> Store::Find(const std::string& app, const std::string& section,
                                       const std::string& key) {
    return impl_->Run("read failed", [&]() -> std::optional<std::string> {
        // Cache() is asked afresh on every call, so a change seen by the watch empties the cache
        // before this lookup.
        auto& cache = impl_->Cache().values;
        auto cacheKey = CacheKey(app, section, key);
        // A hit may be nullopt, which is a miss remembered from an earlier read.
        if (auto hit = cache.find(cacheKey); hit != cache.end()) {
            return hit->second;
        }
        auto& st = *impl_->find;
        // Resetting before binding covers a statement left mid-read; resetting afterwards keeps it
        // from holding a read open between calls.
        st.reset();
        st.bind(1, app);
        st.bind(2, section);
        st.bind(3, key);
        std::optional<std::string> result;
        // The unique constraint allows at most one matching row, so one step is enough.
        if (st.executeStep()) {
            result = st.getColumn(0).getString();
        }
        st.reset();
        // Stored under the folded key, so a later "APP","sec","K" hits the entry filled by
        // "App","Sec","k".
        cache.emplace(std::move(cacheKey), result);
        return result;
    });
}

std::string Store::Read(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& defaultText) {
    // An empty stored value is returned as it is; only an absent key gives defaultText.
    return Find(app, section, key).value_or(defaultText);
}

void Store::Write(const std::string& app, const std::string& section, const std::string& key,
                  const std::string& value) {
    // The cache is not touched here; the next read relies on the watch to notice this write.
    impl_->Run("write failed", [&] {
        auto& st = *impl_->upsert;
        st.reset();
        st.bind(1, app);
        st.bind(2, section);
        st.bind(3, key);
        st.bind(4, value);
        st.exec();
        st.reset();
        return 0;
    });
}

void Store::WriteAll(const std::string& app, const std::string& section,
                     const std::vector<Setting>& values) {
    // An empty list returns without opening the database, so it cannot raise.
    if (values.empty()) {
        return;
    }
    impl_->Run("write failed", [&] {
        // One IMMEDIATE transaction covers every row. If any exec throws, tx is destroyed without
        // commit and SQLiteCpp rolls it back, so no value from the list is kept.
        SQLite::Transaction tx(*impl_->db, SQLite::TransactionBehavior::IMMEDIATE);
        auto& st = *impl_->upsert;
        for (const auto& value : values) {
            st.reset();
            st.bind(1, app);
            st.bind(2, section);
            st.bind(3, value.key);
            st.bind(4, value.value);
            st.exec();
        }
        st.reset();
        tx.commit();
        return 0;
    });
}

std::optional<std::vector<Setting>> Store::ReadAll(const std::string& app,
                                                   const std::string& section) {
    // Copies the shared section into a plain vector; an absent or empty section gives nullopt.
    if (Section all = ReadSection(app, section)) {
        return *all;
    }
    return std::nullopt;
}

Section Store::ReadSection(const std::string& app, const std::string& section) {
    return impl_->Run("read failed", [&]() -> Section {
        auto& cache = impl_->Cache().sections;
        auto cacheKey = SectionKey(app, section);
        if (auto hit = cache.find(cacheKey); hit != cache.end()) {
            return hit->second;
        }
        // ORDER BY seq gives creation order: writing b, a, c and then a again still reads b, a, c.
        auto& st = *impl_->readAll;
        st.reset();
        st.bind(1, app);
        st.bind(2, section);
        std::vector<Setting> all;
        while (st.executeStep()) {
            all.push_back({st.getColumn(0).getString(), st.getColumn(1).getString()});
        }
        st.reset();
        Section result;
        // With no rows, result stays empty, and that empty result is cached like any other.
        if (!all.empty()) {
            // The vector is const and shared between the cache and callers, so a hit hands it out
            // without copying.
            result = std::make_shared<const std::vector<Setting>>(std::move(all));
        }
        cache.emplace(std::move(cacheKey), result);
        return result;
    });
}

void Store::Delete(const std::string& app, const std::string& section, const std::string& key) {
    int removed = impl_->Run("delete failed", [&] {
        auto& st = *impl_->remove;
        st.reset();
        st.bind(1, app);
        st.bind(2, section);
        st.bind(3, key);
        // exec returns the number of rows deleted, which the unique constraint limits to 0 or 1.
        int n = st.exec();
        st.reset();
        return n;
    });
    // Raised outside Run, so the text has no "delete failed" and the watch is not told to forget.
    if (removed == 0) {
        throw Error("Settings database " + impl_->file.string() + ": no key " + key +
                    " in section " + section);
    }
}

std::filesystem::path DefaultFile() {
    return Home() / "settings.db";
}

// One store for the whole process, rebuilt whenever DefaultFile() names another file, such as
// after the home folder changes; the old store and its connection are dropped then.
Store& Default() {
    static std::mutex mutex;
    static std::unique_ptr<Store> store;
    std::lock_guard lock(mutex);
    auto file = DefaultFile();
    if (!store || store->File() != file) {
        std::error_code ec;
        // The folder is made first because SQLite cannot create a file in a missing folder. A
        // failure here, such as a regular file where the folder should be, is raised naming the
        // database file.
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            throw Error("Settings database " + file.string() +
                        ": cannot be created: " + ec.message());
        }
        store = std::make_unique<Store>(file);
    }
    return *store;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultText) {
    return Default().Read(app, section, key, defaultText);
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const char* defaultText) {
    // Keeps a string literal default as text. Without this overload, const char* converts to bool
    // by a standard conversion, which wins over the user-defined conversion to std::string, so
    // "Off" would come back as "True".
    return Default().Read(app, section, key, defaultText);
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       int defaultNumber) {
    // A default of -1 becomes "-1".
    return Default().Read(app, section, key, std::to_string(defaultNumber));
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       bool defaultFlag) {
    // The bool is spelled "True" or "False", not "1" or "0".
    return Default().Read(app, section, key, defaultFlag ? "True" : "False");
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    Default().Write(app, section, key, value);
}

void SaveSettings(const std::string& app, const std::string& section,
                  const std::vector<Setting>& values) {
    Default().WriteAll(app, section, values);
}

std::optional<std::vector<Setting>> GetAllSettings(const std::string& app,
                                                   const std::string& section) {
    return Default().ReadAll(app, section);
}

Section GetSection(const std::string& app, const std::string& section) {
    return Default().ReadSection(app, section);
}

void DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
    Default().Delete(app, section, key);
}

}  // namespace platform::settings
