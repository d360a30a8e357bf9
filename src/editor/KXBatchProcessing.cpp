/*
 * Runs a dialog that collects photos, previews each through worker processes and writes each one
 * through the same workers into an output folder. _inputs and the list rows stay index for index,
 * so every add or remove changes both. Preview and photo tasks go to BatchWorkers in separate
 * groups so that either kind can be cancelled alone. start() writes a job file and queues one task
 * per photo into a scratch folder inside the output folder. photoEnded moves each result to its
 * final name, and endRun closes a run, either once every photo has reported or on cancel.
 */
#include "editor/KXBatchProcessing.h"

#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "batch/BatchWorker.h"
#include "batch/BatchWorkers.h"
#include "editor/OpenPanelFilters.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/CompanionProgram.h"
#include "platform/foundation/PlainJson.h"
#include "platform/foundation/TemporaryFolder.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/services/KXServiceUtils.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The icon side in logical pixels. Previews are requested at this size times the list's pixel
// ratio, so a ratio of 2 asks for 128.
constexpr int kThumbnail = 64;
// Group numbers given to the workers, so that cancel() can drop previews without touching photos,
// and the reverse.
enum Group { kPreviews, kPhotos };

// A name the image layer's readable types claim, in any letter case ("DSC_0001.JPG").
bool isPictureName(const fs::path& path) {
    // extension() keeps the dot, so a size below 2 means there is no extension or only a dot. For
    // "DSC_0001.JPG", ".JPG" becomes "JPG" once the dot is dropped.
    const std::string extension = path.extension().string();
    if (extension.size() < 2) return false;
    const std::string type = imageio::typeForExtension(extension.substr(1));
    const std::vector<std::string>& readable = imageio::sourceTypeIdentifiers();
    // The name passes only if the extension maps to a type and that type is in the readable list.
    return !type.empty() && std::find(readable.begin(), readable.end(), type) != readable.end();
}

// The worker beside this program, else in the installation's libexec/opalene; when there is none,
// the name beside, so that its tasks fail saying that it cannot be started.
std::string installedWorkerProgram() {
    const std::string found = foundation::findCompanionProgram(BatchWorker::kProgramName);
    if (!found.empty()) return found;
    return (QCoreApplication::applicationDirPath() + "/" + BatchWorker::kProgramName).toStdString();
}

