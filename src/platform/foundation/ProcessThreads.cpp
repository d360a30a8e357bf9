/*
 * Lists this process's threads from /proc/self/task and waits until every other one reports the
 * sleeping state. waitUntilOtherThreadsSleep rereads the list about every millisecond and counts a
 * pass only when the list matches the previous one, so a thread that is starting or ending keeps
 * it waiting until the deadline.
 */
#include "platform/foundation/ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace foundation {

namespace {

// The state letter of /proc/self/task/<id>/stat, after the name in parentheses; 0 when the
// thread has gone.
char threadState(const std::string& id) {
    std::ifstream stat("/proc/self/task/" + id + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const size_t close = line.rfind(')');
    // The name in parentheses may itself hold ")" or spaces, so the last ")" is used, and the
    // state is two characters after it: "12 (a) b) S 1" gives 'S'.
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

} // namespace

std::set<std::string> processThreadIds() {
    std::set<std::string> ids;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ids.insert(it->path().filename().string());
    return ids;
}

bool waitUntilOtherThreadsSleep(std::chrono::milliseconds limit) {
    const std::string self = std::to_string(::gettid());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::set<std::string> last;
    for (;;) {
        const std::set<std::string> ids = processThreadIds();
        // A pass counts only when the list equals the one from the previous pass; on the first
        // pass last is empty, so any nonempty list needs a second look.
        bool asleep = ids == last;
        for (auto it = ids.begin(); asleep && it != ids.end(); ++it)
            asleep = *it == self || threadState(*it) == 'S';
        if (asleep) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        last = ids;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace foundation
