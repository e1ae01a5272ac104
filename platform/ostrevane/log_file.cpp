#include "platform/ostrevane/log_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "common/error_text.h"
#include "platform/home.h"
#include "platform/ostrevane/log_escape.h"

namespace ostrevane {

namespace {

// Set in a child made by fork: the open log and its watch are the parent's.
std::atomic<bool> gForkedSinceOpen{false};

std::atomic<std::uintmax_t> gLogRotationSize{kLogRotationSize};

// Whether an environment variable still has the value kept of it.
bool Same(const std::optional<std::string>& kept, const char* now) {
    return now ? kept && *kept == now : !kept;
}

std::optional<std::string> Kept(const char* now) {
    return now ? std::optional<std::string>(now) : std::nullopt;
}

// The log file stays open between entries. It is opened again when the path
// under OSTREVANE_HOME changes or no longer names the open file (a new home,
// a removed or renamed log), which a watch on the file tells; where no watch
// can be had, the path is looked up.
//
// Past its size the log is moved aside to ".1", replacing the older one.
// The open file is looked at when it is opened and after every few
// kilobytes written to it; the writer that finds it past its size moves it,
// under an exclusive lock on the folder of that file, so that of several
// writers only one moves it. No writer takes a lock on the log itself, so
// none waits on another program that holds one. Nor is an entry written
// under a lock: each writer asks the watch right before its write, so that
// an entry begun once a move has ended goes to the new file; an entry whose
// writer was held between the two while the log was moved goes to the moved
// file. A log that is a symbolic link stays one: the file it names is moved
// aside, beside that file. A move that fails is reported once per process,
// and so is a log path that names no regular file (a FIFO, a folder, a link
// loop), which no writer waits on, and a log that cannot be opened for
// writing. Entries that went to a file that was moved and then removed (a
// ".1" that a later move replaced) since the last look are written again to
// the log at the writer's next entry; a log removed where it lies takes them
// along.
class LogFile {
  public:
    LogFile() {
        ::pthread_atfork(nullptr, nullptr,
                         [] { gForkedSinceOpen.store(true, std::memory_order_relaxed); });
    }

    // One write per entry with O_APPEND, so entries of several processes
    // never interleave and an entry is the system's as soon as the call
    // returns: a process killed later loses none. A log that cannot be
    // written is not an error of the caller. Gives the texts of reports for
    // the caller to make once this writer is free.
    std::vector<std::string> Append(std::initializer_list<std::string_view> fields) {
        std::lock_guard lock(mutex_);
        if (gForkedSinceOpen.load(std::memory_order_relaxed) &&
            gForkedSinceOpen.exchange(false, std::memory_order_relaxed)) {
            Forget();
        }
        entry_.clear();
        AppendNow(entry_);
        for (std::string_view field : fields) {
            entry_ += '\t';
            AppendEscaped(entry_, field);
        }
        entry_ += '\n';
        const std::string& path = Path();
        for (bool open = fd_ >= 0 && path == path_;; open = false) {
            if (!open) {
                Reopen(path);
                if (fd_ < 0) {
                    break;
                }
            }
            if (!Current(path)) {
                continue;
            }
            if (!rewrite_.empty()) {
                Write(rewrite_);
                unlooked_.append(rewrite_);
                rewrite_.clear();
            }
            Write(entry_);
            unlooked_.append(entry_);
            if (unlooked_.size() >= LookEvery()) {
                Look(path);
            }
            break;
        }
        return std::exchange(reports_, {});
    }

  private:
    static std::uintmax_t RotationSize() { return gLogRotationSize.load(); }

    // The bytes written between two looks at the open file: a small part of
    // the size at which it is moved aside.
    static std::size_t LookEvery() {
        return static_cast<std::size_t>(
            std::clamp<std::uintmax_t>(RotationSize() / 16, 1, 64 * 1024));
    }

    // The time stamp of an entry: date and time of day with milliseconds. The
    // date and time of day change once a second; only the milliseconds are
    // formatted for every entry.
    void AppendNow(std::string& out) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        if (t != lastSecond_) {
            std::tm tm{};
            localtime_r(&t, &tm);
            const int n = std::snprintf(
                secondText_, sizeof secondText_, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
            secondLength_ = n > 0 ? static_cast<std::size_t>(n) : 0;
            lastSecond_ = t;
        }
        const auto millis = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000);
        out.append(secondText_, secondLength_);
        out += '.';
        out += static_cast<char>('0' + millis / 100);
        out += static_cast<char>('0' + millis / 10 % 10);
        out += static_cast<char>('0' + millis % 10);
    }

    // Writes whole entries. One that a full disk cut short is finished
    // where it can be; where it cannot, the next entry of any writer first
    // ends the cut one with a line break. This writer looks at the end of
    // the file before its next entry, and so does every other: the cut one
    // changes the file's times, which their watch tells them, and a writer
    // that opens a log afresh looks at its end anyway.
    void Write(std::string_view text) {
        if (endUnsure_ && !EndsWithBreak() && !WriteAll("\n")) {
            return;
        }
        const std::size_t written = WriteAll(text);
        endUnsure_ = written < text.size();
        if (written > 0 && endUnsure_) {
            ::futimens(fd_, nullptr);
        }
    }