// Moves a finished file to "name.jpg", else "name (2).jpg", ..., never replacing a file that is
// there, even one that appeared a moment ago. The name given, or empty when it cannot be moved.
std::string placeWithoutReplacing(const std::string& from, const fs::path& folder, const std::string& stem,
                                  const std::string& extension) {
    // The names tried run from stem.ext to "stem (9999).ext". When every one of them is taken, the
    // result is empty.
    for (int n = 1; n < 10000; ++n) {
        const fs::path candidate =
            folder / (n == 1 ? stem + extension : stem + " (" + std::to_string(n) + ")" + extension);
        // RENAME_NOREPLACE checks and moves in one step, so a file that appears between tries is
        // never overwritten. EEXIST only moves on to the next number; if "IMG_1.jpg" exists, the
        // next name is "IMG_1 (2).jpg".
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate.string();
        if (errno == EEXIST) continue;
        // EINVAL or ENOSYS mean the flag is not supported there. Any other error, such as a
        // different device, gives up at once.
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system without the flag: a hard link refuses an existing name too.
        if (::link(from.c_str(), candidate.c_str()) == 0) {
            ::unlink(from.c_str());
            // The link now holds the data under the new name, and the scratch name has been
            // unlinked, so only the new name remains.
            return candidate.string();
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

} // namespace

// Until a save options view or setSaveSettings replaces it, each run uses default settings.
KXBatchProcessing::KXBatchProcessing(QWidget* parent)
    : QDialog(parent), _look(std::make_unique<BatchLook>()),
      _saveSettings([] { return BatchSaveSettings(); }) {
    _workerProgram = installedWorkerProgram();
    // The workers are parented to the dialog but are also deleted explicitly, so they end before
    // the members that follow them are destroyed.
    _workers = new BatchWorkers(QString::fromStdString(_workerProgram), BatchWorkers::defaultCount(), this);
    setWindowTitle("Batch Processing");
    resize(520, 460);
    auto* layout = new QVBoxLayout(this);
    _list = new QListWidget(this);
    _list->setIconSize(QSize(kThumbnail, kThumbnail));
    layout->addWidget(_list);
    auto* inputs = new QHBoxLayout;
    auto* add = new QPushButton("Add Photos…", this);
    auto* addFolderButton = new QPushButton("Add Folder…", this);
    auto* remove = new QPushButton("Remove", this);
    inputs->addWidget(add);
    inputs->addWidget(addFolderButton);
    inputs->addWidget(remove);
    inputs->addStretch();
    layout->addLayout(inputs);
    // The hook is used only when it returns both a view and a chooser; otherwise the defaults stay
    // and no options view is shown.
    if (makeSaveOptionsView) {
        SaveOptionsView options = makeSaveOptionsView(this);
        if (options.view && options.chosen) {
            layout->addWidget(options.view);
            _saveSettings = std::move(options.chosen);
        }
    }
    auto* output = new QHBoxLayout;
    _outputLabel = new QLabel("No output folder", this);
    auto* chooseFolder = new QPushButton("Output Folder…", this);
    output->addWidget(_outputLabel, 1);
    output->addWidget(chooseFolder);
    layout->addLayout(output);
    _progress = new QProgressBar(this);
    // A range of 0..0 would make the bar animate as busy, so the maximum is never below 1; the
    // same rule applies wherever the range is reset.
    _progress->setRange(0, 1);
    _progress->setValue(0);
    layout->addWidget(_progress);
    _status = new QLabel(this);
    layout->addWidget(_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton("Close", this);
    _processButton = new QPushButton("Process", this);
    _processButton->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(_processButton);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { chooseInputs(); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] { chooseOutput(); });
    connect(addFolderButton, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, "Add Folder");
        if (!folder.isEmpty()) addFolder(folder.toStdString());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        std::vector<int> rows;
        for (QListWidgetItem* item : _list->selectedItems())
            rows.push_back(_list->row(item));
        removeInputs(rows);
    });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // One button both starts a run and stops it, depending on whether a run is under way.
    connect(_processButton, &QPushButton::clicked, this, [this] {
        if (_running)
            cancel();
        else
            start();
    });
}

KXBatchProcessing::~KXBatchProcessing() {
    // Cancelling runs endRun, which removes the scratch folder and calls runFinished before the
    // workers go.
    if (_running) cancel();
    // The workers end before their work folder goes.
    delete _workers;
    _workers = nullptr;
}

void KXBatchProcessing::setWorkerProgram(const std::string& path) {
    _workerProgram = path;
    // The workers are rebuilt at their current count so that the new program path takes effect.
    setWorkerCount(_workers->count());
}

void KXBatchProcessing::setWorkerCount(int count) {
    // Ignored during a run, because the photos are queued on the current workers.
    if (_running) return;
    _workers->cancel(kPreviews);
    delete _workers;
    _workers = new BatchWorkers(QString::fromStdString(_workerProgram), count, this);
    // If no work folder exists yet, workDir() sets the environment when it first makes one.
    if (_workDir) setWorkersEnvironment();
    // Workers are prepared only while the dialog shows, just as showEvent does.
    if (isVisible()) _workers->prepare();
    restartPreviews(); // those asked of the old workers
}

std::vector<qint64> KXBatchProcessing::workerProcessIds() const {
    return _workers->processIds();
}

void KXBatchProcessing::setSaveSettings(const BatchSaveSettings& settings) {
    // The settings are copied into the callable, so later changes to the caller's object are not
    // seen.
    _saveSettings = [settings] { return settings; };
}

void KXBatchProcessing::setLook(BatchLook look) {
    *_look = std::move(look);
    restartPreviews();
}

