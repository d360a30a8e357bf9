#include "platform/appkit/BackgroundPool.h"

#include "platform/foundation/UsableProcessors.h"

namespace appkit {

namespace {

struct SizedPool : QThreadPool {
    SizedPool() { setMaxThreadCount(int(foundation::usableProcessorCount())); }
};

} // namespace

QThreadPool& backgroundPool() {
    static SizedPool pool;
    return pool;
}

} // namespace appkit
