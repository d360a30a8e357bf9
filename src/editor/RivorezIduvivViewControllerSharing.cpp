// Sharing the working image: the File menu's open-in and share items and the share popover, all
// fed by one prepare block that applies a chosen look first and then writes a temporary TIFF.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/TopBar.h"

#include "controls/KXButton.h"
#include "controls/KXShareViewController.h"
#include "editor/HandOverFiles.h"
#include "platform/appkit/Alert.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/services/KXSPluginModeManager.h"
#include "platform/services/KXStatistics.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kFileMenuTag = 5;
constexpr int kExportItemTag = 10;
constexpr int kShareItemTag = 9;

QAction* itemWithTag(const QList<QAction*>& items, int tag) {
    for (QAction* item : items)
        if (item->data().toLongLong() == tag) return item;
    return nullptr;
}

void insertItem(QMenu* menu, QAction* item, int index, int tag) {
    item->setParent(menu);
    item->setData(QVariant::fromValue<qint64>(tag));
    menu->insertAction(menu->actions().value(index, nullptr), item);
}

} // namespace

QMenu* RivorezIduvivViewController::fileMenu() const {
    auto* bar = qobject_cast<QMenuBar*>(window()->menuWidget());
    QAction* item = bar ? itemWithTag(bar->actions(), kFileMenuTag) : nullptr;
    return item ? item->menu() : nullptr;
}

KXShareManager::PrepareBlock RivorezIduvivViewController::sharePrepareBlock() {
    return [guard = QPointer<QObject>(this), this](KXShareManager::CompletionHandler handler) {
        if (!guard || !canShare()) return;
        if (needApplyCurrentPostProcessOrPreset()) {
            _sharing.waitWithCompletion(std::move(handler));
            applySession().generateThen([this] { continueCompletionHandler(nullptr); });
        } else {
            _sharing.dropWaitingCompletion();
            continueCompletionHandler(std::move(handler));
        }
    };
}

// The online upload services are not offered: they need accounts, keys and a network.
void RivorezIduvivViewController::createSharingMenu() {
    KXShareManager::PrepareBlock prepare = sharePrepareBlock();
    KXShareManager::ValidationHandler validation = [] { return true; };
    const bool pluginMode = services::KXSPluginModeManager::sharedManager().isPluginMode();
    if (QMenu* menu = fileMenu()) {
        // The items go in once per menu: a later build only hands them the new prepare block.
        if (QAction* exportItem = itemWithTag(menu->actions(), kExportItemTag))
            KXShareManager::configurePrepareImagesHandlerForExportItems(prepare, exportItem);
        else
            insertItem(menu, KXShareManager::exportMenuItemWithAsyncPrepareBlock(prepare, validation, 3), 5,
                       kExportItemTag);
        if (!pluginMode) {
            if (QAction* shareItem = itemWithTag(menu->actions(), kShareItemTag))
                KXShareManager::configurePrepareImagesHandlerForShareItems(prepare, shareItem);
            else
                insertItem(menu, KXShareManager::shareMenuItemWithAsyncPrepareBlock(prepare, validation), 6,
                           kShareItemTag);
        }
    }
    shareViewController()->setPrepareImagesHandler(prepare);
}

void RivorezIduvivViewController::continueCompletionHandler(KXShareManager::CompletionHandler handler) {
    KXShareManager::CompletionHandler target = _sharing.takeCompletion(std::move(handler));
    // Named after the photo's file, which is kept in full screen too (the title is not).
    std::string base = fs::path(_file.path()).filename().stem().string();
    if (base.empty()) base = "Untitled";
    const std::string path = (fs::path(HandOverFiles::folder()) / (base + "_edit.tiff")).string();
    // A failed write hands on nothing: an older file of that name is not this picture.
    const bool written = saveImage(_document->image(), path, "public.tiff", {});
    if (written) _sharing.handOverFiles().note(path);
    if (target) target(written ? std::vector<std::string>{path} : std::vector<std::string>{});
}

bool RivorezIduvivViewController::saveImage(const graphics::ImagePtr& image, const std::string& path,
                                            const std::string& type,
                                            const foundation::Dictionary& properties) {
    if (!image || _save.isSaving()) return false;
    QPointer<QObject> guard(this);
    const BackgroundSave::Outcome outcome = writeOnWorker(image, path, type, properties, false);
    if (!guard) return false;
    if (outcome.written) {
        services::KXStatistics::imageWasSaved();
        return true;
    }
    showErrorSavingFile(path, type, outcome.failure.empty() ? unwritablePathReason(path) : outcome.failure);
    return false;
}

KXShareViewController* RivorezIduvivViewController::shareViewController() {
    return &_sharing.shareViewController([this](KXShareViewController& share) {
        share.setExportToImageCallback([guard = QPointer<QObject>(this), this] {
            if (guard) saveImage();
        });
        share.setCloseHandler([guard = QPointer<QObject>(this), this] {
            if (guard) topBar().shareButton()->setState(0);
        });
        // Usable before the menus are built; building them hands it the same block again.
        share.setPrepareImagesHandler(sharePrepareBlock());
    });
}
