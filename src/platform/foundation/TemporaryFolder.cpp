/*
 * Creates a uniquely named scratch folder, keeps an flock on it while the object lives, and
 * removes it with its contents on destruction; sweepStale removes abandoned ones. The constructor
 * draws random names until mkdir succeeds, then opens and locks the new folder. sweepStale depends
 * on that lock: it takes it without blocking and deletes a day-old folder only when the lock is
 * granted, which happens when no other open file holds it.
 */
#include "platform/foundation/TemporaryFolder.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/TemporaryFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// After this many names already taken the constructor gives up, leaving the object invalid with
// errno EEXIST.
constexpr int kNameAttempts = 100;

std::string randomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the closing null, so the highest index is sizeof - 2, choosing among the 62
    // letters and digits.
    std::uniform_int_distribution<size_t> pick(0, sizeof(letters) - 2);
    std::string text(6, 'X');
    for (char& c : text)
        c = letters[pick(generator)];
    return text;
}

// The folder open for its lock, without following a link; -1 when it cannot be.
int openFolder(int parentFd, const char* name) {
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

TemporaryFolder::TemporaryFolder(const std::string& parent, const std::string& kind) {
    const fs::path folder = parent.empty() ? fs::path(".") : fs::path(parent);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path candidate = folder / (".opalene-" + kind + "-" + randomLetters() + ".tmp");
        // Only EEXIST draws another name; any other mkdir error leaves the object invalid with
        // mkdir's errno.
        if (::mkdir(candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return;
        }
        // Locked before anyone could take it for stale: a sweep leaves a fresh folder alone anyway.
        const int lock = openFolder(AT_FDCWD, candidate.c_str());
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            // close and rmdir may overwrite errno, so the open or flock failure is saved and
            // restored for the caller.
            const int error = errno;
            if (lock >= 0) ::close(lock);
            ::rmdir(candidate.c_str());
            errno = error;
            return;
        }
        // _path is set only once the lock is held; valid() reads _path, so a failed constructor
        // leaves it empty and the destructor does nothing.
        _path = candidate.string();
        _lock = lock;
        return;
    }
    errno = EEXIST;
}

TemporaryFolder::~TemporaryFolder() {
    if (_path.empty()) return;
    std::error_code ec;
    // The lock is closed only after the removal, so a sweep elsewhere finds the folder locked
    // while it is being emptied.
    fs::remove_all(_path, ec);
    if (ec) diagnostic("cannot remove the scratch folder %s: %s", _path.c_str(), ec.message().c_str());
    ::close(_lock);
}

std::string TemporaryFolder::file(const std::string& name) const {
    return (fs::path(_path) / name).string();
}

std::size_t TemporaryFolder::sweepStale(const std::string& parent, const std::string& kind) {
    return sweepStaleEntries(
        parent, S_IFDIR, [&](const std::string& name) { return isTemporaryFileName(name, kind); },
        [&](int dirFd, const std::string& name) {
            // A failed open, for example when the entry went away since it was listed, counts as
            // not removed.
            const int lock = openFolder(dirFd, name.c_str());
            if (lock < 0) return false;
            bool removed = false;
            // An owner that lives holds the lock; one that was killed has dropped it with its life.
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
                std::error_code ec;
                // remove_all works by path, so the path is rebuilt from parent, "." when parent is
                // empty, as the walk opened it.
                const fs::path path = fs::path(parent.empty() ? "." : parent) / name;
                fs::remove_all(path, ec);
                removed = !ec;
                if (ec)
                    diagnostic("cannot remove the stale scratch folder %s: %s", path.c_str(),
                               ec.message().c_str());
            }
            ::close(lock);
            return removed;
        },
        "stale scratch folders");
}

} // namespace foundation
