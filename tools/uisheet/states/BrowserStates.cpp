// The effect browser under the photo: each tab, a chosen category, an empty search, empty lists.
#include "UiSheetRegistry.h"
#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQDialog.h"
#include "controls/VQTextView.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/QuietBrowserOwner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Sends a press and then a release at the widget's centre directly to the widget, synchronously
// and without a window in between. The press holds the left button and the release holds none, as
// a real click reports.
void click(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Thumbnails of the columns in view, made here at once rather than by the manager's worker.
void thumbnailsInView(SelectPostProcessViewController& browser, const graphics::ImagePtr& small) {
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    // At most six columns; with fewer, each column is visited, and with none nothing is made.
    const int64_t count = std::min<int64_t>(browser.numberOfColumns(), 6);
    for (int64_t i = 0; i < count; ++i) {
        auto* cell = static_cast<KXTableViewCell*>(browser.cellForColumnAtIndex(i));
        // Effects are checked before presets. A cell that already has a preview is left alone, so
        // running this twice makes nothing new.
        if (PostProcess* effect = cell->postProcess(); effect && !effect->previewImage()) {
            PostProcess::global_clean();
            effect->setPreviewImage(manager.getProcessedImageForPostProcess(effect, small));
        } else if (const auto& preset = cell->customPreset(); preset && !preset->previewImage()) {
            PostProcess::global_clean();
            preset->setPreviewImage(manager.getProcessedImageForPreset(preset, small));
        }
    }
}

// `act` drives the browser by its controls once it is on screen. The photo's area is `photoHeight`
// points high.
std::unique_ptr<QWidget> browserUnderPhoto(const QImage& photo,
                                           std::function<void(SelectPostProcessViewController&)> act,
                                           int photoHeight = 260) {
    // One owner for every state in the program, static so it outlives each host that points at it;
    // only its picture is replaced per state.
    static QuietBrowserOwner owner;
    // Every state starts on the whole list, whatever an earlier state chose.
    for (const char* key :
         {"k_Categories_Popover_Selected_Cell_Key", "kCategoriesPopoverSelectedCellFramesKey"})
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(key);
    // The photo fitted into 240x240 keeping its shape (a 4000x3000 photo becomes 240x180). Owner
    // and manager both take it, so every thumbnail is made from this small copy.
    const graphics::ImagePtr small =
        ImageAdditional::fromQImage(photo.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    owner.picture = small;
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    manager.setOriginalImage(small);
    // Turns off the manager's own generation; thumbnailsInView makes the previews in view
    // synchronously instead, so the grab does not race a worker.
    manager.setGeneratingOn(false);

    auto host = std::make_unique<QWidget>();
    const int width = 960;
    // The photo's area sits on top and the browser panel is the rest: with the default 260, the
    // host is 260 plus the panel's height.
    host->resize(width, photoHeight + SelectPostProcessViewController::kPanelHeight);
    auto* picture = new QLabel(host.get());
    picture->setGeometry(0, 0, width, photoHeight);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet("background: rgb(24, 24, 26);");
    // Scaled to fit keeping its shape, and centred by the label on the dark background.
    picture->setPixmap(
        QPixmap::fromImage(photo.scaled(width, photoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto* browser = new SelectPostProcessViewController(host.get());
    browser->setGeometry(0, photoHeight, width, SelectPostProcessViewController::kPanelHeight);
    // The owner is set before the first reload, so the browser has its picture when it loads
    // columns.
    browser->setOwner(&owner);
    // Shown and given one pass of events before the first reload, so posted layout work has run by
    // the time the browser loads.
    host->show();
    QApplication::processEvents();
    browser->reloadEffectsTableView();
    // The state's action comes before the thumbnails are made, so previews are made for the
    // columns the action leaves in view (another tab, a scroll, a category).
    act(*browser);
    thumbnailsInView(*browser, small);
    // A second reload, so the cells pick up the previews thumbnailsInView has just set.
    browser->reloadEffectsTableView();
    return host;
}

// Key code 0 with the character as text, one press per character and no releases, sent straight to
// the field. A field that reads only the event's text sees typing.
void type(QWidget* field, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// The Presets tab with two presets, and one applied look unless `nothingApplied`.
void presetsTab(SelectPostProcessViewController& b, bool nothingApplied = false) {
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    // The manager is shared across states, so the two presets are added only while it is empty;
    // otherwise every state that calls this would add them again.
    if (presets.presets().empty()) {
        presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning"));
        presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Cold Night"));
    }
    EffectRecord look;
    look[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    // Sets the current stack to one look named "Cool Blue", or to null when nothingApplied, which
    // the cannot-add state uses to have nothing to save.
    presets.setCurrentPostProcessesAndPresetsArray(
        nothingApplied ? nullptr
                       : std::make_shared<CustomPresetsManager::Stack>(CustomPresetsManager::Stack{look}));
    click(b.tabButtonPresets());
}

// The preset dialogs show over the browser's parent, the editor's content view, which is never
// lower than the window's smallest height: they are drawn over a host that high, where they sit as
// in the editor, above the browser's bar.
std::unique_ptr<QWidget> presetDialogOverBrowser(const QImage& photo,
                                                 std::function<void(SelectPostProcessViewController&)> act) {
    // The photo's area is whatever the 600-point window leaves above the panel, so the host is
    // exactly 600 high.
    const int smallestWindowHeight = 600;
    return browserUnderPhoto(photo, std::move(act),
                             smallestWindowHeight - SelectPostProcessViewController::kPanelHeight);
}

// The scroll shadows fade in over a quarter of a second.
void waitForFades(QWidget&) {
    // 400 ms covers the quarter-second fade with room to spare, with events handled in slices of
    // at most 20 ms.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

OPALENE_UISHEET_STATE(
    "browser_effects_tab",
    [](const QImage& photo) { return browserUnderPhoto(photo, [](SelectPostProcessViewController&) {}); },
    waitForFades);
// One column further: the columns in view keep their looks; the one without a look yet shows the
// photo dimmed while its look is made.
OPALENE_UISHEET_STATE(
    "browser_strip_scrolled",
    [](const QImage& photo) {
        // Moves the strip one column before thumbnails are made, so one column in view may still
        // lack a preview.
        return browserUnderPhoto(photo, [](SelectPostProcessViewController& b) { b.scrollEffectsRight(); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_frames_tab",
    [](const QImage& photo) {
        return browserUnderPhoto(photo,
                                 [](SelectPostProcessViewController& b) { click(b.tabButtonFrames()); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_presets_tab",
    [](const QImage& photo) {
        return browserUnderPhoto(photo, [](SelectPostProcessViewController& b) {
            auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
            if (presets.presets().empty()) {
                presets.addPreset(
                    std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning"));
                presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Cold Night"));
            }
            click(b.tabButtonPresets());
        });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_category_chosen",
    [](const QImage& photo) {
        // Calls the category list's selection handler directly, with no list shown, choosing index
        // 2.
        return browserUnderPhoto(
            photo, [](SelectPostProcessViewController& b) { b.didSelectCellAtIndex(nullptr, 2); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_search_no_match",
    [](const QImage& photo) {
        // A search text that no effect name is expected to hold.
        return browserUnderPhoto(photo,
                                 [](SelectPostProcessViewController& b) { type(b.searchField(), "zzqx"); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_favorites_none",
    [](const QImage& photo) {
        // Settings start empty in main's temporary folder, so turning on favourites shows an empty
        // list.
        return browserUnderPhoto(photo,
                                 [](SelectPostProcessViewController& b) { click(b.favoritesCheckBox()); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_effect_selected",
    [](const QImage& photo) {
        // Selects the second column; false is passed as given.
        return browserUnderPhoto(photo,
                                 [](SelectPostProcessViewController& b) { b.selectEffectIndex(1, false); });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_preset_add_dialog",
    [](const QImage& photo) {
        return presetDialogOverBrowser(photo, [](SelectPostProcessViewController& b) {
            presetsTab(b);
            // Opens the add dialog over the presets tab.
            click(b.addPresetButton());
        });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_preset_add_name_exists",
    [](const QImage& photo) {
        return presetDialogOverBrowser(photo, [](SelectPostProcessViewController& b) {
            presetsTab(b);
            click(b.addPresetButton());
            // "Cold Night" is one of the two presets presetsTab makes sure of, so pressing OK with
            // it meets a name that already exists.
            b.presetNameTextField()->setText("Cold Night");
            b.currentDialog()->okButtonClick();
        });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_preset_rename_dialog",
    [](const QImage& photo) {
        return presetDialogOverBrowser(photo, [](SelectPostProcessViewController& b) {
            presetsTab(b);
            // The first column's edit button opens the rename dialog.
            b.editButtonClickInTableViewCell(static_cast<KXTableViewCell*>(b.cellForColumnAtIndex(0)));
        });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_preset_delete_question",
    [](const QImage& photo) {
        return presetDialogOverBrowser(photo, [](SelectPostProcessViewController& b) {
            presetsTab(b);
            // The second column's delete button asks for confirmation.
            b.deleteButtonClickInTableViewCell(static_cast<KXTableViewCell*>(b.cellForColumnAtIndex(1)));
        });
    },
    waitForFades);
OPALENE_UISHEET_STATE(
    "browser_preset_cannot_add",
    [](const QImage& photo) {
        return presetDialogOverBrowser(photo, [](SelectPostProcessViewController& b) {
            // Nothing applied, so pressing add finds no look to save.
            presetsTab(b, true);
            click(b.addPresetButton());
        });
    },
    waitForFades);
