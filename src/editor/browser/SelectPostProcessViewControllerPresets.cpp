// The effect browser's dialogs for custom presets: naming a new preset, renaming and deleting one.
#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "controls/VQDialog.h"
#include "controls/VQTextView.h"
#include "editor/browser/PresetExportPanel.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/SelectPostProcessViewControllerOwner.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/Coordinates.h"
#include "platform/services/KXServiceUtils.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Every preset call in this file goes through the one shared manager returned here.
CustomPresetsManager& presets() {
    return CustomPresetsManager::sharedCustomPresetsManager();
}

// Height of the dialog's centre panel. placeInPanel flips y-up frames against it, so a frame at y
// 100 is measured up from the panel's bottom edge.
constexpr double kEditPanelHeight = 245;
// Past the dialog's own fade-out.
constexpr int kDialogRemovalDelayMs = 400;

// Places a child of a dialog's centre panel by its y-up frame.
void placeInPanel(QWidget* child, double x, double y, double width, double height) {
    child->setGeometry(
        appkit::pixelRectFromAppKit(graphics::Rect{{x, y}, {width, height}}, kEditPanelHeight));
}

// Builds a read-only Helvetica caption with a see-through background. The alpha scales the white
// text, so 0.6 gives alpha 153 of 255.
QLabel* dialogText(QWidget* parent, int pixelSize, double alpha, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    QFont font("Helvetica");
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, int(std::lround(alpha * 255))));
    label->setPalette(palette);
    return label;
}

// Blanks around a name are not part of it: a name of blanks only is empty.
std::string trimmed(const QString& text) {
    // Example: "  Warm  " gives "Warm", so the duplicate check in okButtonClickInDialog compares
    // names without their outer blanks.
    return text.trimmed().toStdString();
}

} // namespace

// The button is created hidden, and its click goes to addPresetButtonClick.
void SelectPostProcessViewController::buildPresetControls() {
    _addPresetButton = new KXButton(_bottomContentView);
    _addPresetButton->setObjectName("addPresetButton");
    _addPresetButton->setTitle("+Add Preset");
    _addPresetButton->resize(120, 24);
    _addPresetButton->initialize();
    _addPresetButton->hide();
    connect(_addPresetButton, &QAbstractButton::clicked, this, [this] { addPresetButtonClick(); });
}

VQDialog* SelectPostProcessViewController::createDialogWithStyle(int style) {
    // Any open dialog is closed first, so at most one dialog and one set of per-dialog fields
    // exist at a time. Callers must set _presetForAdding, _presetForEditing or _presetForDeleting
    // after this call, because closing clears them.
    closeCurrentDialog();
    _currentDialog = std::make_unique<VQDialog>(style);
    _currentDialog->setDelegate(this);
    return _currentDialog.get();
}

void SelectPostProcessViewController::closeCurrentDialog() {
    if (!_currentDialog) return;
    // The per-dialog fields are cleared here, so a later OK that still arrives finds no preset to
    // act on.
    _presetForDeleting = nullptr;
    _presetForAdding = nullptr;
    _currentDialog->hideDialog();
    _currentDialog->setDelegate(nullptr);
    // It fades out first, and may be closing from inside its own button's click; the browser keeps
    // it until then, so none outlives the browser.
    VQDialog* closing = _currentDialog.release();
    closing->setParent(this);
    // The dialog is also the timer's context, so if it is destroyed first, with its parent, the
    // delayed deleteLater is dropped.
    QTimer::singleShot(kDialogRemovalDelayMs, closing, &QObject::deleteLater);
    _infoForDialog = nullptr;
    _presetNameTextField = nullptr;
    _presetForEditing = nullptr;
}

// When a preset can be made, the manager proposes one under a name it chooses and the naming
// dialog opens for it. The manager's addPreset is called only from that dialog's OK.
void SelectPostProcessViewController::addPresetButtonClick() {
    if (presets().canCreatePreset()) {
        addPreset(presets().createCustomPresetWithName(std::nullopt));
        return;
    }
    // Otherwise a confirm dialog serves as a plain alert: OK is hidden, and the destructive
    // button, which only closes, is retitled Ok.
    VQDialog* dialog = createDialogWithStyle(VQDialog::kConfirmStyle);
    dialog->showInView(parentWidget(), localized("kStringAlertTextCantAddPreset"));
    dialog->okButton()->hide();
    VQDialogButton* button = dialog->destructiveButton();
    button->setTitle(localized("Ok"));
    const int x = button->x();
    // The lone button moves halfway toward the hidden OK button's place. With it at x 100 and OK
    // at x 200, it lands at 150.
    button->move(int(std::lround(x + (dialog->okButton()->x() - x) * 0.5)), button->y());
}

