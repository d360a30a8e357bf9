// opalene-batch-worker: processes one photo of a batch for the editor (editor/BatchWorker.h).
#include "batch/BatchWorker.h"

int main(int argc, char** argv) {
    return BatchWorker::run(std::vector<std::string>(argv + 1, argv + argc));
}
