/*
 * Finds and guards the program's own hand-over folder, sweeps its day-old files when an object is
 * made, removes the files noted on it when it goes, and picks a free export name that is kept
 * until it is set again.
 */
#include "editor/HandOverFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path temporaryFolder() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // When the system gives no temporary folder, /tmp is used instead.
    return ec ? fs::path("/tmp") : folder;
}

// The shared temporary folder lets anyone make the name first: only a real folder of this user
// that nobody else may write in is used.
bool isOwnPrivateFolder(const fs::path& folder) {
    struct stat info {};
    // lstat does not follow a link, so a link with the folder's name fails the directory test.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

fs::path ownFolder() {
    return temporaryFolder() / ("opalene-" + std::to_string(getuid()));
}

} // namespace

std::string HandOverFiles::folder() {
    const fs::path own = ownFolder();
    // An existing name (EEXIST) is still checked below; any other failure falls back to the
    // temporary folder.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return temporaryFolder().string();
    return isOwnPrivateFolder(own) ? own.string() : temporaryFolder().string();
}

HandOverFiles::HandOverFiles(fs::file_time_type now) {
    const fs::path own = ownFolder();
    if (!isOwnPrivateFolder(own)) return; // never sweep a folder that is not the program's
    std::error_code ec;
    // On an error the iterator comes out empty, and nothing is swept.
    for (const fs::directory_entry& entry : fs::directory_iterator(own, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        const fs::file_time_type written = entry.last_write_time(entryError);
        if (!entryError && now - written > std::chrono::hours(24)) fs::remove(entry.path(), entryError);
    }
}

HandOverFiles::~HandOverFiles() {
    std::error_code ec;
    for (const std::string& path : _written)
        fs::remove(path, ec);
}

void HandOverFiles::note(const std::string& path) {
    // A path noted twice is kept once, so the destructor removes it once.
    if (std::find(_written.begin(), _written.end(), path) == _written.end()) _written.push_back(path);
}

const std::string& HandOverFiles::exportFile(const std::string& photoPath) {
    if (!_exportFile.empty()) return _exportFile;
    std::string base = fs::path(photoPath).filename().stem().string();
    if (base.empty()) base = "Untitled";
    const fs::path own(folder());
    fs::path path = own / (base + ".tiff");
    std::error_code ec;
    // exists follows links, so the symlink test also counts a dangling link as taken; for a photo
    // Beach.jpg the names tried are Beach.tiff, then Beach 2.tiff, Beach 3.tiff.
    for (long n = 2; fs::exists(path, ec) || fs::is_symlink(path, ec); ++n)
        path = own / (base + " " + std::to_string(n) + ".tiff");
    _exportFile = path.string();
    return _exportFile;
}
