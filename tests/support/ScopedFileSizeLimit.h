#pragma once
// The process's file size limit lowered for a scope, as a full disk shows itself to one writer: its
// signal is ignored meanwhile, so a write past the limit fails (EFBIG) instead of ending the
// process. The limit and the signal's handling come back at the end of the scope.
#include <csignal>
#include <sys/resource.h>

class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        struct rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (active_) setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // Whether the limit was lowered.
    bool active() const { return active_; }

  private:
    struct rlimit old_ {};
    void (*oldSignal_)(int);
    bool active_ = false;
};
