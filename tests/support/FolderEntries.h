#pragma once
// How many files and folders a folder holds, to show that a save left nothing beside its file.
// Header only.
#include <cstddef>
#include <filesystem>
#include <iterator>

inline size_t entries(const std::filesystem::path& folder) {
    return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}
