#pragma once

// Tells ThreadSanitizer of an order between threads that it cannot see because the code that
// makes it is not built with the sanitizer (Qt's posted events, for one): everything a thread did
// before OPALENE_HAPPENS_BEFORE(address) happens before what another thread does after
// OPALENE_HAPPENS_AFTER(address) on the same address, once that one ran later. Without the
// sanitizer both are empty.

#if defined(__SANITIZE_THREAD__)
#define OPALENE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OPALENE_THREAD_SANITIZER 1
#endif
#endif

#ifdef OPALENE_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define OPALENE_HAPPENS_BEFORE(address)                                                                      \
    __tsan_release(const_cast<void*>(static_cast<const volatile void*>(address)))
#define OPALENE_HAPPENS_AFTER(address)                                                                       \
    __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(address)))
#else
#define OPALENE_HAPPENS_BEFORE(address) static_cast<void>(0)
#define OPALENE_HAPPENS_AFTER(address) static_cast<void>(0)
#endif
