// Any bytes as the settings file: the store reads it on first use and either holds what it says
// or sets it aside and starts empty. Settings it holds can always be written back: a store that
// read a file and could not write it again would lose the user's settings on the next change.
#include "ScratchFile.h"
#include "platform/foundation/PlainJson.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder of its own: a damaged file is renamed aside beside it.
    const std::filesystem::path folder = ScratchFile::pathFor("settings");
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    const std::string path = (folder / "defaults.json").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        foundation::UserDefaults defaults(path, 0.0);
        for (const char* key : {"", "a", "NSNavLastRootDirectory", "KXLastPresetName"}) {
            (void)defaults.objectForKey(key);
            (void)defaults.doubleForKey(key);
            (void)defaults.stringForKey(key);
            (void)defaults.dictionaryForKey(key);
        }
        // What the file held, as the store took it: the same parse and conversion.
        nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
        if (!json.is_discarded() && json.is_object())
            if (std::optional<foundation::Value> value = foundation::fromPlainJson(json)) {
                std::string error;
                std::optional<nlohmann::json> back = foundation::toPlainJson(*value, &error);
                if (!back || !foundation::dumpJson(*back, &error)) {
                    std::fprintf(stderr, "settings read from a file cannot be written back: %s\n",
                                 error.c_str());
                    std::abort();
                }
                // A change makes the store write everything it holds.
                if (!defaults.setObject(foundation::Value(true), "opalene.fuzz") || !defaults.synchronize()) {
                    std::fprintf(stderr, "the settings store read a file it cannot write back\n");
                    std::abort();
                }
            }
    }
    std::filesystem::remove_all(folder, ec);
    return 0;
}
