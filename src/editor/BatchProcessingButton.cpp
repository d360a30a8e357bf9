/*
 * Handles the Batch button: with neither an effect nor a preset it shows a window-modal notice and
 * answers false, otherwise it gives the batch window the pair's look and shows it.
 */
#include "editor/BatchProcessingButton.h"

#include "batch/BatchLook.h"
#include "editor/KXBatchProcessing.h"
#include "platform/services/KXSLocalization.h"
#include "platform/services/KXStatistics.h"

#include <QMessageBox>

namespace BatchProcessingButton {

bool pressed(QWidget* window, KXBatchProcessing& batch, PostProcess* effect,
             std::shared_ptr<CustomPreset> preset) {
    // Counted on every press, including one that ends at the notice.
    services::KXStatistics::useBatch();
    if (!effect && !preset) {
        const auto text = [](const char* key) {
            return QString::fromStdString(services::KXSLocalization::localizedStringForKey(key, ""));
        };
        auto* alert =
            new QMessageBox(QMessageBox::Information, QString(),
                            text("To launch batch processing, select a photo effect first from the bottom "
                                 "toolbar. But don't click Apply."),
                            QMessageBox::NoButton, window);
        alert->addButton(text("OK"), QMessageBox::AcceptRole);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        // open() returns at once and the box deletes itself when closed, so false is answered
        // before the user dismisses it.
        alert->open();
        return false;
    }
    batch.setLook(BatchLook::of(effect, preset));
    batch.showBatchProcessingIfNeededWithCompletionHandler(nullptr);
    return true;
}

} // namespace BatchProcessingButton
