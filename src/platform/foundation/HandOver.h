#pragma once

// A callable handed to another thread through a queue ThreadSanitizer cannot see into, such as
// Qt's posted events (Qt is not built with the sanitizer): what the sending thread wrote before,
// the callable's captures included, happens before the call on the receiving thread, and both
// happen before the destruction, on whichever thread drops it last. Wrap the callable where it
// goes into the queue, since every move writes it again:
//   QMetaObject::invokeMethod(context, foundation::HandOver(std::move(task)), Qt::QueuedConnection);
// Without the sanitizer it is the callable and nothing more.

#include "platform/foundation/HappensBefore.h"

#include <utility>

namespace foundation {

template <class F> class HandOver {
  public:
    explicit HandOver(F f) : f_(std::move(f)) { OPALENE_HAPPENS_BEFORE(this); }
    HandOver(HandOver&& other) : f_(std::move(other.f_)) { OPALENE_HAPPENS_BEFORE(this); }
    // Copyable where F is, so that it may travel inside a std::function.
    HandOver(const HandOver& other) : f_(other.f_) { OPALENE_HAPPENS_BEFORE(this); }
    HandOver& operator=(const HandOver&) = delete;
    HandOver& operator=(HandOver&&) = delete;
    // The queue's last owner destroys it: the sender once the call is over, or the receiver.
    ~HandOver() { OPALENE_HAPPENS_AFTER(this); }

    void operator()() {
        OPALENE_HAPPENS_AFTER(this);
        f_();
        OPALENE_HAPPENS_BEFORE(this);
    }

  private:
    F f_;
};

} // namespace foundation
