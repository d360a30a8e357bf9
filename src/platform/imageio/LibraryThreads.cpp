/*
 * Sets and reads OpenImageIO's global "threads" attribute, so the library's pool matches the
 * processors this process may use.
 */
#include "platform/imageio/LibraryThreads.h"

#include "platform/foundation/UsableProcessors.h"

#include <OpenImageIO/imageio.h>

namespace imageio {

void limitLibraryThreads() {
    OIIO::attribute("threads", int(foundation::usableProcessorCount()));
}

int libraryThreads() {
    int threads = 0;
    OIIO::getattribute("threads", threads);
    return threads;
}

} // namespace imageio