void KXBatchProcessing::restartPreviews() {
    // Pending previews are dropped and one is asked for again for each input, for example after
    // the look changes.
    _workers->cancel(kPreviews);
    for (const std::string& path : _inputs)
        requestPreview(path);
}

foundation::TemporaryFolder& KXBatchProcessing::workDir() {
    if (!_workDir) {
        // The folder is made on first use. Leftovers are swept first, and the environment is set
        // afterwards so the workers' config and data folders lie inside this folder.
        const std::string temporary = fs::temp_directory_path().string();
        // Work folders of batches whose editor was killed.
        foundation::TemporaryFolder::sweepStale(temporary, foundation::kBatchTemporaryKind);
        _workDir = std::make_unique<foundation::TemporaryFolder>(temporary, foundation::kBatchTemporaryKind);
        setWorkersEnvironment();
    }
    return *_workDir;
}

void KXBatchProcessing::setWorkersEnvironment() {
    // Workers keep settings of their own: they never write the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OPALENE_CONFIG_DIR", QString::fromStdString(_workDir->file("config")));
    environment.insert("OPALENE_DATA_DIR", QString::fromStdString(_workDir->file("data")));
    _workers->setEnvironment(environment);
}

std::string KXBatchProcessing::writeJob(const char* name, const BatchSaveSettings& save) {
    // An invalid work folder, or a failed JSON conversion or write below, gives an empty path.
    if (!workDir().valid()) return {};
    const std::string path = workDir().file(name);
    const std::optional<nlohmann::json> json = foundation::toPlainJson(
        BatchWorker::job(_look->value(), save.value(), services::KXServiceUtils::backingScaleFactor()));
    const std::optional<std::string> text = json ? foundation::dumpJson(*json) : std::nullopt;
    return text && foundation::writeScratchFile(path, *text) ? path : std::string();
}

void KXBatchProcessing::requestPreview(const std::string& path) {
    if (!isVisible()) return; // made when the list shows
    const std::string job = writeJob("preview.json", BatchSaveSettings());
    // The serial makes every preview file name unique, such as preview-1.png then preview-2.png,
    // so two requests for one photo never share a file.
    const QString output =
        QString::fromStdString(workDir().file("preview-" + std::to_string(++_previewSerial) + ".png"));
    BatchWorkers::Task task;
    task.group = kPreviews;
    // Made at the list's density, or a sharp screen shows a small picture enlarged.
    const double density = _list->devicePixelRatioF();
    task.request = {job, path, output.toStdString(), int(std::lround(kThumbnail * density))};
    task.done = [this, path, output, density](bool ok, const QString&) {
        // The photo is looked up again by path because rows may have moved or been removed since
        // the request; a removed photo is ignored.
        const auto found = std::find(_inputs.begin(), _inputs.end(), path);
        if (found == _inputs.end()) return;
        QListWidgetItem* item = _list->item(int(found - _inputs.begin()));
        QImage preview(output);
        // The file is deleted once loaded, whether or not it decoded.
        QFile::remove(output);
        preview.setDevicePixelRatio(density);
        // The "(cannot be read)" mark is added only once, however many previews fail.
        if (ok && !preview.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(preview)));
        else if (!item->text().endsWith("(cannot be read)"))
            item->setText(item->text() + "  (cannot be read)");
    };
    _workers->push(std::move(task), true);
}

void KXBatchProcessing::showBatchProcessingIfNeededWithCompletionHandler(std::function<void()> completion) {
    // The completion is kept until finish() runs it when the dialog closes.
    _completion = std::move(completion);
    show();
    raise();
}

void KXBatchProcessing::addInputs(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Duplicates are recognised only by an identical path string.
        if (std::find(_inputs.begin(), _inputs.end(), path) != _inputs.end()) continue;
        _inputs.push_back(path);
        // The row is appended to the list, at the same index as the path just added to _inputs.
        new QListWidgetItem(QString::fromStdString(fs::path(path).filename().string()), _list);
        // The list previews the selection on each photo.
        requestPreview(path);
    }
    _progress->setRange(0, std::max<int>(1, int(_inputs.size())));
}

