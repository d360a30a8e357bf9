/*
 * Holds one image document: an undo manager made with it, and an editor made on first request that
 * is handed that undo manager and wired to the export controller, the export options sheet and the
 * batch save view. While the editor exists, the shared presets manager is pointed at the same undo
 * manager. Printing takes the editor's current image, asks for a printer, and draws the image
 * fitted and centred inside an even margin on the page.
 */
#include "app/MyDocument.h"

#include "app/ExportController.h"
#include "app/ExportOptionsSheet.h"
#include "app/KXExportOptionsView.h"
#include "batch/BatchSaveSettings.h"
#include "controls/ImageAdditional.h"
#include "editor/KXBatchProcessing.h"
#include "editor/RivorezIduvivViewController.h"
#include "engine/CustomPresetsManager.h"
#include "platform/foundation/UndoManager.h"
#include "platform/services/KXSLocalization.h"

#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

MyDocument::MyDocument() : _undoManager(std::make_unique<foundation::UndoManager>()) {}

// The presets manager is shared by the whole program, so it is cleared only when it still points
// at this document's undo manager; another document that took it over keeps its own. The editor is
// released in the body, before the members are destroyed, so it never outlives the undo manager it
// was given.
MyDocument::~MyDocument() {
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    if (presets.undoManager() == _undoManager.get()) presets.setUndoManager(nullptr);
    _rivorezIduvivViewController.reset();
}

RivorezIduvivViewController* MyDocument::rivorezIduvivViewController() {
    // The editor is made once and kept; every later call returns the same editor with the hooks
    // below already set.
    if (!_rivorezIduvivViewController) {
        _rivorezIduvivViewController = std::make_unique<RivorezIduvivViewController>(_undoManager.get());
        CustomPresetsManager::sharedCustomPresetsManager().setUndoManager(_undoManager.get());
        _rivorezIduvivViewController->hooks().photoLibraryExport =
            [this](const std::string& applicationId, const graphics::ImagePtr& image,
                   const foundation::Dictionary& properties, std::string* errorText) {
                ExportController controller(image, properties);
                controller.setWaitingView(_rivorezIduvivViewController->contentView());
                // The one id compared here picks the first export; any other id, an empty one
                // included, goes to the second.
                return applicationId == "com.apple.Aperture" ? controller.exportToAperture(errorText)
                                                             : controller.exportToIPhoto(errorText);
            };
        // Save As offers the types the options offer, and asks their options after the panel.
        _rivorezIduvivViewController->hooks().savePanelOptions = {
            [] { return KXExportOptionsView::saveTypes(); },
            [](const std::string& imageType) { return KXExportOptionsView::initialType(imageType); },
            [](QWidget* host, const foundation::Dictionary& metadata, const std::string& type,
               const std::string& path, std::function<void(const foundation::Dictionary&)> save) {
                ExportOptionsSheet::ask(host, metadata, type, path, std::move(save));
            }};
        // The batch window writes with the same options, chosen in the window itself.
        KXBatchProcessing::makeSaveOptionsView = [](QWidget* parent) {
            // The view leaves its unique_ptr and is owned by the parent once reparented. The
            // QPointer turns null when the parent deletes it, and the settings reader then returns
            // default BatchSaveSettings instead of reading a deleted view.
            QPointer<KXExportOptionsView> options =
                KXExportOptionsView::exportOptionsViewWithMetadata({}, "", 8).release();
            options->setShowsDepthsSelection(false);
            options->setParent(parent);
            return KXBatchProcessing::SaveOptionsView{
                options, [options] {
                    return options ? BatchSaveSettings::fromExportOptions(options->type(),
                                                                          options->imageProperties())
                                   : BatchSaveSettings();
                }};
        };
    }
    return _rivorezIduvivViewController.get();
}

void MyDocument::showWindows() {
    QMainWindow* window = rivorezIduvivViewController()->window();
    window->show();
    window->raise();
    window->activateWindow();
}

bool MyDocument::validateUserInterfaceItem() const {
    // Reads the member rather than the accessor, so checking never creates an editor; the result
    // stays false until an image is loaded.
    return _rivorezIduvivViewController && _rivorezIduvivViewController->image() != nullptr;
}

// Each margin is measured in points from its paper edge, and the largest is used on all four
// sides, so the image stays inside the printable area even when the printer's margins are uneven.
// For example, a 612 by 792 paper with printable area (10, 20, 580, 750) gives 10, 20, 22 and 22,
// so the margin is 22.
double MyDocument::printMargin(QSizeF paper, QRectF imageable) {
    const double left = imageable.x(), bottom = imageable.y();
    const double right = paper.width() - imageable.x() - imageable.width();
    const double top = paper.height() - imageable.y() - imageable.height();
    return std::max({left, bottom, right, top});
}

bool MyDocument::printImage(const QImage& image, QPrinter& printer) {
    if (image.isNull()) return false;
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const QRectF printable = printer.pageLayout().paintRectPoints();
    // The printable rectangle comes y-down; the margin is the same whichever way it is measured.
    const double margin = printMargin(paper, QRectF(printable.x(), paper.height() - printable.bottom(),
                                                    printable.width(), printable.height()));
    // The painter then starts at the paper's corner, which matches the full page rectangle in
    // pixels taken below.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageLayout().fullRectPixels(printer.resolution());
    // Converts points to device pixels: at 600 dpi, 612 points of paper make a page 5100 pixels
    // wide, which is 8.33 pixels per point, so an 18-point margin becomes 150 pixels. The floor of
    // 1 keeps a zero-width paper from dividing by zero.
    const double scalePoints = page.width() / std::max(1.0, paper.width());
    const QRectF area = page.adjusted(margin * scalePoints, margin * scalePoints, -margin * scalePoints,
                                      -margin * scalePoints);
    const QSizeF fitted = ImageAdditional::scaledSizeToFit(QSizeF(image.size()), area.size());
    // The fitted size is centred in the margin area, leaving equal space on both sides of the axis
    // it does not fill.
    const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return painter.end();
}

bool MyDocument::printOperationWithSettings(std::string* error) {
    const QImage image = _rivorezIduvivViewController
                             ? ImageAdditional::toQImage(_rivorezIduvivViewController->image())
                             : QImage();
    if (image.isNull()) {
        if (error) *error = services::KXSLocalization::localizedStringForKey("Print error", "Print error");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Wider images print landscape; square and taller ones print portrait.
    printer.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    // The editor is non-null here, because without it the image above is null and the method has
    // already returned.
    QPrintDialog dialog(&printer, _rivorezIduvivViewController->window());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Cancelling the dialog is not an error: it returns true and prints nothing. error is set only
    // when there is no image.
    if (dialog.exec() != QDialog::Accepted) return true;
    return printImage(image, printer);
}
