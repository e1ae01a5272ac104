/*
 * Gives tests an isolated environment, child processes and a disk that can be made to run out of
 * room. TempHome points OSTREVANE_HOME at a fresh temporary folder, installs a capturing sink and
 * a starter that only records programs, and restores all three when destroyed. ChildProgram spawns
 * a program with its output sent to temporary files, and ForkedChild forks to run a function. Both
 * turn the wait status into an exit code through WaitFor and kill their child if it is dropped
 * before Wait. SmallDisk mounts a sized tmpfs and can use up its bytes or its files.
 */
#include "platform/testkit/testkit.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/os/os.h"

extern char** environ;

namespace testkit {

namespace {

// Draws random suffixes until the name is not taken; the caller creates the path.
std::filesystem::path UniqueTempPath(const std::string& stem) {
    static std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    std::filesystem::path path;
    do {
        path = base / (stem + std::to_string(rd()));
    } while (std::filesystem::exists(path));
    return path;
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exit code of a child process once it ends; 128 + the signal when a
// signal ended it, -1 when it cannot be waited for.
int WaitFor(pid_t pid) {
    int status = 0;
    pid_t waited;
    // Waiting is retried when a signal interrupts it; any other failure gives -1. A child ended by
    // SIGKILL (9) gives 137.
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) {
        return -1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

}  // namespace

// hadHome_ separates an unset variable from one set to an empty string, so the destructor can
// restore either. The starter's lambda shares the log through a shared_ptr, and the mutex
// serializes appends from any thread.
TempHome::TempHome() {
    path_ = UniqueTempPath("plovanex-test-");
    std::filesystem::create_directories(path_);
    if (const char* old = std::getenv("OSTREVANE_HOME")) {
        hadHome_ = true;
        previousHome_ = old;
    }
    setenv("OSTREVANE_HOME", path_.c_str(), 1);
    capture_ = std::make_shared<ostrevane::CaptureSink>();
    previousSink_ = ostrevane::InstallSink(capture_);
    started_ = std::make_shared<StartLog>();
    previousStarter_ =
        platform::os::InstallStarter([log = started_](const std::filesystem::path& program) {
            std::lock_guard lock(log->mutex);
            log->programs.push_back(program);
        });
}

// Restores in the reverse order of the constructor. The error_code keeps remove_all from throwing
// out of the destructor.
TempHome::~TempHome() {
    platform::os::InstallStarter(previousStarter_);
    ostrevane::InstallSink(previousSink_);
    if (hadHome_) {
        setenv("OSTREVANE_HOME", previousHome_.c_str(), 1);
    } else {
        unsetenv("OSTREVANE_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// For example, bytes 1048576 and files 16 give "size=1048576,nr_inodes=16". A failed mount is kept
// in why_, which Mounted reads.
SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes,
                     std::optional<std::size_t> files)
    : folder_(folder) {
    std::string options = "size=" + std::to_string(bytes);
    if (files) {
        options += ",nr_inodes=" + std::to_string(*files);
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ =
            std::string("cannot mount a tmpfs on ") + folder.string() + ": " + std::strerror(errno);
    }
}

// MNT_DETACH unmounts even while files on the disk are still open.
SmallDisk::~SmallDisk() {
    if (Mounted()) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

// Appends zero blocks of up to 4096 bytes, shortening the last one to the excess over leave. It
// stops once free space is at most leave, or when a write makes no progress.
void SmallDisk::Fill(std::size_t leave) {
    const int fd = ::open((folder_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(4096, '\0');
    for (;;) {
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(folder_.c_str(), &disk), 0);
        const std::size_t free = static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize;
        if (free <= leave) {
            break;
        }
        const std::size_t n = std::min(block.size(), free - leave);
        if (::write(fd, block.data(), n) <= 0) {
            break;
        }
    }
    ::close(fd);
}

// Makes numbered empty files until open fails; that failure must be ENOSPC, the error for running
// out of files.
void SmallDisk::UseUpFiles() {
    const auto files = folder_ / ".files";
    std::filesystem::create_directories(files);
    for (int n = 0;; ++n) {
        const int fd = ::open((files / std::to_string(n)).c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
            return;
        }
        ::close(fd);
    }
}

void SmallDisk::Free() {
    std::filesystem::remove(folder_ / ".filler");
    std::filesystem::remove_all(folder_ / ".files");
}

std::vector<std::filesystem::path> TempHome::Started() const {
    std::lock_guard lock(started_->mutex);
    return started_->programs;
}

// Standard input reads /dev/null, and standard output and error go to fresh temporary files.
// argv[0] is the program path, and all keeps the strings alive through the spawn. environ passes
// the current environment, including any OSTREVANE_HOME set by TempHome. On failure pid_ is -1, so
// Wait gives an exit code of -1 and empty output.
ChildProgram::ChildProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& args) {
    outFile_ = UniqueTempPath("plovanex-out-");
    errFile_ = UniqueTempPath("plovanex-err-");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(error);
    }
}

// SIGKILL and then Wait reap a child still running, leaving no zombie.
ChildProgram::~ChildProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    std::error_code ec;
    std::filesystem::remove(outFile_, ec);
    std::filesystem::remove(errFile_, ec);
}

// pid_ is cleared, so a second Wait gives the default result.
ProgramResult ChildProgram::Wait() {
    ProgramResult result;
    if (pid_ <= 0) {
        return result;
    }
    result.exitCode = WaitFor(pid_);
    pid_ = -1;
    result.out = ReadFile(outFile_);
    result.err = ReadFile(errFile_);
    return result;
}

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& args) {
    // Wait runs before the temporary is destroyed, so the child is not killed.
    return ChildProgram(program, args).Wait();
}

// In the child, the exit code is 1 if fn throws or gtest records a failure there. _exit skips the
// atexit handlers and static destructors copied from the test process.
ForkedChild::ForkedChild(const std::function<void()>& fn) {
    pid_ = fork();
    if (pid_ == 0) {
        int code = 0;
        try {
            fn();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    if (pid_ < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
    }
}

ForkedChild::~ForkedChild() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

// Gives -1 when the fork failed or the child was already waited for.
int ForkedChild::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    const int code = WaitFor(pid_);
    pid_ = -1;
    return code;
}

int RunInChild(const std::function<void()>& fn) {
    return ForkedChild(fn).Wait();
}

}  // namespace testkit