void KXBatchProcessing::addFolder(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // The listing is not recursive. Errors are reported into error rather than thrown, which ends
    // the listing early.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && isPictureName(entry.path()))
            paths.push_back(entry.path().string());
    // Sorting the full paths gives a fixed order whatever order the directory lists them in.
    std::sort(paths.begin(), paths.end());
    addInputs(paths);
}

void KXBatchProcessing::removeInputs(std::vector<int> rows) {
    if (_running) return;
    // Rows are removed from the highest down, so earlier erasures do not shift later ones; rows
    // {1, 3} erase 3 and then 1.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        if (row < 0 || size_t(row) >= _inputs.size()) continue;
        _inputs.erase(_inputs.begin() + row);
        delete _list->takeItem(row);
    }
    _progress->setRange(0, std::max<int>(1, int(_inputs.size())));
}

void KXBatchProcessing::setOutputFolder(const std::string& folder) {
    _outputFolder = folder;
    _outputLabel->setText(QString::fromStdString(folder));
}

void KXBatchProcessing::chooseInputs() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, "Add Photos", QString(), inputNameFilters().join(";;"));
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    addInputs(paths);
}

QStringList KXBatchProcessing::inputNameFilters() {
    return OpenPanelFilters::nameFilters();
}

void KXBatchProcessing::chooseOutput() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Output Folder");
    if (!folder.isEmpty()) setOutputFolder(folder.toStdString());
}

bool KXBatchProcessing::start() {
    if (_running) return false;
    std::error_code error;
    if (_outputFolder.empty() || !fs::is_directory(_outputFolder, error)) {
        _status->setText("Choose a folder to write the processed photos to.");
        return false;
    }
    // The settings are read once here, so changes made during a run do not apply to it.
    const BatchSaveSettings save = _saveSettings();
    const std::string job = writeJob("run.json", save);
    // Scratch folders of batches into this folder whose editor was killed.
    foundation::TemporaryFolder::sweepStale(_outputFolder, foundation::kBatchTemporaryKind);
    auto scratch =
        std::make_unique<foundation::TemporaryFolder>(_outputFolder, foundation::kBatchTemporaryKind);
    if (job.empty() || !scratch->valid()) {
        _status->setText("The photos cannot be written to this folder.");
        return false;
    }
    _running = true;
    _scratch = std::move(scratch);
    _extension = save.extension();
    // Tasks refer to photos by their index in this copy, which stays fixed for the run even if
    // _inputs changes.
    _runInputs = _inputs;
    _results.clear();
    _written = 0;
    _writing.clear();
    _processButton->setText("Stop");
    _progress->setRange(0, std::max<int>(1, int(_runInputs.size())));
    _progress->setValue(0);
    // Several workers share the program's threads: each runs its passes on its share of them.
    const int threads = std::max(1, int(graphics::parallelThreads()) / _workers->count());
    for (size_t i = 0; i < _runInputs.size(); ++i) {
        BatchWorkers::Task task;
        task.group = kPhotos;
        // Scratch names come from the index, such as "0.jpg", so inputs with the same stem never
        // collide here; final names are chosen in photoEnded.
        const QString output = QString::fromStdString(_scratch->file(std::to_string(i) + _extension));
        task.request = {job, _runInputs[i], output.toStdString(), 0, threads};
        task.started = [this, i] {
            _writing = fs::path(_runInputs[i]).filename().string();
            showProgress();
        };
        task.done = [this, i](bool ok, const QString& reason) { photoEnded(i, ok, reason); };
        _workers->push(std::move(task));
    }
    showProgress();
    // With no photos there are no tasks to report back, so the run ends at once with "0 of 0
    // photos written".
    if (_runInputs.empty()) endRun();
    return true;
}

