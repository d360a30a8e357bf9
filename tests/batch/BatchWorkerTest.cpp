#include "batch/BatchWorker.h"

#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "batch/BatchWorkers.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/CompanionProgram.h"
#include "platform/foundation/HappensBefore.h"
#include "platform/foundation/PlainJson.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sched.h>
#include <sstream>

TEST(BatchWorker, RequestsAndRepliesCrossThePipeWhole) {
    const BatchRequest photo{"/tmp/job.json", "/photos/a \"quoted\"\tname.jpg", "/out/0.jpg", 0, 3};
    const std::optional<BatchRequest> back = BatchWorker::requestOfLine(BatchWorker::requestLine(photo));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->job, photo.job);
    EXPECT_EQ(back->input, photo.input);
    EXPECT_EQ(back->output, photo.output);
    EXPECT_EQ(back->thumbnail, 0);
    EXPECT_EQ(back->threads, 3);
    EXPECT_EQ(BatchWorker::requestLine(photo).find('\n'), std::string::npos);
    const std::optional<BatchRequest> preview =
        BatchWorker::requestOfLine(BatchWorker::requestLine({"j", "i", "o", 64, 0}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->thumbnail, 64);
    EXPECT_EQ(preview->threads, 0);
    for (const char* broken :
         {"", "not json", "[1]", R"({"job":"j","input":"i"})", R"({"job":"j","input":"","output":"o"})",
          R"({"job":1,"input":"i","output":"o"})"})
        EXPECT_FALSE(BatchWorker::requestOfLine(broken)) << broken;

    for (const std::string failure : {"", "cannot be read as an image", "line\nbreak"}) {
        const std::string line = BatchWorker::replyLine(failure);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(BatchWorker::failureOfReply(line), failure);
    }
    EXPECT_FALSE(BatchWorker::failureOfReply("Preset \"Batch\": no effect named"));
}

// The programs look for the worker beside themselves first: in the build tree it is there, as the
// test programs are. (An installation's layout is checked on an installed copy by the
// installation test.)
TEST(BatchWorker, TheProgramsLookupFindsThisBuildsWorker) {
    const std::string found = foundation::findCompanionProgram(BatchWorker::kProgramName);
    ASSERT_FALSE(found.empty()) << BatchWorker::kProgramName << " is not beside "
                                << foundation::runningProgramPath();
    EXPECT_TRUE(std::filesystem::equivalent(found, OPALENE_BATCH_WORKER)) << found;
}

namespace {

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
    const std::string photo = writePhoto(dir.file("a.tif"), 30, 20, [](int x, int y) {
        return std::array<unsigned char, 3>{uint8_t(x * 8), uint8_t(y * 12), 128};
    });
    ASSERT_TRUE(foundation::writeFileAtomically(
        dir.file("job.json"), R"({"look": null, "save": {"type": "public.png"}, "backingScale": 1.0})"));
    // A look with a slider, at another value than its own, and a preset that names it without one.
    PostProcess* look = nullptr;
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        if (!look && effect->param_1()) look = effect.get();
    ASSERT_TRUE(look);
    PostProcessParameter* slider = look->param_1();
    const double was = slider->value();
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
    environment.insert("OPALENE_CONFIG_DIR", QString::fromStdString(dir.file("config")));
    environment.insert("OPALENE_DATA_DIR", QString::fromStdString(dir.file("data")));
    worker.setProcessEnvironment(environment);
    worker.start(OPALENE_BATCH_WORKER, {});
    const auto request = [&](const BatchRequest& r) {
        worker.write(QByteArray::fromStdString(BatchWorker::requestLine(r) + "\n"));
    };
    request({dir.file("job.json"), photo, dir.file("one.png")});
    worker.write("not a request\n");
    request({dir.file("job.json"), dir.file("missing.tif"), dir.file("two.png")});
    request({dir.file("job.json"), photo, dir.file("three.png"), 8});
    request({dir.file("missing.json"), photo, dir.file("four.png")});
    request({dir.file("preset.json"), photo, dir.file("preset first.png")});
    request({dir.file("moved.json"), photo, dir.file("moved.png")});
    request({dir.file("preset.json"), photo, dir.file("preset after.png")});
    worker.closeWriteChannel();
    ASSERT_TRUE(runEventLoopUntil([&] { return worker.state() == QProcess::NotRunning; }, 60.0));
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);
    std::vector<std::string> failures;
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
    EXPECT_NE(bytes("moved.png"), bytes("preset first.png"));
    EXPECT_EQ(bytes("preset after.png"), bytes("preset first.png"));
}

