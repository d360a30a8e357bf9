// opalene-batch-worker: processes the photos of a batch for the editor (batch/BatchWorker.h).
#include "batch/BatchWorker.h"

int main(int argc, char** argv) {
    return BatchWorker::run(std::vector<std::string>(argv + 1, argv + argc));
}
