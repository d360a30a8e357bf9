#pragma once
// What the editor keeps to hand its photo to other programs: the share popover, the share that
// waits for a chosen look's apply before its file is written, the copies written for other
// programs, and the launcher screen's one-time hand-over of an export.
#include "controls/KXShareManager.h"
#include "editor/HandOverFiles.h"

#include <functional>
#include <memory>
#include <string>

class KXShareViewController;

class PhotoSharing {
  public:
    PhotoSharing();
    ~PhotoSharing();
    PhotoSharing(const PhotoSharing&) = delete;
    PhotoSharing& operator=(const PhotoSharing&) = delete;

    // The share popover, made on first use below the button it opens from; `configure` then
    // tells it what its export item does, what its closing does and where its pictures come from.
    KXShareViewController& shareViewController(const std::function<void(KXShareViewController&)>& configure);

    // A share that waits for an apply: its handler is the one that gets the written file.
    void waitWithCompletion(KXShareManager::CompletionHandler handler) {
        _waitingCompletion = std::move(handler);
    }
    void dropWaitingCompletion() { _waitingCompletion = nullptr; }
    bool completionWaiting() const { return bool(_waitingCompletion); }
    // The handler waiting, else `given`; afterwards none waits.
    KXShareManager::CompletionHandler takeCompletion(KXShareManager::CompletionHandler given);

    // The copies written for other programs, removed with the editor.
    HandOverFiles& handOverFiles() { return _handOverFiles; }

    // Set by the launcher screen; called once with the export path, then cleared.
    void setDocklinePrepareBlock(std::function<void(const std::string& path)> block) {
        _docklinePrepareBlock = std::move(block);
    }
    std::function<void(const std::string& path)> takeDocklinePrepareBlock();

  private:
    std::unique_ptr<KXShareViewController> _shareViewController;
    KXShareManager::CompletionHandler _waitingCompletion;
    HandOverFiles _handOverFiles;
    std::function<void(const std::string& path)> _docklinePrepareBlock;
};
