/*
 * Reads whole files and writes them through a temporary file made in the target's own folder,
 * which is filled, optionally fsynced, closed and then renamed onto the target. The three public
 * writers share writeAtomically and differ only in whether an existing target may be replaced and
 * whether the data and the folder entry are flushed to disk. Failures come back as false, nullopt
 * or an empty string, with a message from strerror when the caller gave a place for it.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// A null error pointer means the caller wants no message; err is passed in because errno may have
// been overwritten by later calls.
void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " " + path + ": " + std::strerror(err);
}

// Loops because write() may take fewer bytes than asked; EINTR retries, while any other failure or
// a zero-byte write answers false.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// missing is cleared first, so it ends true only when open() failed with ENOENT; a read failure
// leaves it false.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error, bool* missing) {
    if (missing) *missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        setError(error, "cannot open", path, errno);
        return std::nullopt;
    }
    std::string data;
    // Reads 64 KiB at a time until read() returns 0; an empty file yields an engaged empty string,
    // not nullopt.
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, "cannot read", path, errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

namespace {

bool writeAtomically(const std::string& path, const std::string& data, std::string* error, bool replace,
                     bool durable = true) {
    std::string temp;
    // Made beside the target so that the rename below stays within one file system.
    int fd = createTemporaryFile(fs::path(path).parent_path().string(), kSaveTemporaryKind, &temp);
    if (fd < 0) {
        setError(error, "cannot create a temporary file for", path, errno);
        return false;
    }
    ::fchmod(fd, 0644);
    // With durable false, fsync is skipped; errno is saved here so close() below cannot replace
    // the first failure's cause.
    bool written = writeAll(fd, data) && (!durable || ::fsync(fd) == 0);
    int err = errno;
    // A failing close counts only when writing had succeeded, so the earlier cause stays the
    // reported one.
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        setError(error, "cannot write", path, err);
        return false;
    }
    // Both branches yield 0 or an errno value: rename() replaces an existing target,
    // renameWithoutReplacing refuses with EEXIST.
    const int moved = replace ? (::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno)
                              : renameWithoutReplacing(temp, path);
    if (moved != 0) {
        ::unlink(temp.c_str());
        setError(error, "cannot write", path, moved);
        return false;
    }
    // Scratch writes stop here, skipping the folder fsync as well.
    if (!durable) return true;
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    // An empty parent means a bare name in the current folder, hence "."; a folder that cannot be
    // opened is passed over because the file is already in place.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, std::string* error) {
    return writeAtomically(path, data, error, true);
}

bool writeScratchFile(const std::string& path, const std::string& data, std::string* error) {
    return writeAtomically(path, data, error, true, false);
}

bool writeNewFileAtomically(const std::string& path, const std::string& data, std::string* error) {
    return writeAtomically(path, data, error, false);
}

int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS mean the flag or the call is unsupported; any other errno, EEXIST included,
    // is the answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    // After the link both names reach the file, so unlinking `from` completes the move.
    return 0;
}

// Candidates are the stamped base, then base-1 up to base-999; symlink_status does not follow
// links, so even a dangling symlink counts as taken.
std::string setAsideDamagedFile(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        // link() refuses to replace an existing name, unlike rename().
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            ::unlink(path.c_str());
            return candidate;
        }
        // Any link failure other than EEXIST, such as a file system without hard links, ends the
        // search and falls to rename().
        if (errno != EEXIST) break;
    }
    if (::rename(path.c_str(), base.c_str()) == 0) return base; // file systems without hard links
    // Empty when neither link nor rename moved the file.
    return {};
}

} // namespace foundation