    // The bytes written of text, more than one write where one is cut short.
    std::size_t WriteAll(std::string_view text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        return done;
    }

    // False when the open file ends within an entry. Another writer may be
    // within its write, the file's size a part of the way, so an end within
    // an entry is a cut only when the size holds for a moment. A file that
    // cannot be read ends as its writers left it.
    bool EndsWithBreak() const {
        off_t size = -1;
        for (int look = 0; look < 3; ++look) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0 || st.st_size == 0) {
                return true;
            }
            if (st.st_size == size) {
                return false;
            }
            size = st.st_size;
            char last = '\n';
            if (::pread(fd_, &last, 1, size - 1) != 1 || last == '\n') {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void Look(const std::string& path) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && st.st_nlink == 0) {
            Reopen(path);
            return;
        }
        unlooked_.clear();
        if (static_cast<std::uintmax_t>(st.st_size) > RotationSize()) {
            MoveAside(path);
        }
    }

    // Moves the open file to ".1" when the path still names it and it is
    // still past its size, then opens the file the path names. Where the
    // path is a link, the file it names is moved. Movers take turns by a
    // lock on the folder of the file they move, which no other program
    // takes: a lock on the log itself is left to whoever holds it.
    void MoveAside(const std::string& path) {
        std::string file = path;
        std::error_code ec;
        if (std::filesystem::is_symlink(path, ec)) {
            if (auto named = std::filesystem::canonical(path, ec); !ec) {
                file = named.string();
            }
        }
        const std::string folder = std::filesystem::path(file).parent_path().string();
        const int turn = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (turn < 0) {
            return;
        }
        while (::flock(turn, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (NamesOpenFile(path) && ::fstat(fd_, &st) == 0 &&
            static_cast<std::uintmax_t>(st.st_size) > RotationSize()) {
            const std::string aside = file + ".1";
            if (::rename(file.c_str(), aside.c_str()) != 0 && errno != ENOENT &&
                !moveFailureReported_) {
                moveFailureReported_ = true;
                reports_.push_back(
                    common::LogNotMovedAside(file, aside, std::generic_category().message(errno)));
            }
        }
        ::close(turn);
        Open(path);
    }

    // Opens the file the path names, and moves it aside when it is past
    // its size.
    void Reopen(const std::string& path) {
        Open(path);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 &&
            static_cast<std::uintmax_t>(st.st_size) > RotationSize()) {
            MoveAside(path);
        }
    }

    // The log's path now, worked out again only when a variable it comes
    // from has changed: OSTREVANE_HOME, else XDG_DATA_HOME and HOME.
    // A setting of OSTREVANE_HOME puts a new entry in the environment, so
    // while the one it was read from is still in its place, it holds.
    const std::string& Path() {
        if (homeEntry_ && environ == environment_ && environ[homeSlot_] == homeEntry_) {
            return pathNow_;
        }
        homeEntry_ = nullptr;
        const char* home = std::getenv("OSTREVANE_HOME");
        const bool own = home && *home;
        const char* data = own ? nullptr : std::getenv("XDG_DATA_HOME");
        const char* user = own ? nullptr : std::getenv("HOME");
        if (pathNow_.empty() || !Same(home_, home) || !Same(dataHome_, data) ||
            !Same(userHome_, user)) {
            home_ = Kept(home);
            dataHome_ = Kept(data);
            userHome_ = Kept(user);
            pathNow_ = LogFilePath();
        }
        if (own) {
            constexpr std::string_view kName = "OSTREVANE_HOME=";
            for (std::size_t slot = 0; environ[slot]; ++slot) {
                if (environ[slot] + kName.size() == home) {
                    environment_ = environ;
                    homeSlot_ = slot;
                    homeEntry_ = environ[slot];
                    break;
                }
            }
        }
        return pathNow_;
    }

    // Whether the path still names the open file. The watch is asked right
    // before the write: a move aside that has ended has its event there.
    // The path is looked up only when the watch has something to tell; an
    // open file whose times another writer changed may end within an entry.
    bool Current(const std::string& path) {
        if (watch_ >= 0) {
            int pending = 0;
            if (::ioctl(notify_, FIONREAD, &pending) == 0 && pending == 0) {
                return true;
            }
            ReadEvents();
        }
        if (!NamesOpenFile(path)) {
            return false;
        }
        endUnsure_ = endUnsure_ || std::exchange(touched_, false);
        return true;
    }

    // Whatever happened to the open file since (renamed, removed, its links
    // changed) stands as an event of the watch; none is the rule. A move of
    // the file is kept in moved_, a change of its times in touched_.
    void ReadEvents() {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(notify_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->wd == watch_ && (event->mask & IN_MOVE_SELF) != 0) {
                    moved_ = true;
                }
                if (event->wd == watch_ && (event->mask & IN_ATTRIB) != 0) {
                    touched_ = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    bool NamesOpenFile(const std::string& path) const {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
    }

    // Watches the open file, so that an entry needs no look-up of its path.
    // Where no watch can be had, every entry looks the path up.
    void Watch(const std::string& path) {
        if (notify_ < 0) {
            notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        if (notify_ < 0) {
            return;
        }
        watch_ =
            ::inotify_add_watch(notify_, path.c_str(), IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB);
        ReadEvents();
        moved_ = false;
        touched_ = false;
        // The path may have changed between the open and the watch.
        if (watch_ >= 0 && !NamesOpenFile(path)) {
            Unwatch();
        }
    }

    void Unwatch() {
        if (watch_ >= 0) {
            ::inotify_rm_watch(notify_, watch_);
        }
        watch_ = -1;
    }

    // Opens the file the path names. When the open file was moved and is
    // since removed (a ".1" that a move replaced), the entries written to it
    // since the last look are to be written to the new one. The end of the
    // file is looked at first when it is another path's, or when the open
    // one's times were changed: a writer cut an entry short. A path that
    // names no regular file, or cannot be opened for writing, is left.
    void Open(const std::string& path) {
        bool lookAtEnd = path != path_;
        struct stat old {};
        if (fd_ >= 0 && path == path_ && ::fstat(fd_, &old) == 0) {
            if (watch_ >= 0) {
                ReadEvents();
            }
            if (old.st_nlink == 0 && moved_) {
                rewrite_.append(unlooked_);
            }
            lookAtEnd = old.st_nlink > 0 && touched_;
        }
        unlooked_.clear();
        Close();
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // Read as well, for a look at its end; a file that cannot be read is
        // still written. A FIFO opens at once, and a regular file is written
        // as without O_NONBLOCK.
        constexpr int kFlags = O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK;
        fd_ = ::open(path.c_str(), O_RDWR | kFlags, 0644);
        if (fd_ < 0 && errno == EACCES) {
            fd_ = ::open(path.c_str(), O_WRONLY | kFlags, 0644);
        }
        const int error = fd_ < 0 ? errno : 0;
        endUnsure_ = lookAtEnd;
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
            path_ = path;
            dev_ = st.st_dev;
            ino_ = st.st_ino;
            Watch(path);
            return;
        }
        const bool noFile =
            fd_ >= 0 ? !S_ISREG(st.st_mode) : error == EISDIR || error == ELOOP || error == ENXIO;
        Close();
        if (noFile && !noFileReported_) {
            noFileReported_ = true;
            reports_.push_back(common::LogNotRegularFile(path));
        } else if (!noFile && !notWritableReported_) {
            notWritableReported_ = true;
            reports_.push_back(
                common::LogNotWritable(path, std::generic_category().message(error)));
        }
    }

    // In a child made by fork: leaves the parent's file and watch to the
    // parent, and its reports.
    void Forget() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (notify_ >= 0) {
            ::close(notify_);
        }
        fd_ = -1;
        notify_ = -1;
        watch_ = -1;
        path_.clear();
        unlooked_.clear();
        rewrite_.clear();
        moveFailureReported_ = false;
        noFileReported_ = false;
        notWritableReported_ = false;
    }

    void Close() {
        Unwatch();
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
        path_.clear();
    }

    std::mutex mutex_;
    std::string entry_;  // the entry being written
    std::time_t lastSecond_ = -1;
    char secondText_[32] = {};
    std::size_t secondLength_ = 0;
    // The variables the path was worked out from, and the path.
    std::optional<std::string> home_, dataHome_, userHome_;
    std::string pathNow_;
    // Where OSTREVANE_HOME was read from, while nothing is set or unset.
    char** environment_ = nullptr;
    std::size_t homeSlot_ = 0;
    const char* homeEntry_ = nullptr;
    int fd_ = -1;
    // What was written to the open file since it was last looked at.
    std::string unlooked_;
    // Entries of a file that was removed, to be written before the next one.
    std::string rewrite_;
    std::string path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int notify_ = -1;
    int watch_ = -1;
    bool moved_ = false;    // the open file was moved since it was opened
    bool touched_ = false;  // its times or links were changed since
    // The open file may end within an entry: it is new to this writer, was
    // touched by another, or this one's entry was cut short.
    bool endUnsure_ = true;
    bool moveFailureReported_ = false;
    bool noFileReported_ = false;
    bool notWritableReported_ = false;
    std::vector<std::string> reports_;  // not yet made
};

}  // namespace

std::uintmax_t SetLogRotationSizeForTests(std::uintmax_t bytes) {
    return gLogRotationSize.exchange(bytes);
}

std::string LogFilePath() {
    return (platform::Home() / "ostrevane.log").string();
}

std::vector<std::string> AppendToLog(std::initializer_list<std::string_view> fields) {
    // Never destroyed: entries written while the process ends still find it.
    static LogFile& file = *new LogFile;
    return file.Append(fields);
}

}  // namespace ostrevane
