/*
 * Keeps the recent-files list and the marks of recent files that failed to open or to be read,
 * both in the user defaults under two keys. The list is an array of path strings, newest first; a
 * mark maps a path to the file's size and modification time when it was marked. Every mark write
 * goes through storeMarks, which drops marks whose path is no longer listed and removes the key
 * once nothing is left. isMarked compares the stored stamp with the file's current one, so a mark
 * stops counting as soon as the file changes, even though it stays stored.
 */
#include "editor/RecentDocuments.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <filesystem>

namespace {

// Key of the list itself: an array of path strings, newest first.
constexpr const char* kRecentDocumentsKey = "RecentDocuments";
// Path -> {"size", "modified"} of each marked file.
constexpr const char* kFailedRecentDocumentsKey = "RecentDocumentsFailedToOpen";

// The file's size and modification time as stored with a mark; empty when it cannot be read.
foundation::Dictionary fileStamp(const std::string& path) {
    // The error_code overloads report a missing or unreadable file through `error` instead of
    // throwing, so both failures give an empty stamp.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return {};
    // The modification time is kept as a raw tick count of the filesystem clock, so it only
    // compares equal with a stamp taken the same way on the same system.
    return {{"size", foundation::Value(int64_t(size))},
            {"modified", foundation::Value(int64_t(modified.time_since_epoch().count()))}};
}

// Anything under the key that is not a dictionary reads as no marks at all.
foundation::Dictionary storedMarks() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    if (std::optional<foundation::Value> stored = defaults.objectForKey(kFailedRecentDocumentsKey))
        if (const foundation::Dictionary* marks = stored->getDictionary()) return *marks;
    return {};
}

// Keeps marks of listed files only, so the key never outgrows the list.
void storeMarks(foundation::Dictionary marks) {
    // Marks are pruned against the current list: with the list {a, b} and marks {a, c}, only a's
    // mark is written back.
    const std::vector<std::string> recent = RecentDocuments::recentDocumentURLs();
    std::erase_if(marks, [&](const auto& mark) {
        return std::find(recent.begin(), recent.end(), mark.first) == recent.end();
    });
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    // An empty set of marks removes the key rather than storing an empty dictionary.
    if (marks.empty())
        defaults.removeObjectForKey(kFailedRecentDocumentsKey);
    else
        defaults.setObject(foundation::Value(std::move(marks)), kFailedRecentDocumentsKey);
}

// A file whose stamp cannot be read is not marked, since isMarked could never confirm it. A path
// that is not in the list is dropped again by storeMarks, so only listed files end up marked.
void mark(const std::string& path) {
    foundation::Dictionary stamp = fileStamp(path);
    if (stamp.empty()) return;
    foundation::Dictionary marks = storedMarks();
    marks[path] = foundation::Value(std::move(stamp));
    storeMarks(std::move(marks));
}

} // namespace

// Entries that are not strings, and empty strings, are skipped rather than returned.
std::vector<std::string> RecentDocuments::recentDocumentURLs() {
    std::vector<std::string> paths;
    if (auto stored = foundation::UserDefaults::standardUserDefaults().arrayForKey(kRecentDocumentsKey))
        for (const foundation::Value& value : *stored)
            if (const std::string* path = value.getString(); path && !path->empty()) paths.push_back(*path);
    return paths;
}

void RecentDocuments::noteNewRecentDocumentURL(const std::string& given) {
    if (given.empty()) return;
    // Stored absolute, so the entry opens from whatever folder the program runs in later.
    std::error_code error;
    // The path is made absolute and then normalized: "./a/../b.jpg" given while running in /home/u
    // becomes "/home/u/b.jpg". If that fails, the path is stored as given.
    const std::string absolute = std::filesystem::absolute(given, error).lexically_normal().string();
    const std::string& path = error ? given : absolute;
    std::vector<std::string> paths = recentDocumentURLs();
    // An existing copy of the path is removed first, so noting a listed file moves it to the front
    // instead of listing it twice.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    // With ten entries already listed, a new one makes eleven and the oldest is dropped. Its mark
    // stays stored until the next storeMarks prunes it.
    if (paths.size() > kMaximum) paths.resize(kMaximum);
    foundation::Array stored(paths.begin(), paths.end());
    foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(std::move(stored)),
                                                               kRecentDocumentsKey);
}

void RecentDocuments::clearRecentDocuments() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kRecentDocumentsKey);
    // Clearing the list also clears every mark.
    defaults.removeObjectForKey(kFailedRecentDocumentsKey);
}

void RecentDocuments::noteFailedOpen(const std::string& path) {
    mark(path);
}

void RecentDocuments::noteReadingStarts(const std::string& path) {
    mark(path);
    // Writes the settings to storage at once, so the mark is already on disk if the read that
    // follows ends the program.
    foundation::UserDefaults::standardUserDefaults().synchronize();
}

void RecentDocuments::noteOpened(const std::string& path) {
    foundation::Dictionary marks = storedMarks();
    // erase returns 0 when the path was not marked; nothing is written then.
    if (marks.erase(path) == 0) return;
    storeMarks(std::move(marks));
}

bool RecentDocuments::isMarked(const std::string& path) {
    const foundation::Dictionary marks = storedMarks();
    const auto found = marks.find(path);
    if (found == marks.end()) return false;
    const foundation::Dictionary* stamp = found->second.getDictionary();
    const foundation::Dictionary now = fileStamp(path);
    // A stamp that is not a dictionary, or a file that can no longer be read, counts as not
    // marked.
    if (!stamp || now.empty()) return false;
    // Compared as numbers: a number read back from the settings file may be stored another way.
    for (const char* field : {"size", "modified"}) {
        const auto kept = stamp->find(field);
        // A stamp missing either field counts as not marked, as does any difference in size or
        // time.
        if (kept == stamp->end() || kept->second.getInt64() != now.at(field).getInt64()) return false;
    }
    return true;
}
