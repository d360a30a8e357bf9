/*
 * Runs work on a worker thread while the main thread turns a local event loop. Meanwhile an
 * application-wide filter drops input to widgets and windows, a busy cursor shows, and a
 * single-shot timer brings up the wait dialog if the work outlasts its delay. write() puts its
 * encode, read-back and afterWrite inside run(). run() sets all of this up before the thread
 * starts and undoes it in reverse once the worker has posted its quit and been joined.
 */
#include "editor/BackgroundSave.h"

#include "controls/VQDialogView.h"
#include "controls/ViewAlpha.h"
#include "editor/WaitDialog.h"
#include "platform/foundation/HandOver.h"
#include "platform/foundation/Thread.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <memory>

namespace {

// Set by run() for its duration; the previous value is kept and put back, so a run nested inside
// another leaves the outer one current again.
BackgroundSave* gCurrentSave = nullptr;

// The event types the filter swallows during a run; Close is among them, so no window can be
// closed while the write is under way.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

BackgroundSave::BackgroundSave(QWidget* contentView) : _contentView(contentView) {
    _dialogTimer.setObjectName("saveWaitTimer");
    _dialogTimer.setSingleShot(true);
    _dialogTimer.setInterval(kDialogDelayMilliseconds);
    connect(&_dialogTimer, &QTimer::timeout, this, [this] { showDialog(); });
}

BackgroundSave::~BackgroundSave() {
    hideDialog();
}

BackgroundSave* BackgroundSave::current() {
    return gCurrentSave;
}

BackgroundSave::Outcome BackgroundSave::write(graphics::ImagePtr image, const std::string& path,
                                              const std::string& type,
                                              const foundation::Dictionary& properties, bool readBack,
                                              std::function<void()> afterWrite) {
    Outcome outcome;
    // Capturing by reference holds because run() does not return until the worker has finished;
    // outcome is filled on the worker and read here afterwards.
    run(path, [&outcome, image = std::move(image), &path, &type, &properties, readBack, &afterWrite] {
        // When no destination can be made, written stays false and failure stays empty, the case
        // the caller explains from the path.
        if (std::unique_ptr<imageio::ImageDestination> destination =
                imageio::ImageDestination::createWithPath(path, type)) {
            // An encoder's abort or runaway then fails the save instead of ending the editor.
            destination->setEncodesApart(true);
            destination->addImage(image, properties);
            outcome.written = destination->finalize();
            if (!outcome.written) outcome.failure = destination->failureReason();
        }
        // Read-back and afterWrite both happen only after a successful finalize; a file that
        // cannot be reopened leaves writtenProperties empty.
        if (outcome.written && readBack)
            if (std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(path))
                outcome.writtenProperties = source->copyProperties();
        if (outcome.written && afterWrite) afterWrite();
    });
    return outcome;
}

void BackgroundSave::run(const std::string& path, std::function<void()> work) {
    _path = path;
    QEventLoop loop;
    // The end is posted to the loop, after anything already waiting in the queue: input sent
    // before the work started reaches the filter, not the windows after it.
    auto worker = [&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, foundation::HandOver([&loop] { loop.quit(); }),
                                  Qt::QueuedConnection);
    };

    // The filter, cursor and timer are in place before the thread starts, so input is already
    // blocked from the worker's first moment.
    BackgroundSave* outer = gCurrentSave;
    gCurrentSave = this;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _dialogTimer.start();
    {
        foundation::Thread thread(std::move(worker));
        loop.exec();
        // Joined here even when a quit ended the loop early.
    }
    _dialogTimer.stop();
    hideDialog();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    gCurrentSave = outer;
}

bool BackgroundSave::eventFilter(QObject* watched, QEvent* event) {
    // Windows only: the event loop's own objects still hear their events.
    if (isInput(event->type()) && (watched->isWidgetType() || watched->isWindowType())) return true;
    return QObject::eventFilter(watched, event);
}

void BackgroundSave::showDialog() {
    // A repeated timeout never makes a second dialog, and a content view destroyed meanwhile (the
    // QPointer reads null) means no dialog at all.
    if (_dialog || !_contentView) return;
    _dialog = new WaitDialog(WaitDialog::saving(_path), this);
    _dialog->showInView(_contentView);
    ViewAlpha::setAlpha(_dialog->view(), 1.0);
}

void BackgroundSave::hideDialog() {
    if (!_dialog) return;
    _dialog->hideDialogWithoutAnimation();
    delete _dialog;
    _dialog = nullptr;
}
