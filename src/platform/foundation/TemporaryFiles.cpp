/*
 * Makes and recognises the program's temporary file names, and sweeps stale ones from a folder.
 * createTemporaryFile builds a mkostemps pattern from the kind's prefix, six placeholder letters
 * and ".tmp" plus an optional extension, and isTemporaryFileName checks a name against the same
 * shape. sweepStaleEntries walks one folder and hands each entry of the wanted type, accepted by
 * name and unchanged for over a day, to a removal callback; sweepStaleTemporaries supplies name
 * tests for both naming forms and an unlink of regular files.
 */
#include "platform/foundation/TemporaryFiles.h"

#include "platform/foundation/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// isRandomPart expects exactly this many letters or digits right after the prefix.
constexpr std::size_t kRandomLetters = 6; // what mkstemp puts in place of XXXXXX
constexpr const char* kTemporaryExtension = ".tmp";
// One day in seconds; an entry is removed only when it is strictly older than this.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

std::string temporaryPrefix(const std::string& kind) {
    return ".opalene-" + kind + "-";
}

bool isRandomPart(const std::string& text, std::size_t from) {
    if (text.size() < from + kRandomLetters) return false;
    return std::all_of(
        text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(from + kRandomLetters),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// "<target>.tmp-XXXXXX" for one of the targets.
bool isEarlierTemporaryOf(const std::string& name, const std::vector<std::string>& targets) {
    for (const std::string& target : targets) {
        const std::string prefix = target + ".tmp-";
        // The length test demands exactly six characters after "<target>.tmp-", so a name with
        // five or seven there is left alone.
        if (name.size() == prefix.size() + kRandomLetters && name.compare(0, prefix.size(), prefix) == 0 &&
            isRandomPart(name, prefix.size()))
            return true;
    }
    return false;
}

// ".nef": a dot and one to eight letters or digits.
bool isFileExtension(const std::string& text) {
    // Sizes 2 to 9 are the dot plus one to eight characters: ".nef" (4) passes, "." and
    // ".abcdefghi" (10) do not.
    return text.size() >= 2 && text.size() <= 9 && text[0] == '.' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

} // namespace

int createTemporaryFile(const std::string& folder, const std::string& kind, std::string* path,
                        const std::string& extension) {
    // An extension is allowed only for the camera kind and only in isFileExtension's shape;
    // anything else fails before a file is made.
    if (!extension.empty() && (kind != kCameraTemporaryKind || !isFileExtension(extension))) {
        errno = EINVAL;
        return -1;
    }
    const std::string suffix = kTemporaryExtension + extension;
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/" + temporaryPrefix(kind) +
                          std::string(kRandomLetters, 'X') + suffix;
    // The suffix length tells mkostemps where the XXXXXX ends: with ".nef" the suffix is
    // ".tmp.nef", 8 characters. The placeholders are replaced in place, so pattern then holds the
    // real path.
    const int fd = ::mkostemps(pattern.data(), int(suffix.size()), O_CLOEXEC);
    if (fd >= 0 && path) *path = pattern;
    return fd;
}

bool isTemporaryFileName(const std::string& name, const std::string& kind) {
    const std::string prefix = temporaryPrefix(kind);
    if (name.compare(0, prefix.size(), prefix) != 0 || !isRandomPart(name, prefix.size())) return false;
    const std::string rest = name.substr(prefix.size() + kRandomLetters);
    const std::string tmp = kTemporaryExtension;
    // After the six letters may come nothing (the earlier form), exactly ".tmp", or for the camera
    // kind ".tmp" plus an extension, as in ".opalene-camera-aB3dE9.tmp.nef".
    return rest.empty() || rest == tmp ||
           (kind == kCameraTemporaryKind && rest.compare(0, tmp.size(), tmp) == 0 &&
            isFileExtension(rest.substr(tmp.size())));
}

std::size_t sweepStaleEntries(const std::string& folder, unsigned type,
                              const std::function<bool(const std::string& name)>& named,
                              const std::function<bool(int dirFd, const std::string& name)>& remove,
                              const char* what) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!named(name)) continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, so a link never has type S_IFREG or S_IFDIR
        // and is never handed to remove.
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            (info.st_mode & S_IFMT) != type)
            continue;
        // A modification time in the future gives a negative difference, so such an entry is kept
        // too.
        if (now - info.st_mtime <= kStaleSeconds) continue; // may still be being written
        if (remove(dirFd, name)) ++removed;
    }
    ::closedir(dir);
    // Says nothing when nothing was removed.
    if (removed) diagnostic("removed %zu %s from %s", removed, what, folder.c_str());
    return removed;
}

std::size_t sweepStaleTemporaries(const std::string& folder, const std::string& kind,
                                  const std::vector<std::string>& earlierTargets) {
    return sweepStaleEntries(
        folder, S_IFREG,
        [&](const std::string& name) {
            return isTemporaryFileName(name, kind) || isEarlierTemporaryOf(name, earlierTargets);
        },
        [&](int dirFd, const std::string& name) {
            // Removing relative to dirFd acts on the folder that was opened and listed, not on a
            // path built again from its name.
            if (::unlinkat(dirFd, name.c_str(), 0) == 0) return true;
            diagnostic("cannot remove the stale temporary %s/%s: %s", folder.c_str(), name.c_str(),
                       std::strerror(errno));
            return false;
        },
        "stale temporaries");
}

} // namespace foundation