namespace {

struct Outcome {
    bool ended = false, ok = false;
    QString reason;
};

// A preview of `photo` into `output`, its end kept in `outcome`.
BatchWorkers::Task previewTask(const std::string& job, const std::string& photo, const std::string& output,
                               Outcome& outcome) {
    BatchWorkers::Task task;
    task.request = {job, photo, output, 8};
    task.done = [&outcome](bool ok, const QString& reason) { outcome = {true, ok, reason}; };
    return task;
}

QProcessEnvironment workerEnvironment(const TemporaryDirectory& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OPALENE_CONFIG_DIR", QString::fromStdString(dir.file("config")));
    environment.insert("OPALENE_DATA_DIR", QString::fromStdString(dir.file("data")));
    return environment;
}

std::string photoFor(const TemporaryDirectory& dir) {
    return writePhoto(dir.file("a.tif"), 30, 20, [](int x, int y) {
        return std::array<unsigned char, 3>{uint8_t(x * 8), uint8_t(y * 12), 128};
    });
}

// Waits for the tasks, each a preview written as <index>.png in `dir`, and checks each was.
void expectEveryPreviewWritten(const TemporaryDirectory& dir, const std::vector<Outcome>& outcomes) {
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.ended; }); },
        60.0));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_TRUE(outcomes[i].ok) << i << " " << outcomes[i].reason.toStdString();
        EXPECT_EQ(QImage(QString::fromStdString(dir.file(std::to_string(i) + ".png"))).size(), QSize(8, 8));
    }
}

// The parent's process id as /proc tells it; 0 when the process is gone.
qint64 parentOf(qint64 pid) {
    const std::string stat = foundation::readWholeFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name + 1));
    std::string state;
    qint64 parent = 0;
    fields >> state >> parent;
    return parent;
}

// The process's resident memory; 0 when it is gone.
long long residentBytes(qint64 pid) {
    const std::string status =
        foundation::readWholeFile("/proc/" + std::to_string(pid) + "/status").value_or("");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::stoll(status.substr(at + 6)) * 1024;
}

} // namespace

// Every worker is forked by one spawner, which has loaded the libraries and made the catalogue
// once; each writes its photo.
TEST(BatchWorkers, OneSpawnerForksEveryWorker) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string photo = photoFor(dir);
    writeJob(dir.file("job.json"), BatchLook());
    BatchWorkers workers(OPALENE_BATCH_WORKER, 3);
    workers.setEnvironment(workerEnvironment(dir));
    std::vector<Outcome> outcomes(6);
    std::vector<qint64> parents;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        BatchWorkers::Task task =
            previewTask(dir.file("job.json"), photo, dir.file(std::to_string(i) + ".png"), outcomes[i]);
        task.started = [&] {
            for (qint64 pid : workers.processIds())
                parents.push_back(parentOf(pid));
        };
        workers.push(std::move(task));
    }
    ASSERT_NO_FATAL_FAILURE(expectEveryPreviewWritten(dir, outcomes));
    const qint64 spawner = workers.spawnerProcessId();
    ASSERT_GT(spawner, 0);
    ASSERT_FALSE(parents.empty());
    for (qint64 parent : parents)
        EXPECT_EQ(parent, spawner);
}

// Confined to one processor, the image library's pool shrinks as the spawner starts: its threads
// ending meanwhile are not threads started, and the workers are still forked.
TEST(BatchWorkers, ASpawnerOnOneProcessorForksItsWorkers) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string photo = photoFor(dir);
    writeJob(dir.file("job.json"), BatchLook());
    cpu_set_t allowed, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The spawner takes this thread's processors as it starts.
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    BatchWorkers workers(OPALENE_BATCH_WORKER, 2);
    workers.setEnvironment(workerEnvironment(dir));
    std::vector<Outcome> outcomes(2);
    for (size_t i = 0; i < outcomes.size(); ++i)
        workers.push(
            previewTask(dir.file("job.json"), photo, dir.file(std::to_string(i) + ".png"), outcomes[i]));
    ASSERT_EQ(::sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    ASSERT_NO_FATAL_FAILURE(expectEveryPreviewWritten(dir, outcomes));
}

// A worker program that is missing, or that ends without forking, fails every waiting task with
// the reason, and nothing waits for it.
TEST(BatchWorkers, AProgramThatCannotServeFailsEveryTaskWithTheReason) {
    uiApplication();
    TemporaryDirectory dir;
    for (const char* program : {"/nonexistent/opalene-batch-worker", "/bin/true"}) {
        BatchWorkers workers(program, 2);
        std::vector<Outcome> outcomes(3);
        for (size_t i = 0; i < outcomes.size(); ++i)
            workers.push(
                previewTask(dir.file("job.json"), dir.file("a.tif"), dir.file("out.png"), outcomes[i]));
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.ended; }); },
            60.0))
            << program;
        for (const Outcome& outcome : outcomes) {
            EXPECT_FALSE(outcome.ok) << program;
            EXPECT_EQ(outcome.reason, "the batch worker cannot be started") << program;
        }
        EXPECT_FALSE(workers.busy(0)) << program;
    }
}

