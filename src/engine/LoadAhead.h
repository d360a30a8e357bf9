#pragma once
// The catalogue's looks' load_ahead() run on a thread of its own, so that a look's first preview
// finds the bundle pictures it keeps between runs already decoded. Asked again, it walks the looks
// again once the walk under way has ended (what it kept may have been dropped since); asks that
// come during a walk make one walk more, not one each. Never blocks the asker; a look that runs out of
// memory loading ahead is left to its own preparation, which reports it. The thread runs at a lower
// priority than the program's others.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PostProcess;
namespace foundation {
class Thread;
}

class LoadAhead {
  public:
    LoadAhead();
    // Stops after the picture being decoded and joins the thread.
    ~LoadAhead();
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

    // Walks looks (which must outlive this object) on the thread, after any walk under way.
    void request(std::vector<PostProcess*> looks);
    // Returns once every walk asked for has ended: for callers that must know the pictures are kept.
    void wait();

  private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PostProcess*> looks_;
    uint64_t asked_ = 0, done_ = 0;
    bool stopping_ = false;
    std::unique_ptr<foundation::Thread> thread_; // last: started once the rest is made
};
