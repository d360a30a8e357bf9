/*
 * Keeps one process-wide list of release functions behind a mutex; add() appends a function only
 * if it is not already there, and release_all() copies the list under the lock and then calls each
 * one.
 */
#include "engine/WorkingImageCaches.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace WorkingImageCaches {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> releases;
};

Registry& registry() {
    // A function-local static is built on its first use, so add() works even when it is called
    // while another file's statics are being initialised.
    static Registry r;
    return r;
}

} // namespace

void add(void (*release)()) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (std::find(r.releases.begin(), r.releases.end(), release) == r.releases.end())
        r.releases.push_back(release);
}

void release_all() {
    Registry& r = registry();
    std::vector<void (*)()> releases;
    {
        std::lock_guard lock(r.mutex);
        releases = r.releases;
    }
    // Outside the lock: a release may take its own cache's lock.
    for (void (*release)() : releases)
        release();
}

} // namespace WorkingImageCaches
