/*
 * Reads a file whole into a string, and turns every failure into a std::runtime_error whose text
 * names the path and the cause. The two-argument ReadWholeFile opens the file without blocking,
 * checks its kind and size with fstat on that same descriptor, then reads it in 64 KiB chunks. The
 * one-argument form passes the largest size_t as its limit. Descriptor closes the descriptor on
 * every exit after the open, thrown ones included.
 */
#include "platform/os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"

namespace platform {

namespace {

[[noreturn]] void CannotRead(const std::filesystem::path& path, int error) {
    throw std::runtime_error(
        common::CannotReadFile(path.string(), std::generic_category().message(error)));
}

[[noreturn]] void TooLarge(const std::filesystem::path& path, std::size_t limit) {
    throw std::runtime_error(common::CannotReadFile(path.string(), common::LargerThan(limit)));
}

// Copying is deleted, so each descriptor is closed exactly once.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
    return ReadWholeFile(path, std::numeric_limits<std::size_t>::max());
}

std::string ReadWholeFile(const std::filesystem::path& path, std::size_t limit) {
    // Without blocking: a FIFO or a device opens at once, and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR comes when a path component is not a folder, as in "empty/below", and is
        // reported as not found.
        if (errno == ENOENT || errno == ENOTDIR) {
            throw std::runtime_error(common::FileNotFound(path.string()));
        }
        CannotRead(path, errno);
    }
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        CannotRead(path, errno);
    }
    // Opening a folder read-only succeeds, so a folder is only caught here.
    if (S_ISDIR(info.st_mode)) {
        CannotRead(path, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error(common::CannotReadFile(path.string(), common::kNotARegularFile));
    }
    // A file of exactly limit bytes passes.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        TooLarge(path, limit);
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            CannotRead(path, errno);
        }
        if (n == 0) {
            return text;
        }
        // The file may have grown since it was looked at.
        if (static_cast<std::size_t>(n) > limit - text.size()) {
            TooLarge(path, limit);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace platform
