#pragma once
// The batch window: the photos to process, the folder to write to, the save options, and a run
// that processes the photos in worker processes (BatchWorker.h), several at once, while the
// editor stays free. The editor hands it the look to apply; while the window shows, the list
// previews that look on each photo, also in workers.
#include "platform/graphics/Image.h"

#include <QDialog>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BatchLook;
class BatchWorkers;
struct BatchSaveSettings;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace foundation {
class TemporaryFolder;
}

class KXBatchProcessing : public QDialog {
    Q_OBJECT
  public:
    // The export options in the window (set by the application, which holds them): a view for
    // the window's options row and what reads its choice when a run starts.
    struct SaveOptionsView {
        QWidget* view = nullptr;
        std::function<BatchSaveSettings()> chosen;
    };
    static inline std::function<SaveOptionsView(QWidget* parent)> makeSaveOptionsView;

    explicit KXBatchProcessing(QWidget* parent = nullptr);
    ~KXBatchProcessing() override;

    // The look every photo gets; previews already in the list are made again.
    void setLook(BatchLook look);
    // Shows the window (once); `completion` runs when it closes.
    void showBatchProcessingIfNeededWithCompletionHandler(std::function<void()> completion);
    // The worker program; by default "opalene-batch-worker" beside the running program.
    void setWorkerProgram(const std::string& path);
    // Worker processes at once; by default one per core, memory permitting.
    void setWorkerCount(int count);
    // Fixed save settings instead of the export options' choice.
    void setSaveSettings(const BatchSaveSettings& settings);

    void addInputs(const std::vector<std::string>& paths);
    const std::vector<std::string>& inputs() const { return _inputs; }
    // Every picture file directly in the folder, by name: the extensions of the image layer's
    // readable types, in any letter case.
    void addFolder(const std::string& folder);
    // The Add Photos panel's filters: the open panels' own (OpenPanelFilters.h).
    static QStringList inputNameFilters();
    // Drops the inputs at these rows of the list.
    void removeInputs(std::vector<int> rows);
    void setOutputFolder(const std::string& folder);
    const std::string& outputFolder() const { return _outputFolder; }

    struct Result {
        std::string input, output; // output empty when it failed
        std::string failure;
    };
    // Starts processing every input at its own size into the output folder, never over an
    // existing file, with the input's metadata; false when it cannot start (no output folder,
    // already running). Returns at once.
    bool start();
    // Stop: ends the running photos at once and removes what they had written; finished photos stay.
    void cancel();
    bool isRunning() const { return _running; }
    // start(), then Qt's event loop until the run ends; the results in the order photos ended.
    std::vector<Result> runBatch();
    const std::vector<Result>& results() const { return _results; }
    // Called after each photo of a run with the count of photos ended.
    std::function<void(size_t done)> photoFinished;
    // Called when a run ends, stopped or not.
    std::function<void()> runFinished;

    // The worker processes' ids, those in a photo first.
    std::vector<qint64> workerProcessIds() const;

    QListWidget* list() const { return _list; }
    QLabel* status() const { return _status; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void chooseInputs();
    void chooseOutput();
    void finish();
    foundation::TemporaryFolder& workDir();
    void setWorkersEnvironment();
    std::string writeJob(const char* name, const BatchSaveSettings& save);
    void requestPreview(const std::string& path);
    void restartPreviews();
    void photoEnded(size_t index, bool ok, const QString& reason);
    void endRun();
    void showProgress();

    std::unique_ptr<BatchLook> _look;
    std::function<BatchSaveSettings()> _saveSettings;
    std::string _workerProgram;
    std::unique_ptr<foundation::TemporaryFolder> _workDir; // jobs, previews, the workers' settings
    BatchWorkers* _workers = nullptr;
    int _previewSerial = 0;

    std::function<void()> _completion;
    std::vector<std::string> _inputs;
    std::string _outputFolder;
    QListWidget* _list = nullptr;
    QLabel* _outputLabel = nullptr;
    QLabel* _status = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _processButton = nullptr;

    // The run in hand.
    bool _running = false;
    std::vector<std::string> _runInputs;
    std::unique_ptr<foundation::TemporaryFolder> _scratch; // in the output folder, where workers write
    std::string _extension;
    std::vector<Result> _results;
    size_t _written = 0;
    std::string _writing; // the photo started last
};
