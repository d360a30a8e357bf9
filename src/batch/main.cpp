// opalene-batch-worker: processes the photos of a batch for the editor (batch/BatchWorker.h).
#include "batch/BatchWorker.h"
#include "platform/imageio/LibraryThreads.h"

int main(int argc, char** argv) {
    imageio::limitLibraryThreads();
    return BatchWorker::run(std::vector<std::string>(argv + 1, argv + argc));
}
