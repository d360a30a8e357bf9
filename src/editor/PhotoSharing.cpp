/*
 * Keeps the share popover, built and configured only on its first request, and hands out the
 * waiting share handler and the launcher's export block, clearing each as it is taken.
 */
#include "editor/PhotoSharing.h"

#include "controls/KXShareViewController.h"

#include <utility>

PhotoSharing::PhotoSharing() = default;
PhotoSharing::~PhotoSharing() = default;

KXShareViewController&
PhotoSharing::shareViewController(const std::function<void(KXShareViewController&)>& configure) {
    // Later calls return the same popover and ignore `configure`.
    if (!_shareViewController) {
        _shareViewController = std::make_unique<KXShareViewController>();
        _shareViewController->setPopoverPosition(KXShareViewController::kBelowLeft);
        _shareViewController->setPositionShiftX(35.0);
        _shareViewController->setPositionShiftY(-10.0);
        if (configure) configure(*_shareViewController);
    }
    return *_shareViewController;
}

KXShareManager::CompletionHandler PhotoSharing::takeCompletion(KXShareManager::CompletionHandler given) {
    KXShareManager::CompletionHandler target =
        _waitingCompletion ? std::move(_waitingCompletion) : std::move(given);
    _waitingCompletion = nullptr;
    return target;
}

std::function<void(const std::string& path)> PhotoSharing::takeDocklinePrepareBlock() {
    // The block is left null, so a second take returns an empty function.
    return std::exchange(_docklinePrepareBlock, nullptr);
}
