/*
 * Implements the worker program's main: it reads its options, lowers its own priority and loads
 * the job file's JSON into a value. It then rebuilds the look from the "look" entry and processes
 * the one input, either as a square PNG preview or as a full photo written with the "save"
 * settings. Every failure goes through fail(), which prints the reason and yields exit status 1.
 */
#include "editor/BatchWorker.h"

#include "controls/ImageAdditional.h"
#include "editor/BatchImageProcessor.h"
#include "editor/BatchLook.h"
#include "editor/BatchSaveSettings.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlainJson.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/services/KXServiceUtils.h"

#include <sys/resource.h>

#include <QImage>

#include <iostream>
#include <map>
#include <optional>

namespace BatchWorker {

namespace {

// Below the editor, so its previews and applies get the processors first.
constexpr int kNiceness = 10;

int fail(const std::string& reason) {
    std::cerr << reason << std::endl;
    return 1;
}

// Null when the value is not a dictionary or lacks the key, so callers can fall back on an empty
// value.
const foundation::Value* entry(const foundation::Value& value, const char* key) {
    const foundation::Dictionary* d = value.getDictionary();
    if (!d) return nullptr;
    const auto found = d->find(key);
    return found == d->end() ? nullptr : &found->second;
}

} // namespace

foundation::Value job(const foundation::Value& look, const foundation::Value& save, double backingScale) {
    return foundation::Dictionary{{"look", look}, {"save", save}, {"backingScale", backingScale}};
}

int run(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> options;
    // Arguments are read as name/value pairs; an unpaired last argument is ignored and a repeated
    // name keeps its last value, so {"--job", "j", "--input"} yields only --job and fails the
    // usage check.
    for (size_t i = 0; i + 1 < arguments.size(); i += 2)
        options[arguments[i]] = arguments[i + 1];
    if (options["--job"].empty() || options["--input"].empty() || options["--output"].empty())
        return fail("usage: opalene-batch-worker --job <file> --input <photo> --output <file> "
                    "[--thumbnail <side>] [--threads <n>]");
    setpriority(PRIO_PROCESS, 0, kNiceness);
    if (!options["--threads"].empty())
        graphics::setParallelThreads(unsigned(std::stoul(options["--threads"])));

    std::string error;
    const std::optional<std::string> text = foundation::readWholeFile(options["--job"], &error);
    if (!text) return fail(error);
    // Parsed without exceptions: malformed text comes back discarded and ends in the same failure
    // as a value fromPlainJson rejects.
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    std::optional<foundation::Value> job =
        json.is_discarded() ? std::nullopt : foundation::fromPlainJson(json);
    if (!job) return fail("the job cannot be read");
    // The scale is set only when the entry exists and holds a double.
    if (const foundation::Value* scale = entry(*job, "backingScale"); scale && scale->getDouble())
        services::KXServiceUtils::setBackingScaleFactor(*scale->getDouble());
    const foundation::Value* lookValue = entry(*job, "look");
    BatchLook look = BatchLook::fromValue(lookValue ? *lookValue : foundation::Value());
    const std::optional<BatchLook::Made> made = look.make();
    if (!made) return fail("the look is not in this program's catalogue");

    const std::string& input = options["--input"];
    if (!options["--thumbnail"].empty()) {
        // A thumbnail is a square request of side by side, saved as PNG whatever the output's name
        // says.
        const int side = std::stoi(options["--thumbnail"]);
        const graphics::ImagePtr preview = BatchImageProcessor::processRequest(
            KXBatchImageRequest{input, QSize(side, side), true, true}, made->effect, made->preset);
        if (!preview) return fail("cannot be read as an image");
        return ImageAdditional::toQImage(preview).save(QString::fromStdString(options["--output"]), "PNG")
                   ? 0
                   : fail("cannot be written");
    }
    const foundation::Value* save = entry(*job, "save");
    const std::string failure = BatchImageProcessor::writeProcessedPhoto(
        input, made->effect, made->preset, BatchSaveSettings::fromValue(save ? *save : foundation::Value()),
        options["--output"]);
    return failure.empty() ? 0 : fail(failure);
}

} // namespace BatchWorker
