/*
 * Keeps the helper program's path in one string guarded by one mutex, so any thread may set or
 * read it; lookup goes through the companion-program search, and useFoundHelperProgram stores that
 * search's result.
 */
#include "platform/imageio/HelperProgram.h"

#include "platform/foundation/CompanionProgram.h"

#include <mutex>

namespace imageio {

namespace {

std::mutex& helperMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& helperPath() {
    static std::string path;
    return path;
}

} // namespace

void setHelperProgram(std::string path) {
    std::lock_guard<std::mutex> lock(helperMutex());
    helperPath() = std::move(path);
}

std::string helperProgram() {
    std::lock_guard<std::mutex> lock(helperMutex());
    // A copy is returned, so the caller holds no reference once the lock is released.
    return helperPath();
}

std::string findHelperProgram() {
    return foundation::findCompanionProgram(kHelperProgramName);
}

bool useFoundHelperProgram() {
    std::string found = findHelperProgram();
    const bool exists = !found.empty();
    // Stored even when empty, which turns off any helper set before.
    setHelperProgram(std::move(found));
    return exists;
}

} // namespace imageio
