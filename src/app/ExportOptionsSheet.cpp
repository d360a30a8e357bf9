#include "app/ExportOptionsSheet.h"

#include "app/KXExportOptionsView.h"
#include "controls/Localized.h"
#include "controls/VQDialog.h"

#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

using foundation::Dictionary;

namespace {

// The edit style's own panel (left at its size: its buttons are placed for it); the options sit
// between its title and its buttons.
constexpr double kSheetHeight = 245;
constexpr double kOptionsX = 40, kOptionsY = 100, kOptionsWidth = 420, kOptionsHeight = 64;

bool isOffered(const std::string& type) {
    const auto& types = KXExportOptionsView::saveTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

void ExportOptionsSheet::ask(QWidget* host, const Dictionary& metadata, const std::string& type,
                             const std::string& path, Save save) {
    if (!save) return;
    // A typed extension may name a writable format the options do not offer: it has none to ask.
    if (!isOffered(type)) {
        save(metadata);
        return;
    }
    auto options = KXExportOptionsView::exportOptionsViewWithMetadata(metadata, type, 0);
    options->setShowsDepthsSelection(false);
    if (!host || !KXExportOptionsView::typeHasOptions(type)) {
        save(options->imageProperties());
        return;
    }
    new ExportOptionsSheet(host, std::move(options), path, std::move(save));
}

ExportOptionsSheet::ExportOptionsSheet(QWidget* host, std::unique_ptr<KXExportOptionsView> options,
                                       const std::string& path, Save save)
    : QObject(host), _dialog(std::make_unique<VQDialog>(VQDialog::kEditStyle)), _options(options.get()),
      _save(std::move(save)) {
    setObjectName(kObjectName);
    _dialog->setDelegate(this);
    _dialog->setDialogDoneButtonTitle(localized("Save"));

    _options->setShowsTypeSelection(false);
    QPalette palette = _options->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _options->setPalette(palette);
    _dialog->addSubview(options.release());

    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    const QString title = localized("Save %@").replace("%@", QChar(0x201C) + name + QChar(0x201D));
    _dialog->showInView(host, title);
    // Laid out by its y-up frame in the panel, as the dialog lays out its own.
    _options->setGeometry(
        QRectF(kOptionsX, kSheetHeight - kOptionsY - kOptionsHeight, kOptionsWidth, kOptionsHeight).toRect());
}

ExportOptionsSheet* ExportOptionsSheet::shownOver(QWidget* host) {
    if (!host) return nullptr;
    for (QObject* child : host->findChildren<QObject*>(kObjectName, Qt::FindDirectChildrenOnly))
        if (auto* sheet = dynamic_cast<ExportOptionsSheet*>(child); sheet && !sheet->_answered) return sheet;
    return nullptr;
}

ExportOptionsSheet::~ExportOptionsSheet() {
    if (_dialog) _dialog->setDelegate(nullptr);
}

void ExportOptionsSheet::okButtonClickInDialog(VQDialog*) {
    finish(true);
}

void ExportOptionsSheet::destructiveButtonClickInDialog(VQDialog*) {
    finish(false);
}

void ExportOptionsSheet::finish(bool save) {
    if (_answered) return;
    _answered = true;
    const Dictionary properties = _options ? _options->imageProperties() : Dictionary();
    _dialog->setDelegate(nullptr);
    _dialog->hideDialogWithoutAnimation();
    deleteLater();
    // The write waits with the window: it starts once the button's click has returned.
    if (save && parent())
        QTimer::singleShot(0, parent(), [save = std::move(_save), properties] { save(properties); });
}