// A spawner killed with its worker (as the system kills processes out of memory) fails the photo
// in hand alone; the next worker comes from a spawner started anew.
TEST(BatchWorkers, AKilledSpawnerIsStartedAgainForTheNextWorker) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string photo = photoFor(dir);
    writeJob(dir.file("job.json"), BatchLook());
    BatchWorkers workers(OPALENE_BATCH_WORKER, 1);
    workers.setEnvironment(workerEnvironment(dir));
    Outcome first, second;
    qint64 killed = 0;
    BatchWorkers::Task task = previewTask(dir.file("job.json"), photo, dir.file("first.png"), first);
    task.started = [&] {
        killed = workers.spawnerProcessId();
        ::kill(pid_t(killed), SIGKILL);
        ::kill(pid_t(workers.processIds().front()), SIGKILL);
    };
    workers.push(std::move(task));
    workers.push(previewTask(dir.file("job.json"), photo, dir.file("second.png"), second));
    ASSERT_TRUE(runEventLoopUntil([&] { return first.ended && second.ended; }, 60.0));
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.reason, "stopped unexpectedly");
    EXPECT_TRUE(second.ok) << second.reason.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.file("second.png")));
    EXPECT_GT(killed, 0);
    EXPECT_NE(workers.spawnerProcessId(), killed);
}

// With the workers prepared (the batch window open), a worker with nothing left to do waits for
// the next task; otherwise it ends and the next task gets a new one. Released, the kept one ends.
TEST(BatchWorkers, PreparedWorkersWaitForTheNextTaskUntilReleased) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string photo = photoFor(dir);
    writeJob(dir.file("job.json"), BatchLook());
    for (bool prepared : {false, true}) {
        BatchWorkers workers(OPALENE_BATCH_WORKER, 1);
        workers.setEnvironment(workerEnvironment(dir));
        if (prepared) workers.prepare();
        std::vector<qint64> served;
        for (int i = 0; i < 2; ++i) {
            Outcome outcome;
            BatchWorkers::Task task = previewTask(dir.file("job.json"), photo, dir.file("p.png"), outcome);
            task.started = [&] { served.push_back(workers.processIds().front()); };
            workers.push(std::move(task));
            ASSERT_TRUE(runEventLoopUntil([&] { return outcome.ended; }, 60.0)) << prepared;
            EXPECT_TRUE(outcome.ok) << prepared << " " << outcome.reason.toStdString();
        }
        ASSERT_EQ(served.size(), 2u) << prepared;
        EXPECT_EQ(served[0] == served[1], prepared);
        workers.release();
        EXPECT_TRUE(runEventLoopUntil([&] { return ::kill(pid_t(served[1]), 0) != 0; }, 60.0)) << prepared;
    }
}

// A kept worker that previewed a photo holds, before any photo at full size, the memory to
// process it: the decoded photo and the look's working image, four bytes a pixel each.
TEST(BatchWorkers, AKeptWorkerMakesReadyTheMemoryOfThePhotosItPreviewed) {
#ifdef OPALENE_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer's allocator gives a freed block back to the system at once";
#endif
    uiApplication();
    TemporaryDirectory dir;
    const std::string small = photoFor(dir);
    const std::string large = writePhoto(dir.file("large.jpg"), 2400, 1600, 90);
    writeJob(dir.file("job.json"), BatchLook());
    BatchWorkers workers(OPALENE_BATCH_WORKER, 1);
    workers.setEnvironment(workerEnvironment(dir));
    workers.prepare();
    // Each photo is previewed twice: a worker answers in order, so the second reply comes after
    // the memory made ready for the first.
    const auto residentAfterPreviews = [&](const std::string& photo) -> long long {
        for (int i = 0; i < 2; ++i) {
            Outcome outcome;
            workers.push(previewTask(dir.file("job.json"), photo, dir.file("p.png"), outcome));
            EXPECT_TRUE(runEventLoopUntil([&] { return outcome.ended; }, 60.0));
            EXPECT_TRUE(outcome.ok) << outcome.reason.toStdString();
        }
        const std::vector<qint64> pids = workers.processIds();
        return pids.size() == 1 ? residentBytes(pids.front()) : 0;
    };
    const long long before = residentAfterPreviews(small);
    const long long after = residentAfterPreviews(large);
    ASSERT_GT(before, 0);
    EXPECT_GE(after - before, 2400LL * 1600 * 8 * 9 / 10) << before << " " << after;
}
