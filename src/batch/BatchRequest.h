#pragma once
// One photo handed to a batch worker (BatchWorker.h), as it crosses the worker's pipe.
#include <string>

struct BatchRequest {
    std::string job;    // the job file
    std::string input;  // the photo
    std::string output; // the file to write
    int thumbnail = 0;  // the side of the list's preview; 0 for the whole photo
    int threads = 0;    // threads of each pass; 0 for one per core
};
