// The browser's selection: a click on a column, next, previous and random, each undoable, the
// remembered item selected again after the lists change, the effect centre from a click on the
// preview, and the strip collapsed and expanded.
#include "controls/KXButton.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/SelectPostProcessViewControllerOwner.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "kernels/Random.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/services/KXStatistics.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Effects are looked up by name through this one shared manager.
PostProcessesManager& manager() {
    return PostProcessesManager::sharedPostProcessesManager();
}

} // namespace

// Moves the highlight to cell and unhighlights the previous one; cell must not be null.
void SelectPostProcessViewController::highlight(KXTableViewCell* cell) {
    if (_selectedCell && _selectedCell != cell) _selectedCell->setSelected(false);
    _selectedCell = cell;
    cell->setSelected(true);
}

void SelectPostProcessViewController::didSelectColumnAtIndex(KXTableView*, int64_t index) {
    // The index comes from a click, or from selectEffectIndex and randomButtonClick, which pass no
    // table view.
    auto* cell = static_cast<KXTableViewCell*>(cellForColumnAtIndex(index));
    // A click past the last column selects nothing: the selection and its index stay as they are,
    // and no undo step is left that would toggle the current item off.
    if (!cell) return;
    const int64_t old = _currentEffectIndex;
    // Undo is registered before the index changes, so it returns to the old index. Example: with
    // nothing selected (−1), click column 5. Undo calls selectEffectIndex(−1), which reads the
    // current index 5 and clicks column 5 again; being selected, that column turns off.
    if (_undoManager) _undoManager->registerUndo(this, [this, old] { selectEffectIndex(old, true); });
    if (_owner) _owner->validateUndoRedoButtonsState();
    _currentEffectIndex = index;
    const bool frames = selectedTab() == SelectPostProcessListModel::kTabFrames;
    // A click on the selected cell toggles it off. The sidebar is told it closed, the tool returns
    // to 0, the index goes to −1 and the remembered names are cleaned.
    if (cell == _selectedCell) {
        cell->setSelected(false);
        _selectedCell = nullptr;
        foundation::NotificationCenter::defaultCenter().postNotificationName("effectsSidebarStateWasChanged",
                                                                             foundation::Value(false));
        // _deselecting is true only during setTool(0), so anything reading it inside that call
        // sees a deselection rather than a new tool.
        _deselecting = true;
        if (_owner) _owner->setTool(0);
        _deselecting = false;
        _currentEffectIndex = -1;
        cleanSelectedItems();
        if (frames && _owner) _owner->frameButtonClick();
    } else {
        highlight(cell);
        if (PostProcess* effect = cell->postProcess()) {
            // The tab's scroll position is saved before the owner previews the effect.
            saveCurrentTabScrollPosition();
            if (_owner) _owner->selectPostProcess(effect);
            if (frames) {
                // Only frames are counted in statistics. Each tab remembers its last item by name,
                // under "Frames", "Effects" or "Presets", for reselectRememberedItem.
                services::KXStatistics::useFrame(effect->get_name());
                _selectedItemsNames["Frames"] = effect->get_name();
            } else {
                _selectedItemsNames["Effects"] = effect->get_name();
            }
            if (_owner) _owner->showEffectsSidebar();
        } else if (const auto& preset = cell->customPreset()) {
            if (_owner) _owner->selectPreset(preset);
            _selectedItemsNames["Presets"] = preset->name();
        }
        validateChainEffectsButtons();
        // Effects that take a centre switch the image view to the crosshair, matching
        // needsToShowCrosshairCursor.
        if (cell->postProcess() && cell->postProcess()->isCenterSupported() && _owner)
            _owner->forceCustomCursorSet();
    }
    // Reached on both the select path and the deselect path.
    if (_owner) _owner->stopEffectCenterProgress();
}

void SelectPostProcessViewController::selectEffectIndex(int64_t index, bool scroll) {
    // The filter string is reset before the column is clicked.
    setFilterString(std::nullopt);
    // An index of −1 means the current index, so calling this with −1 clicks the selected column
    // again and deselects it. deselectCurrentEffect relies on that.
    if (index == -1) index = _currentEffectIndex;
    didSelectColumnAtIndex(nullptr, index);
    if (scroll) scrollToCellToSelectedIndex();
}

