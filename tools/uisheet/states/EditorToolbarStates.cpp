// The editor's side panels over the photo.
#include "UiSheetRegistry.h"
#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/SuperFilterToolbarViewControllerDelegate.h"
#include "engine/PostProcessParameter.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"

#include <QLabel>
#include <QPainter>

namespace {

// Parameters outlive the sheet's widgets.
PostProcessParameter& amount() {
    static PostProcessParameter parameter("Amount", 0, 100, 40);
    return parameter;
}
PostProcessParameter& softness() {
    static PostProcessParameter parameter("Softness", 0, 1, 0.7);
    return parameter;
}

// The label is sized before the photo is scaled, because the scale reads host->size().
// KeepAspectRatioByExpanding makes the photo cover both sides and overflow one of them: a
// 4000x3000 photo takes the larger factor, 560/4000 = 0.14, and becomes 560x420.
std::unique_ptr<QWidget> toolbarOverPhoto(const QImage& photo, bool two, bool collapsed) {
    auto host = std::make_unique<QLabel>();
    host->resize(560, 300);
    host->setPixmap(QPixmap::fromImage(
        photo.scaled(host->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    auto* toolbar = new FilterToolbarViewController(host.get());
    // The pointers go to the statics above, so every toolbar built here shares one Amount and one
    // Softness.
    toolbar->setParam1(&amount());
    if (two) toolbar->setParam2(&softness());
    toolbar->setTitle("Pencil Sketch");
    // Both parameters are set before the sliders read them. Validating without animation keeps the
    // captured frame from showing a slide in progress.
    toolbar->updateSlidersParams();
    toolbar->validateSlidersAnimated(false);
    // This right-aligns the toolbar with a 12-point gap, using its width after the sliders are
    // laid out: x = 560 - width - 12.
    toolbar->move(host->width() - toolbar->width() - 12, 12);
    if (collapsed) {
        // The button's state is set first because the handler is then called directly, with no
        // sender, rather than through a click.
        toolbar->smallSizeButton()->setState(1);
        toolbar->smallSizeClick(nullptr);
    }
    return host;
}

} // namespace

OPALENE_UISHEET_STATE("parameter_toolbar_two_sliders",
                      [](const QImage& photo) { return toolbarOverPhoto(photo, true, false); });
OPALENE_UISHEET_STATE("parameter_toolbar_one_slider",
                      [](const QImage& photo) { return toolbarOverPhoto(photo, false, false); });
OPALENE_UISHEET_STATE("parameter_toolbar_collapsed",
                      [](const QImage& photo) { return toolbarOverPhoto(photo, true, true); });

namespace {

// Only imageForHistogram answers, with the photo stored by adjustmentsOverPhoto; every other
// callback does nothing, as the sheet takes no input.
struct PhotoForHistogram : SuperFilterToolbarViewControllerDelegate {
    graphics::ImagePtr photo;
    graphics::ImagePtr imageForHistogram() override { return photo; }
    void applyButtonDidClick(SuperFilterToolbarViewController*) override {}
    void slidersDidChange(SuperFilterToolbarViewController*) override {}
    void smallSizeClick(SuperFilterToolbarViewController*) override {}
    void cancelButtonDidClick(SuperFilterToolbarViewController*) override {}
    void drawButtonDidClick(SuperFilterToolbarViewController*) override {}
    void hideMaskButtonDidClick(SuperFilterToolbarViewController*) override {}
    void changeEnabledStateForCompareButton(bool) override {}
};

std::unique_ptr<QWidget> adjustmentsOverPhoto(const QImage& photo, SuperFilterToolbarViewController::Tab tab,
                                              bool small = false) {
    // Both are static because the toolbar keeps pointers to the effect's parameters and to the
    // delegate. Each call replaces delegate.photo, so the delegate always holds the latest photo.
    static PP_SuperFilter effect;
    static PhotoForHistogram delegate;
    delegate.photo = ImageAdditional::fromQImage(photo);
    auto host = std::make_unique<QLabel>();
    host->resize(640, 340);
    host->setPixmap(QPixmap::fromImage(
        photo.scaled(host->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    auto* toolbar = new SuperFilterToolbarViewController(host.get());
    // These are raw pointers into the parameters the static effect owns.
    std::vector<PostProcessParameter*> params;
    for (auto& p : effect.params())
        params.push_back(p.get());
    toolbar->setParams(params);
    toolbar->setDelegate(&delegate);
    toolbar->setTitle("Adjustments");
    toolbar->validateSliders();
    // Defaults are restored before contrast is set to 1.25, so contrast is the only value moved
    // from its default.
    toolbar->restoreDefaults();
    toolbar->slider(SuperFilterToolbarViewController::kContrastSlider)->setDoubleValue(1.25);
    toolbar->selectTab(tab);
    toolbar->move(host->width() - toolbar->width() - 12, 20);
    if (small) {
        // As in toolbarOverPhoto, the button state is set before smallSizeClick is called
        // directly.
        toolbar->smallSizeButton()->setState(0);
        toolbar->smallSizeClick();
    }
    return host;
}

} // namespace

OPALENE_UISHEET_STATE("adjustments_toolbar_adjust", [](const QImage& photo) {
    return adjustmentsOverPhoto(photo, SuperFilterToolbarViewController::kAdjustTab);
});
OPALENE_UISHEET_STATE("adjustments_toolbar_sharpen", [](const QImage& photo) {
    return adjustmentsOverPhoto(photo, SuperFilterToolbarViewController::kSharpenTab);
});
OPALENE_UISHEET_STATE("adjustments_toolbar_small", [](const QImage& photo) {
    return adjustmentsOverPhoto(photo, SuperFilterToolbarViewController::kAdjustTab, true);
});

#include "app/KXExportOptionsView.h"
#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "editor/KXBatchProcessing.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <fstream>

namespace {

// The batch window with the export options, two copies of the photo previewed with the
// catalogue's first look by the worker processes, and a file that cannot be read.
std::unique_ptr<KXBatchProcessing> batchWindow(const QImage& photo, bool run) {
    // The run and no-run states use separate folders. Each call deletes its folder and recreates
    // it with its out subfolder, so files from an earlier call never appear in the list.
    const QString folder = QDir::temp().filePath(run ? "opalene-uisheet-batch-run" : "opalene-uisheet-batch");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/out");
    // KeepAspectRatio fits the photo inside 480x480, so 4000x3000 becomes 480x360.
    const QImage small = photo.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    small.save(folder + "/first.png");
    // The second copy is mirrored so its preview differs from the first.
    small.mirrored(true, false).save(folder + "/second.png");
    // Text saved under a .jpg name gives the list an entry that cannot be read; the wait below
    // looks for its label.
    std::ofstream((folder + "/damaged.jpg").toStdString()) << "not a picture";
    // The catalogue must hold at least one look, since front() is taken unchecked.
    PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcesses().front().get();
    // The hook is set only around the construction below and cleared right after, so batch windows
    // built later do not get these options.
    KXBatchProcessing::makeSaveOptionsView = [](QWidget* parent) {
        QPointer<KXExportOptionsView> options =
            KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.jpeg", 8).release();
        options->setShowsDepthsSelection(false);
        options->setParent(parent);
        return KXBatchProcessing::SaveOptionsView{options, [] { return BatchSaveSettings(); }};
    };
    auto batch = std::make_unique<KXBatchProcessing>();
    KXBatchProcessing::makeSaveOptionsView = nullptr;
    batch->setLook(BatchLook::of(effect, nullptr));
    // The unreadable file goes second, so items 0 and 2 are the ones whose icons the wait checks.
    batch->addInputs({(folder + "/first.png").toStdString(), (folder + "/damaged.jpg").toStdString(),
                      (folder + "/second.png").toStdString()});
    batch->setOutputFolder((folder + "/out").toStdString());
    batch->show(); // the previews are made for a list that shows
    QElapsedTimer clock;
    clock.start();
    const auto previewed = [&] {
        return !batch->list()->item(0)->icon().isNull() && !batch->list()->item(2)->icon().isNull() &&
               batch->list()->item(1)->text().endsWith("(cannot be read)");
    };
    // The wait gives up after 30 seconds and returns the window as it stands.
    while (!previewed() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The run starts only after the previews are in, so the done state shows them.
    if (run) batch->runBatch();
    return batch;
}

} // namespace

OPALENE_UISHEET_STATE("batch_window", [](const QImage& photo) {
    return std::unique_ptr<QWidget>(batchWindow(photo, false));
});
OPALENE_UISHEET_STATE("batch_window_done",
                      [](const QImage& photo) { return std::unique_ptr<QWidget>(batchWindow(photo, true)); });

#include "controls/KXTableView.h"
#include "editor/browser/KXTableViewCell.h"

namespace {

// The strip with the catalogue's first looks on the photo; the first one selected.
struct LookColumns : KXTableViewDataSource {
    std::vector<KXTableViewCell*> cells;
    // There is one column per stored cell, each of the fixed cell width.
    int64_t numberOfColumns() override { return int64_t(cells.size()); }
    int64_t widthForColumnAtIndex(int64_t) override { return KXTableViewCell::kWidth; }
    QWidget* cellForColumnAtIndex(int64_t index) override { return cells[size_t(index)]; }
};

} // namespace

OPALENE_UISHEET_STATE("effect_strip", [](const QImage& photo) {
    auto host = std::make_unique<QWidget>();
    host->resize(760, 150);
    // The data source is static because the strip keeps a pointer to it. Clearing it first means
    // each call shows only its own cells.
    static LookColumns columns;
    columns.cells.clear();
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    const graphics::ImagePtr small =
        ImageAdditional::fromQImage(photo.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // At most five looks are used, or fewer if the catalogue is shorter.
    for (size_t i = 0; i < 5 && i < manager.postProcesses().size(); ++i) {
        PostProcess* effect = manager.postProcesses()[i].get();
        PostProcess::global_clean();
        effect->setPreviewImage(manager.getProcessedImageForPostProcess(effect, small));
        columns.cells.push_back(KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), effect));
    }
    QScrollArea* area = nullptr;
    KXTableView* strip = KXTableView::makeInScrollArea(host.get(), &area);
    // The 140-point area starts 5 points down the 150-point host and matches the cells' 140-point
    // height.
    area->setGeometry(0, 5, 760, 140);
    strip->setDataSource(&columns);
    // Events are handled after showing the host, so reloadData lays the strip out with the
    // geometry set above.
    host->show();
    QApplication::processEvents();
    strip->reloadData();
    // A first cell is selected only when the catalogue gave at least one look.
    if (!columns.cells.empty()) columns.cells.front()->setSelected(true);
    return host;
});
