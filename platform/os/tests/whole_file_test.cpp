#include "platform/os/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Runs fn in a child that a watchdog ends after 10 s and that may take at
// most 256 MB more address space than it started with, so that a read that
// blocks or reads without end fails the test rather than hangs it or eats
// the machine's memory. The sanitizers reserve more address space than any
// cap allows: under them only the watchdog guards.
void Guarded(const std::function<void()>& fn) {
    const int code = testkit::RunInChild([&] {
        ::alarm(10);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t cap =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::getpagesize()) + (rlim_t{256} << 20);
        const struct rlimit limit { cap, cap };
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
#endif
        fn();
    });
    EXPECT_EQ(code, 0) << (code == 128 + SIGALRM ? "the read did not end" : "the read failed");
}

// Each file gives its bytes back unchanged, or raises with the real cause.
TEST(WholeFileTest, GivesTheBytesOrTheRealCause) {
    testkit::TempHome home;
    const std::string bytes("<a>\r\n\0\xFF\n", 8);
    const std::string big(200000, 'x');
    const struct {
        const char* name;                    // below the home folder
        std::optional<std::string> content;  // nothing: no file
        bool folder;
        std::string error;   // empty: the read succeeds
        const char* linkTo;  // nullptr: no link
        bool fifo = false;
        std::size_t limit = kNoLimit;
    } cases[] = {
        {"empty", "", false, "", nullptr},
        {"bytes", bytes, false, "", nullptr},
        {"big", big, false, "", nullptr},
        {"missing", std::nullopt, false, "File not found: <path>", nullptr},
        {"empty/below", std::nullopt, false, "File not found: <path>", nullptr},
        {"folder", std::nullopt, true, "Cannot read <path>: Is a directory", nullptr},
        // Neither blocks nor reads without end.
        {"fifo", std::nullopt, false, "Cannot read <path>: Not a regular file", nullptr, true},
        {"link to fifo", std::nullopt, false, "Cannot read <path>: Not a regular file", "fifo"},
        {"link to a device", std::nullopt, false, "Cannot read <path>: Not a regular file",
         "/dev/zero"},
        {"link to bytes", std::nullopt, false, "", "bytes"},
        // A file past the limit is refused before it is read whole.
        {"at the limit", bytes, false, "", nullptr, false, bytes.size()},
        {"past the limit", big, false, "Cannot read <path>: Larger than 1000 bytes", nullptr, false,
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = home.Path() / c.name;
        if (c.folder) {
            fs::create_directories(file);
        } else if (c.fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else if (c.linkTo) {
            fs::create_symlink(c.linkTo, file);
        } else if (c.content) {
            std::ofstream(file, std::ios::binary) << *c.content;
        }
        Guarded([&] {
            if (c.error.empty()) {
                EXPECT_EQ(platform::ReadWholeFile(file, c.limit), c.content ? *c.content : bytes);
                return;
            }
            std::string error = c.error;
            error.replace(error.find("<path>"), 6, file.string());
            try {
                platform::ReadWholeFile(file, c.limit);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), error);
            }
        });
    }
}

}  // namespace