void SelectPostProcessViewController::deselectCurrentEffect() {
    if (_currentEffectIndex >= 0) selectEffectIndex(-1, true);
}

// Drops the highlight without an undo step or an owner call. Next stays on, so the next step goes
// from −1 to column 0.
void SelectPostProcessViewController::deselectAll() {
    if (!_selectedCell) return;
    _selectedCell->setSelected(false);
    _selectedCell = nullptr;
    _currentEffectIndex = -1;
    _nextEffectButton->setEnabled(true);
    _previousEffectButton->setEnabled(false);
}

void SelectPostProcessViewController::showChoice(PostProcess* effect,
                                                 const std::shared_ptr<CustomPreset>& preset) {
    // On the Presets tab the item is found in the filtered presets; on the other tabs it is found
    // in currentEffects. A choice not in the shown list clears the selection.
    int64_t index = -1;
    if (preset && selectedTab() == SelectPostProcessListModel::kTabPresets) {
        const auto& presets = _model.filteredPresets();
        const auto found = std::find(presets.begin(), presets.end(), preset);
        if (found != presets.end()) index = found - presets.begin();
    } else if (effect && selectedTab() != SelectPostProcessListModel::kTabPresets) {
        const std::vector<PostProcess*> effects = currentEffects();
        const auto found = std::find(effects.begin(), effects.end(), effect);
        if (found != effects.end()) index = found - effects.begin();
    }
    auto* cell = index >= 0 ? static_cast<KXTableViewCell*>(cellForColumnAtIndex(index)) : nullptr;
    if (!cell) {
        deselectAll();
        return;
    }
    highlight(cell);
    _currentEffectIndex = index;
    // No undo step or owner call is made: this only mirrors a choice made elsewhere.
    if (preset)
        _selectedItemsNames["Presets"] = preset->name();
    else
        _selectedItemsNames[selectedTab() == SelectPostProcessListModel::kTabFrames ? "Frames" : "Effects"] =
            effect->get_name();
    validateChainEffectsButtons();
}

void SelectPostProcessViewController::makeEffectsChainEnabled(bool enabled) {
    _nextEffectButton->setEnabled(enabled);
    _previousEffectButton->setEnabled(enabled);
    _randomButton->setEnabled(enabled);
}

void SelectPostProcessViewController::validateChainEffectsButtons() {
    const int64_t n = numberOfColumns();
    // Previous turns off at tag kFirstTag, and next at n + kFirstTag − 1; with 10 columns that is
    // kFirstTag + 9. With no selection the tag is 0.
    const int64_t tag = _selectedCell ? _selectedCell->tag() : 0;
    _previousEffectButton->setEnabled(tag != KXTableView::kFirstTag);
    _nextEffectButton->setEnabled(tag != n + KXTableView::kFirstTag - 1);
    // isStarting forces next on once, at the first validation, then clears itself.
    if (isStarting) {
        _nextEffectButton->setEnabled(true);
        isStarting = false;
    }
    // With no selection, next is on and previous off, whatever the tags gave.
    if (!_selectedCell) {
        _nextEffectButton->setEnabled(true);
        _previousEffectButton->setEnabled(false);
    }
    // Later lines win: with one column or none, all three buttons end off.
    if (n <= 1) makeEffectsChainEnabled(false);
    _randomButton->setEnabled(n > 1);
}

// Selects the column at _currentEffectIndex as a click would, but without toggling, an undo step
// or the sidebar. A missing column changes nothing.
void SelectPostProcessViewController::handleChainEffectsSelection() {
    auto* cell = static_cast<KXTableViewCell*>(cellForColumnAtIndex(_currentEffectIndex));
    if (!cell) return;
    highlight(cell);
    if (PostProcess* effect = cell->postProcess()) {
        if (_owner) _owner->selectPostProcess(effect);
        _selectedItemsNames[selectedTab() == SelectPostProcessListModel::kTabFrames ? "Frames" : "Effects"] =
            effect->get_name();
    } else if (const auto& preset = cell->customPreset()) {
        if (_owner) _owner->selectPreset(preset);
        _selectedItemsNames["Presets"] = preset->name();
    }
}