void SelectPostProcessViewController::addNameFields(VQDialog* dialog, const std::string& name, double fieldY,
                                                    double labelY) {
    // Without a centre panel no field is made, _presetNameTextField stays null, and OK does
    // nothing for this dialog.
    QWidget* panel = dialog->dialogCenterView();
    if (!panel) return;
    _presetNameTextField = new VQTextView(panel);
    _presetNameTextField->setObjectName("presetNameTextField");
    _presetNameTextField->setStyle(0);
    _presetNameTextField->setText(QString::fromStdString(name));
    _presetNameTextField->installEventFilter(this);
    placeInPanel(_presetNameTextField, 180, fieldY, 260, 22);
    QLabel* label = dialogText(panel, 16, 1.0, Qt::AlignRight);
    label->setText(localized("Preset Name:"));
    placeInPanel(label, 50, labelY, 115, 22);
    // Every refusal from okButtonClickInDialog is written into this caption, and the dialog stays
    // open.
    _infoForDialog = dialogText(panel, 12, 0.6, Qt::AlignHCenter);
    _infoForDialog->setObjectName("infoForDialog");
    placeInPanel(_infoForDialog, 50, 100, 400, 15);
    for (QWidget* view : {static_cast<QWidget*>(_presetNameTextField.data()), static_cast<QWidget*>(label),
                          static_cast<QWidget*>(_infoForDialog.data())})
        view->show();
    // The field is focused with all its text selected, so typing replaces the proposed name.
    _presetNameTextField->setFocus();
    _presetNameTextField->selectAll();
}

void SelectPostProcessViewController::addPreset(std::shared_ptr<CustomPreset> preset) {
    // A null preset opens no dialog.
    if (!preset) return;
    VQDialog* dialog = createDialogWithStyle(VQDialog::kEditStyle);
    _presetForAdding = std::move(preset);
    dialog->showInView(parentWidget(), localized("kStringAddPresetDialogTitle"));
    // The add dialog places the field at y 118 and the label at 119; the edit dialog uses 126 for
    // both.
    addNameFields(dialog, _presetForAdding->name(), 118, 119);
}

void SelectPostProcessViewController::editButtonClickInTableViewCell(KXTableViewCell* cell) {
    // Only cells holding a custom preset can be edited or deleted.
    if (!cell || !cell->customPreset()) return;
    VQDialog* dialog = createDialogWithStyle(VQDialog::kEditStyle);
    _presetForEditing = cell->customPreset();
    dialog->showInView(parentWidget(), localized("Edit Preset"));
    addNameFields(dialog, _presetForEditing->name(), 126, 126);
}

void SelectPostProcessViewController::deleteButtonClickInTableViewCell(KXTableViewCell* cell) {
    if (!cell || !cell->customPreset()) return;
    VQDialog* dialog = createDialogWithStyle(VQDialog::kConfirmStyle);
    _presetForDeleting = cell->customPreset();
    dialog->showInView(parentWidget(), localized("Delete Preset?"));
}

