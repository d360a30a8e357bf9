// Writes the fuzzers' seed corpora into <folder>/<target>/: each awkward file small enough to
// seed the image reader, and a stored preset, a settings file and an adjustment record as the
// program's own writers make them. Run by `scripts/fuzz corpus`; the seeds are committed.
#include "support/AwkwardFiles.h"

#include "engine/CustomPreset.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/AdjustmentData.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Seeds above this many bytes are left out of the image reader's corpus, with a line on stdout
// naming each one; the limit is applied only to the awkward files, not to the preset, settings or
// adjustment seeds.
constexpr size_t kLargestSeed = 4096;

// Makes the target folder and any parents first, so a seed can go into a folder not yet made; a
// file of the same name is overwritten.
void writeSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream((folder / name).string(), std::ios::binary) << bytes;
}

} // namespace

// Exits with 2 on wrong usage, 1 when a recipe throws, a preset cannot be archived or the settings
// cannot be written, and 0 otherwise; seeds written before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_corpus <corpus folder>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The try covers only the awkward files: an exception from a recipe's make or from the folder
    // creation in writeSeed ends the run with code 1.
    try {
        for (const awkward::AwkwardRecipe& recipe : awkward::awkwardRecipes()) {
            const awkward::AwkwardFile file = recipe.make();
            if (file.bytes.size() > kLargestSeed) {
                std::cout << "left out " << file.name << ": " << file.bytes.size() << " bytes\n";
                continue;
            }
            writeSeed(root / "imagesource", file.name + "." + file.extension,
                      std::string(file.bytes.begin(), file.bytes.end()));
        }
    } catch (const std::exception& e) {
        std::cerr << "make_corpus: " << e.what() << "\n";
        return 1;
    }

    // Done before any preset is archived, as the preset fuzzer does in its own setup.
    CustomPreset::registerForArchiving();
    const auto preset = [](std::vector<EffectRecord> records, std::string name) {
        return CustomPreset::value(std::make_shared<CustomPreset>(std::move(records), std::move(name)));
    };
    // The first preset has two effects, one with every positional key and a large negative value,
    // and its name's curly quotes are UTF-8 bytes; the literal is split so the "e" after \x9c is
    // not read as a further hex digit.
    const foundation::Value one =
        preset({{{CustomPresetEffectNameKey, "Sepia"}, {CustomPresetParam1NumberValueKey, 0.25}},
                {{CustomPresetEffectNameKey, "Vignette"},
                 {CustomPresetParam1NumberValueKey, 3},
                 {CustomPresetParam2NumberValueKey, -1.5e3},
                 {CustomPresetCenterEffectXValueKey, 0.5},
                 {CustomPresetCenterEffectYValueKey, 0.75}}},
               "Warm \xe2\x80\x9c"
               "edge\xe2\x80\x9d");
    const foundation::Value two = preset({{{CustomPresetEffectNameKey, "Sketch"}}}, "");
    // One preset alone and a list holding the first preset twice, the two shapes the preset fuzzer
    // reads.
    for (const auto& [name, root_value] :
         {std::pair{"preset.archive", one},
          std::pair{"presets.archive", foundation::Value(foundation::Array{one, two, one})}}) {
        std::string error;
        const auto archived = foundation::KeyedArchiver::archivedDataWithRootObject(root_value, &error);
        if (!archived) {
            std::cerr << "make_corpus: " << error << "\n";
            return 1;
        }
        writeSeed(root / "preset", name, *archived);
    }

    {
        std::filesystem::create_directories(root / "userdefaults");
        const std::string path = (root / "userdefaults" / "defaults.json").string();
        // Any earlier file is removed so the store does not read an old run's settings into the
        // seed.
        std::remove(path.c_str());
        foundation::UserDefaults defaults(path, 0.0);
        defaults.setObject(foundation::Value("/home/user/Pictures/\xc3\xa9t\xc3\xa9"),
                           "NSNavLastRootDirectory");
        defaults.setDouble(0.85, "kCGImageDestinationLossyCompressionQuality");
        defaults.setInteger(-3, "KXWindowLevel");
        defaults.setBool(true, "KXShowHistogram");
        // Strings, numbers and a null in one list, and a boolean two dictionaries deep, so the
        // seed carries each JSON kind.
        defaults.setObject(foundation::Value(foundation::Array{"a.jpg", "b & c.png", 1, 2.5, nullptr}),
                           "Recent");
        defaults.setObject(
            foundation::Value(foundation::Dictionary{{"x", 1}, {"y", foundation::Dictionary{{"z", false}}}}),
            "Frame");
        if (!defaults.synchronize()) {
            std::cerr << "make_corpus: cannot write " << path << "\n";
            return 1;
        }
    }

    // The payload is built with an explicit length of 7 because it holds a NUL byte; a plain
    // character-pointer string would stop at it and keep only "look".
    writeSeed(root / "adjustmentdata", "record.json",
              photos::AdjustmentData("org.opalene.photos-extension", "1.0", std::string("look\0\x01\xff", 7))
                  .serialized());
    return 0;
}
