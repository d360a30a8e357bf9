#pragma once
// What undo pictures leave on disk: their files have no name, so they are counted by the
// descriptors this process holds open in the folder. Header only.
#include "platform/graphics/Image.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline size_t openUndoFiles(const std::string& folder) {
    size_t count = 0;
    const std::string canonical = std::filesystem::weakly_canonical(folder).string() + "/";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(canonical, 0) == 0) ++count;
    }
    return count;
}

// Every byte of the picture, padding included.
inline std::vector<uint8_t> imageBytes(const graphics::ImagePtr& image) {
    if (!image) return {};
    return {image->data(), image->data() + image->rowBytes() * size_t(image->height())};
}
