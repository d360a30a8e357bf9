#pragma once
// Runs a piece of a test in a forked child process, for what must not happen to the test program
// itself: being killed midway, or mounting a file system of its own. The child writes what the
// test checks to a pipe and ends with _exit, running no exit handlers. Header only.
#include "platform/foundation/HappensBefore.h"
#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct ForkedRun {
    std::string output; // what the child wrote to its `out` descriptor
    int status = 0;     // as waitpid gives it
    bool killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// Writes the whole text to a descriptor (the child's `out`).
inline void writeToParent(int out, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// For the child: from now on a write that takes a file past `bytes` ends the process (SIGXFSZ),
// as a kill in the middle of writing would. No core file is left.
inline void endAtFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit noCore{0, 0}, limit{bytes, bytes};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

inline ForkedRun runInForkedChild(const std::function<void(int out)>& work) {
    ForkedRun run;
    int channel[2];
    if (::pipe(channel) != 0) {
        run.output = "no pipe";
        run.status = -1;
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        work(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.output.append(buffer, std::size_t(n));
    }
    ::close(channel[0]);
    if (child < 0 || ::waitpid(child, &run.status, 0) != child) run.status = -1;
    return run;
}

// A child that starts threads of its own after a fork from a test program that already runs some
// is beyond what ThreadSanitizer follows: the child inherits the parent's registry of threads,
// reports on it and exits with 66, so the child's real outcome is lost. Such tests skip there.
#ifdef OPALENE_THREAD_SANITIZER
#define SKIP_WHERE_A_FORKED_CHILD_STARTS_THREADS()                                                           \
    GTEST_SKIP() << "the forked child starts threads, which the thread sanitizer cannot follow"
#else
#define SKIP_WHERE_A_FORKED_CHILD_STARTS_THREADS() static_cast<void>(0)
#endif
