#pragma once
// A photo file written on a worker thread while its window waits. The main thread keeps turning
// its event loop (repaints, timers, the main queue) inside write(), but no window takes input
// until the write has ended: clicks, keys, wheels and closes made meanwhile are dropped, never
// acted on afterwards. A busy cursor shows at once, and the wait dialog over the content view
// once the write has taken `kDialogDelayMilliseconds` (its timer is `dialogTimer()`). The image
// is encoded in the image helper's process while the program has one (imageio/IsolatedWrite.h):
// an encoder that aborts or runs away fails the save with a reason, and the edit stays open.
//
// The wait dialog appears at once, without a fade: each frame of a fade repainted the whole window
// under it, the photo included.
//
// A quit during the wait stops the loop; write() then waits for the worker before answering, so
// no worker outlives the call.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

class WaitDialog;
class QWidget;

class BackgroundSave : public QObject {
  public:
    static constexpr int kDialogDelayMilliseconds = 300;

    struct Outcome {
        bool written = false;
        // Why not, in words for the user; empty when the path or format could not be written to
        // at all (the caller says why from the path).
        std::string failure;
        // The written file's properties as read back from it (with `readBack`), for the metadata
        // panel: the size and everything else that was actually written.
        foundation::Dictionary writtenProperties;
    };

    // `contentView` is where the wait dialog shows.
    explicit BackgroundSave(QWidget* contentView);
    ~BackgroundSave() override;

    // Main thread; answers once the file is written or the write failed. `afterWrite` (when given)
    // runs on the worker once the file is written, before the answer: file work of its own that
    // must not hold up the window either.
    Outcome write(graphics::ImagePtr image, const std::string& path, const std::string& type,
                  const foundation::Dictionary& properties, bool readBack,
                  std::function<void()> afterWrite = {});

    // Main thread: runs `work` on a worker while the window waits as it does for write(), the
    // dialog naming `path`, and answers once it has ended. For other writes of the photo than the
    // editor's own (an export's copy).
    void run(const std::string& path, std::function<void()> work);

    // The write under way in this process, null when none (tests and the screen sheet look at it).
    static BackgroundSave* current();
    QTimer& dialogTimer() { return _dialogTimer; }
    WaitDialog* dialog() const { return _dialog; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showDialog();
    void hideDialog();

    QPointer<QWidget> _contentView;
    std::string _path;
    QTimer _dialogTimer;
    WaitDialog* _dialog = nullptr;
};
