#include "editor/RecentDocuments.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <filesystem>

namespace {
constexpr const char* kRecentDocumentsKey = "RecentDocuments";
}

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
    const std::string absolute = std::filesystem::absolute(given, error).lexically_normal().string();
    const std::string& path = error ? given : absolute;
    std::vector<std::string> paths = recentDocumentURLs();
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    if (paths.size() > kMaximum) paths.resize(kMaximum);
    foundation::Array stored(paths.begin(), paths.end());
    foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(std::move(stored)),
                                                               kRecentDocumentsKey);
}

void RecentDocuments::clearRecentDocuments() {
    foundation::UserDefaults::standardUserDefaults().removeObjectForKey(kRecentDocumentsKey);
}