// Selects the stepped-to column, then scrolls left or right when less than one column's width of
// it shows.
void SelectPostProcessViewController::showSteppedSelection(int64_t columnWidth) {
    handleChainEffectsSelection();
    KXTableView* strip = _postProcessesTableView;
    if (_selectedCell && !_bottomContentViewHidden) {
        const int x = strip->scrollPosition(), w = _clipView->viewport()->width();
        const QRect visible = _selectedCell->geometry().intersected(QRect(x, 0, w, strip->height()));
        if (visible.width() < columnWidth) {
            if (x > _selectedCell->x())
                strip->scrollLeft();
            else
                strip->scrollRight();
        }
    }
    validateShadows();
    // With no selection, a cell off the strip, or the strip collapsed, the position is set
    // straight to index × columnWidth.
    if (!_selectedCell || !_selectedCell->parentWidget() || _bottomContentViewHidden)
        strip->setScrollPosition(int(_currentEffectIndex * columnWidth), true);
}

void SelectPostProcessViewController::buttonShowNextEffectPreviewClick() {
    // The undo of next is previous, and the undo of previous is next. Each registers the other in
    // turn, so redo follows the same path.
    if (_undoManager) _undoManager->registerUndo(this, [this] { buttonShowPreviousEffectPreviewClick(); });
    if (_owner) _owner->validateUndoRedoButtonsState();
    if (!_nextEffectButton->isEnabled() || (_owner && _owner->imageViewIsDisabled())) return;
    const int64_t w = widthForColumnAtIndex(_currentEffectIndex);
    const int64_t last = numberOfColumns() - 1;
    // Clamps the index: −1 becomes 0 and the last column stays last. An index past a list that
    // shrank drops to its end; with 10 columns, 12 becomes 9.
    if (_currentEffectIndex < last)
        ++_currentEffectIndex;
    else if (_currentEffectIndex > last)
        _currentEffectIndex = last;
    // All columns are taken to share the current one's width. Example: width 100 and new index 7
    // give x 700. With the strip at 0 and 500 wide, that is out of view, so the index goes back to
    // 6 and the strip scrolls to 600.
    const int64_t x = _currentEffectIndex * w;
    const int64_t X = _postProcessesTableView->scrollPosition(), W = _clipView->viewport()->width();
    if (x <= X + W && X <= x + 1) {
        showSteppedSelection(w);
        validateChainEffectsButtons();
    } else {
        // The selection is out of view: this press only brings it into view.
        --_currentEffectIndex;
        _postProcessesTableView->setScrollPosition(int(_currentEffectIndex * w), true);
        validateChainEffectsButtons();
    }
}

void SelectPostProcessViewController::buttonShowPreviousEffectPreviewClick() {
    if (_undoManager) _undoManager->registerUndo(this, [this] { buttonShowNextEffectPreviewClick(); });
    if (_owner) _owner->validateUndoRedoButtonsState();
    if (!_previousEffectButton->isEnabled() || (_owner && _owner->imageViewIsDisabled())) return;
    const int64_t w = widthForColumnAtIndex(_currentEffectIndex);
    // −1 becomes 0, and 0 stays 0.
    if (_currentEffectIndex >= 1)
        --_currentEffectIndex;
    else if (_currentEffectIndex == -1)
        _currentEffectIndex = 0;
    // The view test uses the cell selected before the step, at its own x; with nothing selected it
    // uses 0.
    const int64_t cx = _selectedCell ? _selectedCell->x() : 0;
    const int64_t X = _postProcessesTableView->scrollPosition(), W = _clipView->viewport()->width();
    if (cx <= X + W && X <= cx + 1) {
        showSteppedSelection(w);
        validateChainEffectsButtons();
    } else {
        // The step is taken back, and the strip scrolls to the unchanged index.
        ++_currentEffectIndex;
        _postProcessesTableView->setScrollPosition(int(_currentEffectIndex * w), true);
    }
}

void SelectPostProcessViewController::randomButtonClick() {
    const int64_t n = numberOfColumns();
    // With fewer than two columns no other column exists to draw.
    if (n < 2) return;
    // Seeded from the clock's seconds on each press.
    Random::seed(uint64_t(std::time(nullptr)));
    const int64_t current = _currentEffectIndex;
    int64_t drawn = current;
    // Draws until the column differs from the current one; n ≥ 2 means another column exists.
    while (drawn == current)
        drawn = int64_t(Random::random()) % n;
    // The selection records its own undo step (back to `current`). Undo stays on: the tool the
    // choice leaves records its steps too (the rotate tool's pending turns become the photo's).
    didSelectColumnAtIndex(nullptr, drawn);
    scrollToCellToSelectedIndex();
}

