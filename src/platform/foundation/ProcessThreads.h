#pragma once
// This process's threads as the system lists them (/proc/self/task). A process that forks copies
// only the forking thread: what another thread holds at that instant (a lock, half a queue) stays
// held in the copy for good, so a spawner forks only while the others sleep.
#include <chrono>
#include <set>
#include <string>

namespace foundation {

// The ids of this process's threads.
std::set<std::string> processThreadIds();

// Waits until every thread but the calling one sleeps, and the set of threads has not changed
// since the last look: a thread told to end (a library's pool shrinking to the processors it may
// use) runs until it has. False when that did not happen within `limit`.
bool waitUntilOtherThreadsSleep(std::chrono::milliseconds limit);

} // namespace foundation
