/*
 * A fixed-size dialog with two combo boxes, one for the preview quality and one for the image
 * double-click action, both kept in user defaults. The constructor builds and connects the boxes,
 * then loads the stored values through windowDidLoad. Each later change of selection is written
 * and synchronized at once. Closing hides the dialog and tells the delegate it wants release.
 */
#include "app/PreferencesWindowController.h"

#include "app/KXWindowControllerDelegate.h"
#include "controls/Localized.h"
#include "platform/foundation/UserDefaults.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>

namespace {

// The items are exactly the values the editor recognises; the second key's letter case is free.
const QStringList kQualities = {"Low", "Normal", "High"};
const QStringList kDoubleClickActions = {"Image Fit to Screen", "Hide Bottom Menu"};
constexpr const char* kQualityFallback = "High";
constexpr const char* kDoubleClickFallback = "Hide Bottom Menu";

// Matches the stored text as a whole string, ignoring case unless CaseSensitive is asked; a
// missing or unmatched value selects the fallback. For example, a stored "high" fails for the
// quality box and selects "High", while "hide bottom menu" matches the second double-click item.
void select(QComboBox* box, const std::optional<std::string>& stored, Qt::CaseSensitivity sensitivity,
            const char* fallback) {
    int index =
        stored
            ? box->findText(QString::fromStdString(*stored),
                            Qt::MatchFixedString | (sensitivity == Qt::CaseSensitive ? Qt::MatchCaseSensitive
                                                                                     : Qt::MatchFlags()))
            : -1;
    if (index < 0) index = box->findText(fallback);
    box->setCurrentIndex(index);
}

} // namespace

PreferencesWindowController::PreferencesWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName("PreferencesWindowController");
    // Titled and closable only: no resizing, no minimising.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(localized("Preferences"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(12);
    _previewQualityComboBox = new QComboBox(this);
    _previewQualityComboBox->setObjectName("previewQualityComboBox");
    _previewQualityComboBox->addItems(kQualities);
    _doubleClickActionComboBox = new QComboBox(this);
    _doubleClickActionComboBox->setObjectName("doubleClickActionComboBox");
    _doubleClickActionComboBox->addItems(kDoubleClickActions);
    form->addRow(localized("Preview quality:"), _previewQualityComboBox);
    form->addRow(localized("Double click on the image:"), _doubleClickActionComboBox);
    setFixedSize(380, 120);

    // Each box stores under its own key. The _loading check keeps windowDidLoad's selections from
    // writing back, which would otherwise store the fallback for a missing key or rewrite the
    // stored letter case.
    auto store = [this](const char* key) {
        return [this, key](const QString& text) {
            if (_loading) return;
            auto& defaults = foundation::UserDefaults::standardUserDefaults();
            defaults.setObject(foundation::Value(text.toStdString()), key);
            defaults.synchronize();
        };
    };
    // The boxes are connected after addItems, so filling them, which selects their first item,
    // writes nothing.
    connect(_previewQualityComboBox, &QComboBox::currentTextChanged, this, store(kPreviewQualityKey));
    connect(_doubleClickActionComboBox, &QComboBox::currentTextChanged, this, store(kDoubleClickActionKey));
    windowDidLoad();
}

void PreferencesWindowController::windowDidLoad() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    _loading = true;
    select(_previewQualityComboBox, defaults.stringForKey(kPreviewQualityKey), Qt::CaseSensitive,
           kQualityFallback);
    select(_doubleClickActionComboBox, defaults.stringForKey(kDoubleClickActionKey), Qt::CaseInsensitive,
           kDoubleClickFallback);
    _loading = false;
}

void PreferencesWindowController::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // An ignored close leaves the window as it is. The delegate is told last, so nothing of the
    // dialog is used after it.
    if (!event->isAccepted()) return;
    hide();
    if (_delegate) _delegate->kxWindowControllerWantsRelease(this, false);
}
