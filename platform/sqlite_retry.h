#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace platform::sqlite {

// Whether SQLite gave up on a lock held by another connection or process.
inline bool IsTransient(const SQLite::Exception& e) {
    int code = e.getErrorCode() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Whether SQLite failed for want of room: the database is full, or making or
// writing one of its files (the log, the shared-memory index) in folder found
// the disk or the user's quota full. db is the connection that failed, or
// null. A failed open leaves no trustworthy errno, so the disk is looked at.
inline bool IsDiskFull(const SQLite::Exception& e, sqlite3* db,
                       const std::filesystem::path& folder) {
    const int code = e.getErrorCode() & 0xff;
    if (code == SQLITE_FULL) {
        return true;
    }
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN) {
        return false;
    }
    if (db != nullptr) {
        const int error = sqlite3_system_errno(db);
        if (error == ENOSPC || error == EDQUOT) {
            return true;
        }
    }
    // A disk that counts no blocks or no files (btrfs, a tmpfs without a
    // limit) never runs out of them.
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 &&
           ((disk.f_blocks > 0 && disk.f_bavail == 0) || (disk.f_files > 0 && disk.f_favail == 0));
}

// Runs fn, again after a short pause while SQLite answers "busy" or
// "locked", until the timeout. SQLite's busy handler covers most waits; a few
// (a reader meeting a checkpoint, opening while another process recovers the
// log) answer at once. The last error is raised after the timeout.
template <typename Fn>
auto Retrying(Fn&& fn, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int attempt = 0;; ++attempt) {
        try {
            return fn();
        } catch (const SQLite::Exception& e) {
            if (!IsTransient(e) || std::chrono::steady_clock::now() > deadline) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 20));
        }
    }
}

}  // namespace platform::sqlite