// Centres the selected column. Example: width 120 and index 4 give centre 540; a 600-wide viewport
// then scrolls to 240.
void SelectPostProcessViewController::scrollToCellToSelectedIndex() {
    const int64_t w = widthForColumnAtIndex(_currentEffectIndex);
    const int64_t centre = _currentEffectIndex * w + w / 2;
    const double visible = _clipView->viewport()->width();
    _postProcessesTableView->setScrollPosition(int(std::lround(double(centre) - visible / 2)), true);
}

void SelectPostProcessViewController::scrollToSelectedEffectIfNeaded() {
    if (_currentEffectIndex >= 0) scrollToCellToSelectedIndex();
}

// The height the panel takes, or 0 while collapsed.
int64_t SelectPostProcessViewController::appButtomContentViewHeight() const {
    return _bottomContentViewHidden ? 0 : int64_t(_bottomContentView->height());
}

bool SelectPostProcessViewController::needsToShowCrosshairCursor() const {
    return _selectedCell && _selectedCell->postProcess() && _selectedCell->postProcess()->isCenterSupported();
}

void SelectPostProcessViewController::reselectRememberedItem() {
    // Each tab's remembered name is found by the tab's identifier; with no identifier, nothing
    // happens.
    const auto key = selectedTabIdentifier();
    if (!key) return;
    const auto remembered = _selectedItemsNames.find(*key);
    const int64_t n = numberOfColumns();
    int64_t index = -1;
    // Presets are found by name through the manager, then in the filtered list. With no remembered
    // preset, the preview is cleared.
    if (selectedTab() == SelectPostProcessListModel::kTabPresets) {
        const auto& presets = _model.filteredPresets();
        std::shared_ptr<CustomPreset> preset;
        if (remembered != _selectedItemsNames.end())
            preset = CustomPresetsManager::sharedCustomPresetsManager().presetWithName(remembered->second);
        if (preset) {
            const auto found = std::find(presets.begin(), presets.end(), preset);
            if (found != presets.end())
                if (auto* cell = static_cast<KXTableViewCell*>(cellForColumnAtIndex(found - presets.begin())))
                    highlight(cell);
            // The owner previews the remembered preset even when it is filtered out of the strip.
            if (_owner) _owner->selectPreset(preset);
        } else if (_owner) {
            _owner->clearPreviewImage();
        }
        if (_selectedCell && _selectedCell->customPreset()) {
            const auto found = std::find(presets.begin(), presets.end(), _selectedCell->customPreset());
            if (found != presets.end()) index = found - presets.begin();
        }
        // The index follows the highlighted cell, or is −1 when that cell holds no preset or is
        // not in the list.
        _currentEffectIndex = index;
        if (index >= 0) {
            validateChainEffectsButtons();
        } else if (n >= 2) {
            _nextEffectButton->setEnabled(true);
            _previousEffectButton->setEnabled(false);
        }
        return;
    }
    const std::vector<PostProcess*> effects = currentEffects();
    if (remembered != _selectedItemsNames.end()) {
        // The owner then previews whichever effect cell is highlighted after the search.
        if (PostProcess* effect = manager().postProcessWithName(remembered->second)) {
            const auto found = std::find(effects.begin(), effects.end(), effect);
            if (found != effects.end())
                if (auto* cell = static_cast<KXTableViewCell*>(cellForColumnAtIndex(found - effects.begin())))
                    highlight(cell);
            if (_owner && _selectedCell && _selectedCell->postProcess())
                _owner->selectPostProcess(_selectedCell->postProcess());
        }
    }
    if (_selectedCell && _selectedCell->postProcess()) {
        const auto found = std::find(effects.begin(), effects.end(), _selectedCell->postProcess());
        if (found != effects.end()) index = found - effects.begin();
    }
    _currentEffectIndex = index;
    if (index >= 0) {
        validateChainEffectsButtons();
    } else if (n >= 2) {
        _nextEffectButton->setEnabled(true);
        _previousEffectButton->setEnabled(false);
    } else {
        // With one column or none, next, previous and random are all off.
        makeEffectsChainEnabled(false);
    }
}