void SelectPostProcessViewController::okButtonClickInDialog(VQDialog* dialog) {
    // Clicks from any dialog but the current one, such as one still fading out, are ignored.
    if (!dialog || dialog != _currentDialog.get()) return;
    // Only one of the three preset fields is set per dialog, and deletion is checked first.
    if (_presetForDeleting) {
        const std::shared_ptr<CustomPreset> doomed = _presetForDeleting;
        // A selected preset is deselected, the tool is reset to 0 and the index set to −1 before
        // the manager deletes it, so no selection points at a removed preset.
        const bool selected = _selectedCell && _selectedCell->customPreset() == doomed;
        if (selected) {
            _selectedCell->setSelected(false);
            if (_owner) _owner->setTool(0);
            _selectedCell = nullptr;
            _currentEffectIndex = -1;
        }
        presets().deletePreset(doomed);
        reloadEffectsTableView();
        // The cached cell is keyed by "preset_" plus the preset's identifier.
        _effectsCells.erase("preset_" + doomed->uuidPreset());
        // The columns after the deleted one moved left: the selection's index follows its preset.
        if (_selectedCell && _selectedCell->customPreset()) {
            const auto& list = _model.filteredPresets();
            const auto found = std::find(list.begin(), list.end(), _selectedCell->customPreset());
            if (found != list.end()) _currentEffectIndex = int64_t(found - list.begin());
        }
        closeCurrentDialog();
    } else if ((_presetForAdding || _presetForEditing) && _presetNameTextField) {
        // Checks run in this order: characters the service rejects, an empty name, a name held by
        // another preset, then the engine's own setName and addPreset. Example: renaming "Warm" to
        // " Warm " trims to "Warm", finds the same preset and only closes.
        const std::string name = trimmed(_presetNameTextField->text());
        const std::shared_ptr<CustomPreset> preset = _presetForAdding ? _presetForAdding : _presetForEditing;
        // An empty name skips the lookup, so named stays null.
        const std::shared_ptr<CustomPreset> named = name.empty() ? nullptr : presets().presetWithName(name);
        std::string refusal; // the engine's reason for a name or preset it cannot store
        if (!services::KXServiceUtils::isTextFieldStringValid(name, 0)) {
            _infoForDialog->setText(localized("Invalid preset name"));
        } else if (name.empty()) {
            _infoForDialog->setText(localized("kStringPresetWithNoNameAlertText"));
        } else if (named && named != preset) {
            _infoForDialog->setText(localized("kStringPresetWithNameExistsAlertText"));
        } else if (_presetForAdding &&
                   (!preset->setName(name, &refusal) || !presets().addPreset(preset, &refusal))) {
            // Reached when setName refuses, or when addPreset refuses after setName succeeds.
            // refusal holds the reason from whichever failed, because || stops at the first
            // failure.
            _infoForDialog->setText(QString::fromStdString(refusal));
        } else if (_presetForAdding) {
            // The preset was added: the strip reloads to show its column, and the dialog closes.
            reloadEffectsTableView();
            closeCurrentDialog();
        } else if (named == preset) {
            // The name already belongs to this preset, so nothing is renamed.
            closeCurrentDialog();
        } else if (!preset->setName(name, &refusal)) {
            _infoForDialog->setText(QString::fromStdString(refusal));
        } else {
            reloadEffectsTableView();
            // The renamed preset is selected again where it now stands, without an undo step.
            if (_selectedCell && _selectedCell->customPreset() == preset) {
                const auto& list = _model.filteredPresets();
                const auto found = std::find(list.begin(), list.end(), preset);
                if (found != list.end()) {
                    _currentEffectIndex = int64_t(found - list.begin());
                    handleChainEffectsSelection();
                }
            }
            closeCurrentDialog();
        }
    }
    // Runs after every OK, including refusals that keep the dialog open.
    validateChainEffectsButtons();
}

void SelectPostProcessViewController::destructiveButtonClickInDialog(VQDialog* dialog) {
    // Cancel only closes. closeCurrentDialog drops the pending preset, so this dialog adds or
    // changes nothing.
    if (dialog && dialog == _currentDialog.get()) closeCurrentDialog();
}

// Export and its menu item need a selected cell that holds a custom preset.
bool SelectPostProcessViewController::isPresetExportValid() const {
    return _selectedCell && _selectedCell->customPreset() != nullptr;
}

void SelectPostProcessViewController::exportPresetMenuItemClick() {
    if (isPresetExportValid()) PresetExportPanel::open(window(), _selectedCell->customPreset());
}

// Deletes at once, with no dialog, for a cell's own delete action.
void SelectPostProcessViewController::deletePreset(KXFilterTableViewCell* cell,
                                                   std::shared_ptr<CustomPreset> preset) {
    if (!preset) return;
    presets().deletePreset(preset);
    reloadEffectsTableView();
    // Cells are kept under the preset's identifier.
    _effectsCells.erase("preset_" + preset->uuidPreset());
    validateInfoTableLabel();
    // The cell is cut off from the browser as its delegate. deleteLater lets the current event
    // finish before its content view goes.
    if (cell) {
        cell->setDelegate(nullptr);
        if (QWidget* content = cell->contentView()) content->deleteLater();
    }
}

void SelectPostProcessViewController::sharePresetButtonClickWithPreset(KXFilterTableViewCell* cell,
                                                                       std::shared_ptr<CustomPreset> preset) {
    (void)cell;
    // The cell is unused, and the owner's default sharing handler does nothing.
    if (_owner && preset) _owner->showPresetsSharingWindowForPreset(std::move(preset));
}
