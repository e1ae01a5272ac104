/*
 * Replaces a file by writing the content to a new file beside it, made by mkstemp, then renaming
 * that file over the target. The steps are: set its mode, write all bytes, fsync, close, run the
 * caller's optional check, rename, then fsync the folder. TempFile owns the descriptor and the new
 * file's name. Its destructor closes a still-open descriptor and unlinks the file unless Renamed
 * was called, so any throw before the rename leaves no new file behind. TempPrefix gives the name
 * start shared by ReplaceFile and RemoveLeftoverFiles, which deletes files of exactly that prefix
 * plus six characters.
 */
#include "platform/ado/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {
namespace {

// Callers pass errno straight after the failing call, before anything else can change it; the
// message holds the action, the quoted path and strerror's text.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw Error(what + " \"" + path.string() + "\": " + std::strerror(error));
}

// The start of the name of every new file beside target: a dot, the
// target's name, a dot, and the owner with a dot when there is one.
std::string TempPrefix(const std::filesystem::path& target, std::string_view owner) {
    // For target "/d/MyFolderList.xml" and owner "w" this gives ".MyFolderList.xml.w."; with no
    // owner it gives ".MyFolderList.xml.".
    std::string prefix = "." + target.filename().string() + ".";
    if (!owner.empty()) {
        prefix.append(owner);
        prefix += '.';
    }
    return prefix;
}

// Closes the descriptor and removes the new file unless it was renamed.
class TempFile {
  public:
    TempFile(const std::filesystem::path& target, std::string_view owner) {
        // mkstemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable
        // NUL-terminated buffer; the name that results has the prefix plus six characters, the
        // length RemoveLeftoverFiles looks for.
        std::string pattern =
            (target.parent_path() / (TempPrefix(target, owner) + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkstemp(name.data());
        // A throw from the constructor runs no destructor, which is right here because no file was
        // made and path_ is still empty.
        if (fd_ < 0) {
            Fail("Cannot create a file beside", target, errno);
        }
        path_ = name.data();
    }
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // Until Renamed is called the file under path_ is the unfinished one, so every early exit
        // removes it.
        if (!renamed_) {
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Called before close so the destructor never closes the same descriptor a second time, even
    // when close fails.
    void Closed() { fd_ = -1; }
    void Renamed() { renamed_ = true; }

  private:
    int fd_ = -1;
    std::string path_;
    bool renamed_ = false;
};

}  // namespace

void ReplaceFile(const std::filesystem::path& path, std::string_view content,
                 std::string_view owner) {
    ReplaceFile(path, content, Replacement{.owner = owner});
}

void ReplaceFile(const std::filesystem::path& path, std::string_view content,
                 const Replacement& how) {
    TempFile temp(path, how.owner);
    struct stat old {};
    mode_t mode = 0;
    // An existing file keeps only its permission bits (07777). When ordinaryPermissions is set or
    // stat fails, as for a new target, the umask is read by setting it and restoring it. For
    // example, umask 027 gives 0666 & ~027 = 0640.
    if (!how.ordinaryPermissions && ::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = (how.ordinaryPermissions ? 0644 : 0666) & ~mask;
    }
    // mkstemp creates the file with mode 0600, so without fchmod the replacement would carry that
    // mode.
    if (::fchmod(temp.Fd(), mode) != 0) {
        Fail("Cannot set the permissions of", temp.Path(), errno);
    }
    const char* data = content.data();
    std::size_t left = content.size();
    // write may take fewer bytes than asked, so the loop advances by n and retries after EINTR;
    // empty content makes no write at all.
    while (left > 0) {
        const ssize_t n = ::write(temp.Fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write to", path, errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Flushing before the rename means the name never points at content that has not reached the
    // disk.
    if (::fsync(temp.Fd()) != 0) {
        Fail("Cannot flush", path, errno);
    }
    // The descriptor is marked closed before close, so a failing close is reported once and is not
    // retried by the destructor.
    const int fd = temp.Fd();
    temp.Closed();
    if (::close(fd) != 0) {
        Fail("Cannot write to", path, errno);
    }
    // The check sees the closed, complete file under its temporary name. platform::Error passes
    // through unchanged, and any other std::exception becomes platform::Error with the same
    // what(). In both cases the destructor unlinks the file and the target is untouched.
    if (how.check) {
        try {
            how.check(temp.Path());
        } catch (const Error&) {
            throw;
        } catch (const std::exception& e) {
            throw Error(e.what());
        }
    }
    // Renaming within one folder swaps the name in one step, which is why the new file was made
    // beside the target; on failure the destructor unlinks the new file.
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) {
        Fail("Cannot replace", path, errno);
    }
    temp.Renamed();
    // The rename itself reaches the disk with the folder.
    std::filesystem::path folder = path.parent_path();
    // An empty parent means the path is relative to the current folder.
    if (folder.empty()) {
        folder = ".";
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Failing to open or flush the folder is not reported, because the file has already been
    // replaced.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

int RemoveLeftoverFiles(const std::filesystem::path& path, std::string_view owner) {
    // mkstemp puts six characters after the prefix.
    constexpr std::size_t kUnique = 6;
    // Only names of exactly prefix plus six characters match, so ".MyFolderList.xml.w.toolong" or
    // another owner's file is left alone.
    const std::string prefix = TempPrefix(path, owner);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    int removed = 0;
    std::error_code ec;
    // With ec, a folder that cannot be opened yields no entries and 0 is returned; a failed remove
    // leaves the file and is not counted.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + kUnique && name.starts_with(prefix) &&
            std::filesystem::remove(entry.path(), ec)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace platform