void SelectPostProcessViewController::previewClickedAtPoint(QPointF point, QRectF previewFrame) {
    const graphics::ImagePtr image = _owner ? _owner->image() : nullptr;
    PostProcess* effect = _selectedCell ? _selectedCell->postProcess() : nullptr;
    // Without an effect nothing would render and stop the spinner; without a picture there is no
    // scale to measure by.
    if (!effect || !image || image->width() <= 0 || image->height() <= 0 || previewFrame.height() <= 0)
        return;
    // Example: an image 3000 × 2000 in a 500-high preview gives scale 0.25. A click at (100, 100)
    // maps to image (400, 1600), counted from the bottom, and is stored as centre (0.133, 0.8).
    const float scale = float(previewFrame.height() / image->height());
    const double x = point.x() / scale, y = (previewFrame.height() - point.y()) / scale;
    // The spinner starts before the new centre is set and the preview is rendered again.
    _owner->startEffectCenterProgress();
    effect->setEffectCenter(graphics::Point{x / image->width(), y / image->height()});
    _owner->slidersDidChange();
}

void SelectPostProcessViewController::previewDoubleClickedWithActionString(const std::string&) {
    hidePostProcessesButtonClick();
}

void SelectPostProcessViewController::hidePostProcessesButtonClick() {
    // State 1 on the hide button means expanded, and 0 means collapsed.
    _bottomContentViewHidden = !_bottomContentViewHidden;
    if (_bottomContentViewHidden) {
        hidePostProcessesPreviewsAnimated(true, false);
        _hidePostProcessesButton->setState(0);
    } else {
        _hidePostProcessesButton->setState(1);
        showPostProcessesPreviewsAnimated(true);
    }
    if (_owner) _owner->zoomImageViewToFit(true);
    // The strip reloads in both directions, and the info label is checked against it.
    _postProcessesTableView->reloadData();
    validateInfoTableLabel();
}

void SelectPostProcessViewController::moveBottomContentView(int y, bool animated) {
    // The panel's model position is set at once; the screen follows through an animation.
    const QRect target(0, y, width(), _bottomContentView->height());
    // Without animation, or while the browser isn't shown, the panel jumps to its place at once.
    if (!animated || !isVisible()) {
        _bottomContentView->setGeometry(target);
        return;
    }
    // The animation belongs to the panel and deletes itself when it ends.
    auto* slide = new QPropertyAnimation(_bottomContentView, "geometry", _bottomContentView);
    slide->setDuration(250);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SelectPostProcessViewController::hidePostProcessesPreviewsAnimated(bool animated, bool fully) {
    saveCurrentTabScrollPosition();
    // Example: a 100-high strip gives h 121, so the panel moves down 106 and the owner's margin
    // becomes the panel height − 121. With fully set, h is the panel height + 15 instead.
    const int h = fully ? _bottomContentView->height() + 15 : _clipView->height() + 21;
    // Down by h - 15 (y-up 15 - h): only the bar above the strip stays in view.
    moveBottomContentView(h - 15, animated);
    if (_owner) {
        _owner->setImageViewBottomMargin(_bottomContentView->height() - h);
        _owner->zoomImageViewToFit(true);
    }
}

void SelectPostProcessViewController::showPostProcessesPreviewsAnimated(bool animated) {
    // The hide button let go is the user's collapsed strip: it stays collapsed until that button
    // brings it back.
    if (_hidePostProcessesButton->state() == 0) {
        // The flag is set before hiding, so it matches the released button.
        _bottomContentViewHidden = true;
        hidePostProcessesPreviewsAnimated(true, false);
    } else {
        _bottomContentViewHidden = false;
        moveBottomContentView(0, animated);
        if (_owner) {
            _owner->setImageViewBottomMargin(_bottomContentView->height());
            _owner->zoomImageViewToFit(animated);
        }
    }
    // In both cases the buttons are checked, the strip reloads, and the saved scroll position is
    // restored after the reload.
    validateChainEffectsButtons();
    reloadEffectsTableView();
    restoreCurrentTabScrollPosition();
}
