// Any bytes as the adjustment data a photo library keeps beside an edited photo: the record is
// refused with a reason, or read whole, in which case writing it and reading that gives it back.
#include "ScratchFile.h"
#include "platform/photos/AdjustmentData.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScratchFile file("adjustment.json", data, size);
    std::string error;
    const std::optional<photos::AdjustmentData> record =
        photos::AdjustmentData::readFromFile(file.path(), &error);
    if (!record) {
        if (error.empty()) {
            std::fprintf(stderr, "adjustment data refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const std::optional<photos::AdjustmentData> back =
        photos::AdjustmentData::deserialize(record->serialized(), &error);
    if (!back || *back != *record) {
        std::fprintf(stderr, "adjustment data read back does not survive writing again: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