void KXBatchProcessing::photoEnded(size_t index, bool ok, const QString& reason) {
    Result result{_runInputs[index], {}, {}};
    if (ok) {
        const std::string from = _scratch->file(std::to_string(index) + _extension);
        // The final name is the input's stem with the run's extension: "/a/DSC_1.NEF" with ".jpg"
        // becomes "DSC_1.jpg" in the output folder.
        result.output =
            placeWithoutReplacing(from, _outputFolder, fs::path(result.input).stem().string(), _extension);
        if (result.output.empty()) {
            result.failure = "cannot be written";
            std::error_code error;
            // A finished file that cannot be moved is deleted from the scratch folder.
            fs::remove(from, error);
        }
    } else {
        result.failure = reason.toStdString();
    }
    if (result.output.empty()) {
        // Listed with its reason; the batch goes on.
        const auto found = std::find(_inputs.begin(), _inputs.end(), result.input);
        if (found != _inputs.end())
            _list->item(int(found - _inputs.begin()))
                ->setText(QString::fromStdString(fs::path(result.input).filename().string() + " — " +
                                                 result.failure));
    } else {
        ++_written;
    }
    _results.push_back(result);
    showProgress();
    if (photoFinished) photoFinished(_results.size());
    // Checking _running means a result that arrives after endRun does not end the run a second
    // time.
    if (_running && _results.size() == _runInputs.size()) endRun();
}

void KXBatchProcessing::showProgress() {
    _progress->setValue(int(_results.size()));
    _status->setText(QString("%1 of %2 photos done, writing %3")
                         .arg(_results.size())
                         .arg(_runInputs.size())
                         .arg(QString::fromStdString(_writing)));
}

void KXBatchProcessing::cancel() {
    if (!_running) return;
    _workers->cancel(kPhotos);
    endRun();
}

void KXBatchProcessing::endRun() {
    // A run stopped early has fewer results than inputs; cancelling after 3 of 10 reports
    // "Stopped: n of 10".
    const bool stopped = _results.size() < _runInputs.size();
    _scratch.reset(); // with what stopped workers had begun
    _running = false;
    _processButton->setText("Process");
    // Every result without an output counts as failed: 10 results with 7 written gives 3.
    const size_t failed = _results.size() - _written;
    if (stopped)
        _status->setText(QString("Stopped: %1 of %2 photos written").arg(_written).arg(_runInputs.size()));
    else if (failed > 0)
        _status->setText(QString("%1 written, %2 could not be processed").arg(_written).arg(failed));
    else
        _status->setText(QString("%1 of %2 photos written").arg(_written).arg(_runInputs.size()));
    if (runFinished) runFinished();
}

std::vector<KXBatchProcessing::Result> KXBatchProcessing::runBatch() {
    if (!start()) return {};
    QEventLoop loop;
    const auto previous = runFinished;
    // The previous handler is wrapped so that it still runs, then restored once the loop returns.
    runFinished = [&] {
        if (previous) previous();
        loop.quit();
    };
    // A run that ended inside start(), as an empty one does, never enters the loop.
    if (_running) loop.exec();
    runFinished = previous;
    return _results;
}

void KXBatchProcessing::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring a minimised window, are skipped; only
    // the dialog's own show does the setup.
    if (event->spontaneous()) return;
    // The workers' libraries load while the user chooses the photos, and the workers that preview
    // them stay, ready for the batch.
    workDir();
    _workers->prepare();
    restartPreviews();
}

void KXBatchProcessing::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) _workers->release(); // each holds the memory of a photo
}

void KXBatchProcessing::finish() {
    // exchange clears the completion, so it runs at most once for each call that stored it.
    if (auto completion = std::exchange(_completion, nullptr)) completion();
}

void KXBatchProcessing::closeEvent(QCloseEvent* event) {
    if (_running) {
        event->ignore(); // a photo is being written
        return;
    }
    // finish() runs only when the close is accepted, never while photos are still being written.
    QDialog::closeEvent(event);
    finish();
}
