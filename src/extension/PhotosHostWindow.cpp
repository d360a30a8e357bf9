/*
 * Stands in for the photo library around one PhotoEditingViewController, shown above a bar with
 * Cancel and Done. start builds the input from the command-line paths, and done runs the
 * extension's finish on a worker thread. finished checks the returned output and writes its
 * adjustment data beside the edited photo, while Cancel and closing the window go through
 * cancelConfirmed. The extension's terminate is routed through this window, so the program exits
 * once, with the status recorded here.
 */
#include "extension/PhotosHostWindow.h"

#include "controls/KXButton.h"
#include "extension/PhotoEditingViewController.h"
#include "platform/appkit/Alert.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <iostream>

namespace {
constexpr int kBarHeight = 44;
}

PhotosHostWindow::PhotosHostWindow(std::string photo, std::string outputDirectory,
                                   std::optional<std::string> adjustmentDataPath)
    : terminate([](int status) { QCoreApplication::exit(status); }), _photo(std::move(photo)),
      _outputDirectory(std::move(outputDirectory)), _adjustmentDataPath(std::move(adjustmentDataPath)) {
    setObjectName("PhotosHostWindow");
    setWindowTitle(QFileInfo(QString::fromStdString(_photo)).fileName() + " - Photos");
    resize(1280, 860);
    setMinimumSize(900, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _extension = new PhotoEditingViewController(this);
    layout->addWidget(_extension, 1);
    _extension->terminate = [this](int status) {
        // Only the first call gets through. A nonzero status, such as 1 for a refused type,
        // overrides the recorded one, while 0 keeps it. For example, after a cancel the extension
        // calls terminate(0) and the program exits with kCancelled.
        if (_ended) return;
        _ended = true;
        if (status != 0) _exitStatus = status;
        if (terminate) terminate(_exitStatus);
    };

    _bar = new QWidget(this);
    _bar->setObjectName("hostBar");
    _bar->setFixedHeight(kBarHeight);
    _bar->setAutoFillBackground(true);
    QPalette palette = _bar->palette();
    palette.setColor(QPalette::Window, QColor(28, 31, 36));
    _bar->setPalette(palette);
    layout->addWidget(_bar);
    auto button = [this](const char* name, const char* title) {
        auto* b = new KXButton(_bar);
        b->setObjectName(name);
        b->setTitle(title);
        b->resize(84, 26);
        b->initialize();
        return b;
    };
    _cancelButton = button("cancelButton", "Cancel");
    _doneButton = button("doneButton", "Done");
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
    connect(_doneButton, &QAbstractButton::clicked, this, [this] { done(); });
    layoutBar();
}

PhotosHostWindow::~PhotosHostWindow() {
    // The finisher is joined here because destroying a joinable std::thread ends the program.
    if (_finisher.joinable()) _finisher.join();
}

void PhotosHostWindow::warn(std::string message) {
    std::cerr << "opalene-photos-host: " << message << "\n";
    // Each warning is both printed and kept.
    _warnings.push_back(std::move(message));
}

void PhotosHostWindow::start() {
    auto input = std::make_shared<photos::ContentEditingInput>();
    input->fullSizeImageURL = _photo;
    input->outputDirectory = _outputDirectory;
    // Stored data is read only when a path was given. A read error only warns, and data the
    // extension refuses is dropped, so the edit starts afresh.
    if (_adjustmentDataPath) {
        std::string error;
        std::optional<photos::AdjustmentData> stored =
            photos::AdjustmentData::readFromFile(*_adjustmentDataPath, &error);
        if (!stored)
            warn(error + "; the photo is edited afresh");
        else if (_extension->canHandleAdjustmentData(*stored))
            input->adjustmentData = std::move(stored);
    }
    // Stays kCancelled unless finished records another outcome.
    _exitStatus = kCancelled;
    _extension->startContentEditingWithInput(input, nullptr);
}

void PhotosHostWindow::done() {
    // The disabled button also blocks a second done while a finish is in flight.
    if (!_doneButton->isEnabled()) return;
    _doneButton->setEnabled(false);
    _cancelButton->setEnabled(false);
    // An earlier worker is joined before the thread object is reassigned, since assigning over a
    // joinable std::thread ends the program.
    if (_finisher.joinable()) _finisher.join();
    QPointer<PhotosHostWindow> guard(this);
    // finish runs on this worker, off the main thread, so the extension takes its waiting path
    // while the main thread applies the tool.
    _finisher = std::thread([guard, extension = _extension, this] {
        extension->finishContentEditingWithCompletionHandler(
            [guard, this](std::shared_ptr<photos::ContentEditingOutput> output) {
                if (guard) finished(std::move(output));
            });
    });
}

void PhotosHostWindow::finished(std::shared_ptr<photos::ContentEditingOutput> output) {
    // Joins the worker that ran finish, so the next done starts from an unjoinable thread.
    if (_finisher.joinable()) _finisher.join();
    _output = output;
    // kFailed unless both the photo and the adjustment data end up on disk.
    _exitStatus = kFailed;
    if (!output) {
        warn("the extension handed back no edited photo; nothing was saved");
    } else if (!QFileInfo(QString::fromStdString(output->renderedContentURL())).isFile() ||
               !output->adjustmentData()) {
        warn("the extension's output has no edited photo; nothing was saved");
    } else {
        std::string error;
        if (output->adjustmentData()->writeToNewFile(output->adjustmentDataURL(), &error)) {
            // Reached only when the adjustment data file was written as well.
            _exitStatus = kSaved;
            // When the preferred name was taken, both names are reported on standard output, as
            // the program's usage promises.
            if (output->tookFreeName())
                std::cout << "opalene-photos-host: "
                          << photos::ContentEditingOutput::preferredRenderedContentURL(*output->input())
                          << " exists; the edited photo is saved as " << output->renderedContentURL() << "\n"
                          << std::flush;
        } else {
            warn(error);
        }
    }
    // The buttons come back after any outcome, so the user can try Done again or cancel.
    _doneButton->setEnabled(true);
    _cancelButton->setEnabled(true);
}

void PhotosHostWindow::cancel() {
    if (!_cancelButton->isEnabled()) return;
    // Before any edit has started no confirmation is needed, and the cancel goes straight through.
    if (!_extension->shouldShowCancelConfirmation()) {
        cancelConfirmed();
        return;
    }
    appkit::Alert::alertWithMessageText("Discard the changes made in the extension?", "Discard Changes",
                                        "Keep Editing", "", "")
        .beginSheetModalForWindow(this, [guard = QPointer<PhotosHostWindow>(this)](int code) {
            // Only the default button, "Discard Changes", goes on to cancel.
            if (guard && code == appkit::Alert::DefaultReturn) guard->cancelConfirmed();
        });
}

void PhotosHostWindow::cancelConfirmed() {
    // The buttons stay disabled: after cancelling, the extension ends the program once its close
    // delay passes.
    _doneButton->setEnabled(false);
    _cancelButton->setEnabled(false);
    _exitStatus = kCancelled;
    _extension->cancelContentEditing();
}

void PhotosHostWindow::closeEvent(QCloseEvent* event) {
    // Closing is cancelling; the extension ends the program once it has let the edit go.
    event->ignore();
    cancel();
}

void PhotosHostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBar();
}

void PhotosHostWindow::layoutBar() {
    // The buttons are centred in the bar: with 26-pixel-high buttons y = (44 − 26) / 2 = 9. Done
    // sits 14 pixels from the right edge and Cancel 10 pixels left of Done.
    const int y = (kBarHeight - _doneButton->height()) / 2;
    _doneButton->move(width() - _doneButton->width() - 14, y);
    _cancelButton->move(_doneButton->x() - _cancelButton->width() - 10, y);
}
