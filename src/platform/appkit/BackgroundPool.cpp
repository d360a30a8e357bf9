/*
 * Builds one pool on first use, capped at the usable processor count, and registers a post routine
 * that waits for its work at application exit.
 */
#include "platform/appkit/BackgroundPool.h"

#include "platform/foundation/UsableProcessors.h"

#include <QCoreApplication>

namespace appkit {

namespace {

struct SizedPool : QThreadPool {
    SizedPool() {
        setMaxThreadCount(int(foundation::usableProcessorCount()));
        qAddPostRoutine([] { backgroundPool().waitForDone(); });
    }
};

} // namespace

QThreadPool& backgroundPool() {
    static SizedPool pool;
    return pool;
}

} // namespace appkit
