/*
 * Checks the line protocol between the editor and its batch worker process, then runs the real
 * worker binary against it. Requests are encoded one per line by requestLine and parsed back by
 * requestOfLine. Each answer is a reply line whose decoded failure is empty on success. The
 * process test writes eight requests to the worker's input, closes it, waits for a clean exit and
 * reads exactly one reply per request, in order. The preset job rendered before and after the
 * moved-slider job must give identical bytes, so a look applied for one request must not carry
 * into the next.
 */
#include "editor/BatchWorker.h"

#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include "editor/BatchLook.h"
#include "editor/BatchSaveSettings.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlainJson.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>

// Every field must survive the round trip, including a path with quotes and a tab. The encoded
// line must hold no newline, because the pipe separates requests by line.
TEST(BatchWorker, RequestsAndRepliesCrossThePipeWhole) {
    // The fields are, in order: job file, input photo, output path, thumbnail size (0 here) and
    // thread count (3).
    const BatchRequest photo{"/tmp/job.json", "/photos/a \"quoted\"\tname.jpg", "/out/0.jpg", 0, 3};
    const std::optional<BatchRequest> back = BatchWorker::requestOfLine(BatchWorker::requestLine(photo));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->job, photo.job);
    EXPECT_EQ(back->input, photo.input);
    EXPECT_EQ(back->output, photo.output);
    EXPECT_EQ(back->thumbnail, 0);
    EXPECT_EQ(back->threads, 3);
    EXPECT_EQ(BatchWorker::requestLine(photo).find('\n'), std::string::npos);
    // A thumbnail of 64 with 0 threads must come back exactly as given.
    const std::optional<BatchRequest> preview =
        BatchWorker::requestOfLine(BatchWorker::requestLine({"j", "i", "o", 64, 0}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->thumbnail, 64);
    EXPECT_EQ(preview->threads, 0);
    // Each of these is rejected: empty text, text that is not JSON, a JSON array, a missing
    // output, an empty input and a job that is not a string.
    for (const char* broken :
         {"", "not json", "[1]", R"({"job":"j","input":"i"})", R"({"job":"j","input":"","output":"o"})",
          R"({"job":1,"input":"i","output":"o"})"})
        EXPECT_FALSE(BatchWorker::requestOfLine(broken)) << broken;

    // An empty failure stands for success. A failure holding a newline must still encode to one
    // line and decode to the same text.
    for (const std::string failure : {"", "cannot be read as an image", "line\nbreak"}) {
        const std::string line = BatchWorker::replyLine(failure);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(BatchWorker::failureOfReply(line), failure);
    }
    // Text that replyLine did not produce decodes to no reply at all, so stray output can be told
    // apart from a reply.
    EXPECT_FALSE(BatchWorker::failureOfReply("Preset \"Batch\": no effect named"));
}

namespace {

// Writes a job for the given look with PNG saving at backing scale 1.0. An ASSERT failure here
// only returns from this helper.
void writeJob(const std::string& path, const BatchLook& look) {
    const auto json = foundation::toPlainJson(
        BatchWorker::job(look.value(), BatchSaveSettings::fromExportOptions("public.png", {}).value(), 1.0));
    ASSERT_TRUE(json);
    ASSERT_TRUE(foundation::writeFileAtomically(path, json->dump()));
}

} // namespace

// One process answers request after request in order, a bad one included, each as if it came
// alone, and ends with its input.
TEST(BatchWorker, OneProcessAnswersEachRequestInTurnAsIfAlone) {
    uiApplication();
    TemporaryDirectory dir;
    // A 30x20 gradient whose largest channel values are 29*8=232 and 19*12=228, so every value
    // fits in a byte.
    const std::string photo = writePhoto(dir.file("a.tif"), 30, 20, [](int x, int y) {
        return std::array<unsigned char, 3>{uint8_t(x * 8), uint8_t(y * 12), 128};
    });
    // A null look makes this job a plain conversion to PNG.
    ASSERT_TRUE(foundation::writeFileAtomically(
        dir.file("job.json"), R"({"look": null, "save": {"type": "public.png"}, "backingScale": 1.0})"));
    // A look with a slider, at another value than its own, and a preset that names it without one.
    PostProcess* look = nullptr;
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        if (!look && effect->param_1()) look = effect.get();
    ASSERT_TRUE(look);
    PostProcessParameter* slider = look->param_1();
    const double was = slider->value();
    // Moves the slider to 90% of its range (for a 0..100 slider, 90) before the look is saved,
    // then restores it. The preset names the same effect without a value.
    slider->setValue(slider->min_value() + (slider->max_value() - slider->min_value()) * 0.9);
    writeJob(dir.file("moved.json"), BatchLook::of(look, nullptr));
    slider->setValue(was);
    writeJob(
        dir.file("preset.json"),
        BatchLook::of(nullptr, std::make_shared<CustomPreset>(
                                   std::vector<EffectRecord>{{{CustomPresetEffectNameKey, look->get_name()}}},
                                   "named")));
    QProcess worker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the worker's config and data folders into the temporary directory.
    environment.insert("OPALENE_CONFIG_DIR", QString::fromStdString(dir.file("config")));
    environment.insert("OPALENE_DATA_DIR", QString::fromStdString(dir.file("data")));
    worker.setProcessEnvironment(environment);
    worker.start(OPALENE_BATCH_WORKER, {});
    const auto request = [&](const BatchRequest& r) {
        worker.write(QByteArray::fromStdString(BatchWorker::requestLine(r) + "\n"));
    };
    request({dir.file("job.json"), photo, dir.file("one.png")});
    // Not a request: it must still get a reply, "the request cannot be read", and processing must
    // go on.
    worker.write("not a request\n");
    request({dir.file("job.json"), dir.file("missing.tif"), dir.file("two.png")});
    // Thumbnail 8 makes the output 8x8.
    request({dir.file("job.json"), photo, dir.file("three.png"), 8});
    // A job file that does not exist must give a non-empty failure and no output.
    request({dir.file("missing.json"), photo, dir.file("four.png")});
    request({dir.file("preset.json"), photo, dir.file("preset first.png")});
    request({dir.file("moved.json"), photo, dir.file("moved.png")});
    request({dir.file("preset.json"), photo, dir.file("preset after.png")});
    // Closing the input ends the worker, which must then exit normally with code 0.
    worker.closeWriteChannel();
    ASSERT_TRUE(runEventLoopUntil([&] { return worker.state() == QProcess::NotRunning; }, 60.0));
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);
    std::vector<std::string> failures;
    // The replies are read after exit from the buffered output. trimmed drops the line end before
    // decoding.
    while (worker.canReadLine())
        failures.push_back(
            BatchWorker::failureOfReply(worker.readLine().trimmed().toStdString()).value_or("no reply"));
    ASSERT_EQ(failures.size(), 8u);
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "the request cannot be read");
    EXPECT_EQ(failures[2], "cannot be read as an image");
    EXPECT_EQ(failures[3], "");
    EXPECT_NE(failures[4], "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("one.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("two.png")));
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("three.png"))).size(), QSize(8, 8));
    EXPECT_FALSE(std::filesystem::exists(dir.file("four.png")));
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(failures[i], "") << i;
    const auto bytes = [&](const char* name) {
        return foundation::readWholeFile(dir.file(name)).value_or("");
    };
    ASSERT_NE(bytes("preset first.png"), "");
    // The moved slider must change the result, while the preset must render the same before and
    // after it.
    EXPECT_NE(bytes("moved.png"), bytes("preset first.png"));
    EXPECT_EQ(bytes("preset after.png"), bytes("preset first.png"));
}
