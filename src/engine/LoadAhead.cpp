#include "engine/LoadAhead.h"

#include "engine/PostProcess.h"
#include "platform/foundation/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace {
constexpr int kNiceness = 10;
}

LoadAhead::LoadAhead() : thread_(std::make_unique<foundation::Thread>([this] { serve(); })) {}

LoadAhead::~LoadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_->cancel();
    thread_->join();
}

void LoadAhead::request(std::vector<PostProcess*> looks) {
    {
        const std::lock_guard lock(mutex_);
        looks_ = std::move(looks);
        ++asked_;
    }
    changed_.notify_all();
}

void LoadAhead::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == asked_ || stopping_; });
}

void LoadAhead::serve() {
    // Below the open, the thumbnails and the previews it works for: none of them waits for it, and
    // a look chosen before its pictures are kept decodes them itself.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kNiceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ != done_ || stopping_; });
        if (stopping_) return;
        const uint64_t walk = asked_;
        const std::vector<PostProcess*> looks = looks_;
        lock.unlock();
        for (PostProcess* look : looks) {
            if (foundation::Thread::current().isCancelled()) break;
            try {
                look->load_ahead();
            } catch (const std::bad_alloc&) {
                // The look's own preparation meets the shortage and fails its run.
            }
        }
        lock.lock();
        done_ = walk;
        changed_.notify_all();
    }
}
