/*
 * Builds and runs the editor's effect browser panel: a bar of tabs, a category drop-down,
 * favourites, navigation, hide, frame and search controls above a horizontally scrolling strip of
 * cells. The controller is the strip's data source and delegate. It asks
 * SelectPostProcessListModel what to list and makes or reuses KXTableViewCell objects, kept in
 * _effectsCells under string keys. Changes arrive from button clicks, the search field and
 * notification observers (presets changed, effects need updating, a favourite toggled). Each
 * change drops the model caches it affects, and reloadEffectsTableView then rebuilds the strip,
 * shadows, info label and chain buttons. Every cell shares one placeholder made from the manager's
 * original photo; large photos get theirs on a background thread, and recent ones are kept for
 * reuse.
 */
#include "editor/browser/SelectPostProcessViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXVQPopoverView.h"
#include "controls/KitColours.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/VQDialog.h"
#include "controls/VQTextView.h"
#include "controls/VQTextViewRules.h"
#include "controls/ViewAlpha.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewControllerOwner.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "kernels/drawing/ARGBBitmapContext.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/HandOver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Drawing.h"
#include "platform/services/ExtensionBuild.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>

namespace {

// Tab buttons start with the unpushed image; setPushed swaps the image when a tab is chosen.
KXButton* tabButton(QWidget* parent, const char* title) {
    auto* button = new KXButton(parent);
    button->setImage(imageNamedAdditional("browser_tab_off"));
    button->setTitle(title);
    button->resize(84, 24);
    return button;
}

// Shadows start transparent; validateShadows fades one in when the strip can scroll that way.
QLabel* shadow(QWidget* parent, const char* name) {
    auto* view = new QLabel(parent);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setPixmap(QPixmap::fromImage(imageNamedAdditional(name)));
    view->setScaledContents(true);
    ViewAlpha::setAlpha(view, 0);
    return view;
}

PostProcessesManager& manager() {
    return PostProcessesManager::sharedPostProcessesManager();
}

constexpr int kStripTop = 40;

// The photo at twice the size that covers the widest cell's picture, for sharp screens too.
QImage placeholderFor(const graphics::ImagePtr& photo) {
    if (!photo || photo->width() <= 0 || photo->height() <= 0) return QImage();
    // The larger of the two factors wins, so both sides reach at least twice their target and the
    // other side overflows. Example: for a 4000×3000 photo where the height factor 208/3000 ≈
    // 0.0693 is the larger, the result is 277×208 pixels.
    const double cover =
        std::max(2.0 * (SelectPostProcessViewController::kPresetColumnWidth - 20) / photo->width(),
                 2.0 * 104 / photo->height());
    const int w = std::max(1, int(std::lround(photo->width() * cover)));
    const int h = std::max(1, int(std::lround(photo->height() * cover)));
    auto context = CreateARGBBitmapContextAlphaSkip(size_t(w), size_t(h), 0);
    if (!context) return QImage();
    uint8_t* pixels = context->data();
    // The photo is scaled into the whole context. If drawing fails, small stays null and the
    // QImage made from it below is empty.
    const bool drawn = graphics::drawImage(*context, graphics::Rect(0, 0, w, h), photo);
    const graphics::ImagePtr small =
        drawn ? graphics::Image::copy(pixels, w, h, context->rowBytes(), context->format()) : nullptr;
    context.reset();
    std::free(pixels);
    QImage image = ImageAdditional::toQImage(small);
    // A device pixel ratio of 2 makes the image paint at half its pixel size in logical units.
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace

SelectPostProcessViewController::SelectPostProcessViewController(QWidget* parent) : QWidget(parent) {
    // The browser's part of the editor window's layout, built in code.
    resize(900, kPanelHeight);
    _bottomContentView = new QWidget(this);
    _bottomContentView->setAutoFillBackground(true);
    QPalette palette = _bottomContentView->palette();
    palette.setColor(QPalette::Window, KitColours::kStripGround);
    _bottomContentView->setPalette(palette);

    _tabButtonEffects = tabButton(_bottomContentView, "Effects");
    _tabButtonFrames = tabButton(_bottomContentView, "Frames");
    _tabButtonPresets = tabButton(_bottomContentView, "Presets");
    connect(_tabButtonEffects, &QAbstractButton::clicked, this, [this] { effectsTabButtonClick(); });
    connect(_tabButtonFrames, &QAbstractButton::clicked, this, [this] { framesTabButtonClick(); });
    connect(_tabButtonPresets, &QAbstractButton::clicked, this, [this] { presetsTabButtonClick(); });

    _categoriesPopupButton = new KXButton(_bottomContentView);
    _categoriesPopupButton->setDropDown(true);
    _categoriesPopupButton->setButtonFontColor(Qt::white);
    QFont categoryFont("Helvetica");
    categoryFont.setPixelSize(12);
    _categoriesPopupButton->setFont(categoryFont);
    _categoriesPopupButton->resize(180, 24);
    connect(_categoriesPopupButton, &QAbstractButton::clicked, this,
            [this] { categoriesPopupButtonClick(); });

    _favoritesCheckBox = new KXButton(_bottomContentView);
    _favoritesCheckBox->setCheckable(true);
    _favoritesCheckBox->setImage(imageNamedAdditional("favorites_check_off"));
    _favoritesCheckBox->setAlignment(Qt::AlignLeft);
    _favoritesCheckBox->setHorizontalOffset(22);
    _favoritesCheckBox->setTitle("Favorites");
    _favoritesCheckBox->resize(104, 24);
    connect(_favoritesCheckBox, &QAbstractButton::clicked, this,
            [this] { favoritesCheckBoxClick(_favoritesCheckBox); });

    _arrowsContainerView = new QWidget(_bottomContentView);
    _arrowsContainerView->resize(56, 24);
    _scrollLeftButton = new KXButton(_arrowsContainerView);
    _scrollLeftButton->setImage(imageNamedAdditional("strip_arrow_left"));
    _scrollLeftButton->setGeometry(0, 0, 28, 24);
    _scrollRightButton = new KXButton(_arrowsContainerView);
    _scrollRightButton->setImage(imageNamedAdditional("strip_arrow_right"));
    _scrollRightButton->setGeometry(28, 0, 28, 24);
    _scrollLeftButton->setToolTip(localized("Scroll Left"));
    _scrollRightButton->setToolTip(localized("Scroll Right"));
    _scrollLeftButton->setHighlightedImageName("strip_arrow_left_hl");
    _scrollRightButton->setHighlightedImageName("strip_arrow_right_hl");
    connect(_scrollLeftButton, &QAbstractButton::clicked, this, [this] { scrollEffectsLeft(); });
    connect(_scrollRightButton, &QAbstractButton::clicked, this, [this] { scrollEffectsRight(); });

    // Previous, random and next walk the strip's list.
    const auto navigation = [this](const char* image, const char* name,
                                   void (SelectPostProcessViewController::*action)()) {
        auto* button = new KXButton(_bottomContentView);
        button->setImage(imageNamedAdditional(image));
        button->setToolTip(localized(name));
        button->setHighlightedImageName(std::string(image) + "_hl");
        button->resize(28, 24);
        connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
        return button;
    };
    _previousEffectButton =
        navigation("effect_previous", "Previous Effect",
                   &SelectPostProcessViewController::buttonShowPreviousEffectPreviewClick);
    _randomButton =
        navigation("effect_random", "Random Effect", &SelectPostProcessViewController::randomButtonClick);
    _nextEffectButton = navigation("effect_next", "Next Effect",
                                   &SelectPostProcessViewController::buttonShowNextEffectPreviewClick);

    _hidePostProcessesButton = new KXButton(_bottomContentView);
    _hidePostProcessesButton->setImage(imageNamedAdditional("strip_hide"));
    _hidePostProcessesButton->resize(28, 24);
    _hidePostProcessesButton->setToolTip(localized("Hide or Show Previews"));
    _hidePostProcessesButton->setHighlightedImageName("strip_hide_hl");
    _hidePostProcessesButton->setState(1); // pushed while the strip shows
    connect(_hidePostProcessesButton, &QAbstractButton::clicked, this,
            [this] { hidePostProcessesButtonClick(); });

    _frameButton = new KXButton(_bottomContentView);
    _frameButton->setObjectName("frameButton");
    _frameButton->setImage(imageNamedAdditional("browser_tab_off"));
    _frameButton->setTitle("Frame");
    _frameButton->resize(70, 24);
    _frameButton->setEnabled(false); // until a frame is on the photo
    connect(_frameButton, &QAbstractButton::clicked, this, [this] {
        if (_owner) _owner->frameButtonClick();
    });

    _searchField = new VQTextView(_bottomContentView);
    _searchField->setStyle(VQTextViewRules::kSearch);
    _searchField->setTextDelegate(this);
    _searchField->resize(200, 24);
    buildPresetControls();

    // Also sets _clipView through the out parameter. _clipView is later given the strip's frame
    // and watched for arrow keys.
    _postProcessesTableView = KXTableView::makeInScrollArea(_bottomContentView, &_clipView);
    _leftShadow = shadow(_bottomContentView, "strip_shadow_left");
    _rightShadow = shadow(_bottomContentView, "strip_shadow_right");
    _infoTableLabel = new QLabel(_bottomContentView);
    _infoTableLabel->setAlignment(Qt::AlignCenter);
    _infoTableLabel->setWordWrap(true);
    QFont infoFont("Helvetica");
    infoFont.setPixelSize(13);
    _infoTableLabel->setFont(infoFont);
    QPalette infoPalette = _infoTableLabel->palette();
    infoPalette.setColor(QPalette::WindowText, QColor(160, 160, 164));
    _infoTableLabel->setPalette(infoPalette);
    _infoTableLabel->hide();
    layoutViews();
    // The filter on the content view keeps the mask in step when it moves or resizes; the filter
    // on the clip view reroutes Left and Right.
    _bottomContentView->installEventFilter(this);
    _clipView->installEventFilter(this);

    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, CustomPresetsManagerPresetsDidChangeNotification,
                       &CustomPresetsManager::sharedCustomPresetsManager(),
                       [this](const auto&) { presetsDidChange(); });
    center.addObserver(this, "PostProcessesManagerNeedUpdateEffects", nullptr,
                       [this](const auto&) { reloadEffectsTableView(); });
    isStarting = true;
    validateTabButtonsImages();
    center.addObserver(this, "PostProcessFavoriteStateDidChange", nullptr,
                       [this](const auto&) { favoritesChanged(); });
    _bottomContentViewHidden = false;
    _categoriesPopupActive = false;
    // Depends on the selected tab, which starts as Effects in the model.
    _selectedCategoryIndex = _model.rememberedCategoryRow();
    // The remembered category is applied before the strip has a delegate or data source. The strip
    // is then reloaded explicitly once both are set.
    didSelectCellAtIndex(nullptr, _selectedCategoryIndex);
    _postProcessesTableView->setDelegate(this);
    _postProcessesTableView->setDataSource(this);
    _postProcessesTableView->reloadData();
    validateInfoTableLabel();
}

SelectPostProcessViewController::~SelectPostProcessViewController() {
    // Notification observers and undo actions that capture this are removed here, so none of them
    // can run on a destroyed controller.
    _currentDialog.reset();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (_undoManager) _undoManager->removeAllActionsWithTarget(this);
    _postProcessesTableView->setDelegate(nullptr);
    _postProcessesTableView->setDataSource(nullptr);
    // The popover's parent is the window, not this widget, so it is deleted explicitly.
    delete _popoverView.data();
}

void SelectPostProcessViewController::resizeEvent(QResizeEvent*) {
    layoutViews();
    validateMask();
}

bool SelectPostProcessViewController::eventFilter(QObject* watched, QEvent* event) {
    // Return in a name field confirms its dialog, as its OK button would; the field itself would
    // only end editing.
    if (event->type() == QEvent::KeyPress && watched == _presetNameTextField.data()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only while a dialog is open; otherwise the key goes on to the field.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _currentDialog) {
            okButtonClickInDialog(_currentDialog.get());
            return true;
        }
    }
    // Left and Right from the strip or a cell are the window's keys (stepping looks), not a scroll.
    if (event->type() == QEvent::KeyPress && watched == _clipView) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && window()) {
            const bool fromCell = qobject_cast<KXTableViewCell*>(QApplication::focusWidget()) != nullptr;
            // A copy is sent to the window. Its accepted flag tells whether the window used the
            // key; if not, the event falls through to normal handling.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           key->count());
            QCoreApplication::sendEvent(window(), &copy);
            if (copy.isAccepted()) {
                // The focus stays on the strip: on the look now chosen.
                if (fromCell && _selectedCell) _selectedCell->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    if (watched == _bottomContentView && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        validateMask();
    return QWidget::eventFilter(watched, event);
}

void SelectPostProcessViewController::validateMask() {
    // Only the part from the content view's top down stays in the widget's mask, so areas above a
    // lowered panel do not take this widget's mouse events. Example: with height 200 and the
    // content view at y 60, rows 60 to 199 stay in the mask.
    const int top = std::clamp(_bottomContentView->y(), 0, height());
    // An empty mask would mean none at all: a fully lowered strip keeps a one-point line instead.
    setMask(top < height() ? QRegion(0, top, width(), height() - top) : QRegion(0, height() - 1, 1, 1));
}

void SelectPostProcessViewController::layoutViews() {
    const int w = width();
    // The content view keeps its own y, which can slide it down to hide it; only its width and
    // height are set here.
    _bottomContentView->setGeometry(0, _bottomContentView->y(), w, kPanelHeight);
    _tabButtonEffects->move(10, 6);
    _tabButtonFrames->move(98, 6);
    _tabButtonPresets->move(186, 6);
    _categoriesPopupButton->move(290, 6);
    _addPresetButton->move(290, 6);
    _favoritesCheckBox->move(482, 6);
    _previousEffectButton->move(592, 6);
    _randomButton->move(620, 6);
    _nextEffectButton->move(648, 6);
    _hidePostProcessesButton->move(w - _hidePostProcessesButton->width() - 6, 6);
    _arrowsContainerView->move(_nextEffectButton->x() + _nextEffectButton->width() + 12, 6);
    _frameButton->move(_arrowsContainerView->x() + _arrowsContainerView->width() + 12, 6);
    // The search field takes what is left, up to 200 wide.
    const int searchRight = _hidePostProcessesButton->x() - 6;
    // Example: at width 1200 the hide button sits at x 1166, so searchRight is 1160. The frame
    // button ends at 826, so searchLeft = max(838, 960) = 960 and the field is 200 wide.
    const int searchLeft = std::max(_frameButton->x() + _frameButton->width() + 12, searchRight - 200);
    _searchField->setGeometry(searchLeft, 6, std::max(80, searchRight - searchLeft), 24);
    const int stripHeight = KXTableViewCell::kHeight;
    _clipView->setGeometry(0, kStripTop, w, stripHeight);
    // Only the table's height is forced; its width is left as it is.
    _postProcessesTableView->resize(_postProcessesTableView->width(), stripHeight);
    _leftShadow->setGeometry(0, kStripTop, 24, stripHeight);
    _rightShadow->setGeometry(w - 24, kStripTop, 24, stripHeight);
    _infoTableLabel->setGeometry(20, kStripTop, w - 40, stripHeight);
    _leftShadow->raise();
    _rightShadow->raise();
    _infoTableLabel->raise();
    if (services::ExtensionBuild::isOn()) trimBottomBarForExtension();
}

bool SelectPostProcessViewController::onListTab() const {
    return selectedTab() == SelectPostProcessListModel::kTabEffects ||
           selectedTab() == SelectPostProcessListModel::kTabFrames;
}

bool SelectPostProcessViewController::favoritesPushed() const {
    // State 1 means pushed.
    return _favoritesCheckBox->state() == 1;
}

void SelectPostProcessViewController::setPushed(KXButton* button, bool pushed) {
    button->setState(pushed ? 1 : 0);
    button->setImage(imageNamedAdditional(pushed ? "browser_tab_on" : "browser_tab_off"));
}

std::optional<std::string> SelectPostProcessViewController::selectedTabIdentifier() const {
    return SelectPostProcessListModel::tabIdentifier(selectedTab());
}

std::vector<PostProcess*> SelectPostProcessViewController::currentEffects() {
    // The favourites state is read from the check box on every call, before the model lists.
    _model.setFavoritesOnly(favoritesPushed());
    return _model.currentEffects(_selectedCategoryIndex);
}

// ---- Strip ----

int64_t SelectPostProcessViewController::numberOfColumns() {
    // Without an owner or its photo there is nothing to preview, so the strip has no columns.
    if (!_owner || !_owner->image()) return 0;
    if (selectedTab() == SelectPostProcessListModel::kTabPresets)
        return int64_t(_model.filteredPresets().size());
    return int64_t(currentEffects().size());
}

int64_t SelectPostProcessViewController::widthForColumnAtIndex(int64_t) {
    return selectedTab() == SelectPostProcessListModel::kTabPresets ? kPresetColumnWidth : kEffectColumnWidth;
}

void SelectPostProcessViewController::validatePlaceholder() {
    const graphics::ImagePtr source = manager().originalImage();
    // Nothing to do when the photo is unchanged and either there is no photo, a placeholder
    // exists, or one is already being made.
    if (source == _placeholderSource.lock() && (!source || !_placeholderImage.isNull() || _placeholderComing))
        return;
    _placeholderSource = source;
    _placeholderComing = false;
    // Entries whose photo has been freed are dropped first, since their weak pointers cannot
    // match.
    std::erase_if(_recentPlaceholders, [](const auto& recent) { return recent.first.expired(); });
    const auto recent = std::find_if(_recentPlaceholders.begin(), _recentPlaceholders.end(),
                                     [&](const auto& r) { return source && r.first.lock() == source; });
    if (recent != _recentPlaceholders.end()) {
        _placeholderImage = recent->second;
        // Moves the hit to the front, so the list runs from most to least recently used and
        // takePlaceholder's pop_back removes the oldest.
        std::rotate(_recentPlaceholders.begin(), recent, recent + 1);
    } else if (source && int64_t(source->width()) * source->height() >= kPlaceholderApartPixels) {
        // Reducing a whole photo takes longer than a frame: the main thread stays free for the
        // photo itself (an open's, an undo's, an apply's), and the cells take the new one when it
        // comes.
        _placeholderComing = true;
        appkit::backgroundPool().start(
            foundation::HandOver([guard = QPointer<SelectPostProcessViewController>(this), source] {
                QImage made = placeholderFor(source);
                // Queued to the application object, so takePlaceholder runs on the main thread.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    foundation::HandOver([guard, source, made = std::move(made)]() mutable {
                        if (guard) guard->takePlaceholder(source, std::move(made));
                    }),
                    Qt::QueuedConnection);
            }));
        return;
    } else {
        // Small photos (and a null one, which gives an empty image) are done at once.
        takePlaceholder(source, placeholderFor(source));
        return;
    }
    // Reached only on a hit in the recent list; the other branches update the cells through
    // takePlaceholder.
    for (auto& [key, cell] : _effectsCells)
        cell->setOriginalImage(_placeholderImage);
}

void SelectPostProcessViewController::takePlaceholder(const graphics::ImagePtr& source, QImage placeholder) {
    // A photo that changed again meanwhile has a placeholder of its own coming.
    if (source != _placeholderSource.lock()) return;
    _placeholderComing = false;
    _placeholderImage = std::move(placeholder);
    if (source && !_placeholderImage.isNull()) {
        _recentPlaceholders.insert(_recentPlaceholders.begin(), {source, _placeholderImage});
        // The list is capped at kRecentPlaceholders entries.
        if (_recentPlaceholders.size() > kRecentPlaceholders) _recentPlaceholders.pop_back();
    }
    for (auto& [key, cell] : _effectsCells)
        cell->setOriginalImage(_placeholderImage);
}

QWidget* SelectPostProcessViewController::cellForColumnAtIndex(int64_t index) {
    if (index < 0) return nullptr;
    validatePlaceholder();
    if (selectedTab() == SelectPostProcessListModel::kTabPresets) {
        const auto& presets = _model.filteredPresets();
        if (size_t(index) >= presets.size()) return nullptr;
        const std::shared_ptr<CustomPreset>& preset = presets[size_t(index)];
        // Keyed by identifier: a renamed or deleted preset cannot leave a stale cell under its name.
        const std::string key = "preset_" + preset->uuidPreset();
        // operator[] makes an empty slot for a new key, which the check below then fills.
        auto& cached = _effectsCells[key];
        // Rebuilt when the identifier now maps to a different preset object.
        if (!cached || cached->customPreset() != preset) {
            cached.reset(KXTableViewCell::makeCellWithFrame(
                QRect(0, 7, kPresetColumnWidth, KXTableViewCell::kHeight), preset));
            cached->setDelegate(this);
            cached->setOriginalImage(_placeholderImage);
        }
        // Kept under its identifier, the cell outlives a rename: it shows the name as it is now.
        cached->nameTextField()->setText(QString::fromStdString(preset->name()));
        // The tag is refreshed on every request, because a cached cell can land in another column
        // after filtering or reordering.
        cached->setCustomTag(KXTableView::kFirstTag + index);
        // Every request for a column queues its thumbnail with the manager.
        manager().pushPresetForGenerating(preset);
        return cached.get();
    }
    const std::vector<PostProcess*> effects = currentEffects();
    if (size_t(index) >= effects.size()) return nullptr;
    PostProcess* effect = effects[size_t(index)];
    // Effect cells are keyed by the effect's name; a different object under that name gets a new
    // cell.
    auto& cached = _effectsCells["post_process_" + effect->get_name()];
    if (!cached || cached->postProcess() != effect) {
        cached.reset(KXTableViewCell::makeCellWithFrame(
            QRect(0, 0, kEffectColumnWidth, KXTableViewCell::kHeight), effect));
        cached->setOriginalImage(_placeholderImage);
    }
    cached->setCustomTag(KXTableView::kFirstTag + index);
    manager().pushEffectForGenerating(effect);
    return cached.get();
}

void SelectPostProcessViewController::kxTableViewDidScroll() {
    validateShadows();
}

void SelectPostProcessViewController::reloadEffectsTableView() {
    validatePlaceholder();
    _model.dropCategoryCaches();
    // The queue keeps only what the strip shows (and one more), so visible thumbnails come first.
    const uint64_t limit = uint64_t(_postProcessesTableView->visibleCellsCount() + 1);
    manager().setMaxCountEffects(limit);
    manager().setMaxCountPresets(limit);
    _postProcessesTableView->reloadData();
    validateShadows();
    validateInfoTableLabel();
    validateChainEffectsButtons();
}

// ---- Category list ----

int SelectPostProcessViewController::kxPopoverViewTableViewWidth() {
    return _categoriesPopupButton->width();
}

QFont SelectPostProcessViewController::kxPopoverViewFont() {
    QFont font("Helvetica");
    font.setPixelSize(13);
    return font;
}

QStringList SelectPostProcessViewController::kxPopoverViewTableViewCellsArray() {
    std::vector<std::string> rows = _model.categories();
    if (selectedTab() == SelectPostProcessListModel::kTabEffects)
        rows.insert(rows.begin(), SelectPostProcessListModel::allEffectsName());
    else if (selectedTab() == SelectPostProcessListModel::kTabFrames)
        rows.insert(rows.begin(), SelectPostProcessListModel::allFramesName());
    QStringList titles;
    for (const std::string& row : rows)
        titles.push_back(QString::fromStdString(row));
    return titles;
}

int SelectPostProcessViewController::kxPopoverViewSelectedCellIndex() {
    return int(_model.rememberedCategoryRow());
}

bool SelectPostProcessViewController::hasBottomSeparatorAtIndex(KXVQPopoverView*, int index) {
    return index == 0;
}

void SelectPostProcessViewController::didSelectCellAtIndex(KXVQPopoverView*, int row) {
    _currentEffectIndex = -1;
    // Every category choice scrolls the strip back to its start.
    _postProcessesTableView->setScrollPosition(0, true);
    if (!onListTab()) {
        reselectRememberedItem();
        return;
    }
    _model.setFavoritesOnly(favoritesPushed());
    // A row the list no longer has (an older catalogue's category) is row 0.
    if (!_model.categoryForRow(row)) row = 0;
    const std::string name = _model.categoryNameForRow(row);
    _categoriesPopupButton->setTitle("    " + QString::fromStdString(name));
    _selectedCategoryIndex = row;
    reloadEffectsTableView();
    // The row is stored after the reload, under the current tab's key.
    _model.rememberCategoryRow(row);
    reselectRememberedItem();
}

void SelectPostProcessViewController::wantsRelease(KXVQPopoverView*, bool) {
    _categoriesPopupActive = false;
    if (_popoverView) {
        _popoverView->hide();
        // deleteLater defers the deletion, so the popover is not destroyed while one of its own
        // calls is still running.
        _popoverView->deleteLater();
    }
    _popoverView = nullptr;
}

void SelectPostProcessViewController::categoriesPopupButtonClick() {
    // Clicking again while the list is open closes it.
    _categoriesPopupActive = !_categoriesPopupActive;
    if (!_categoriesPopupActive) {
        wantsRelease(_popoverView, true);
        return;
    }
    // The list covers the window's content; its bottom-left corner sits 10 points above the
    // button, lower by the strip's height when the strip is partly hidden below the window's edge.
    QWidget* content = window();
    const int stripHeight = _clipView->height();
    const int visibleHeight = _bottomContentView->visibleRegion().boundingRect().height();
    const int offset = visibleHeight < stripHeight ? stripHeight + 21 : 0;
    const QPoint buttonTop = _categoriesPopupButton->mapTo(content, QPoint(0, 0));
    // The origin's y is measured up from the content's bottom. Example: with content height 600
    // and the button's top at 520, y = 600 - 520 + 10 = 90 when no offset applies.
    const QPointF origin(buttonTop.x(), content->height() - buttonTop.y() + 10 - offset);
    auto* popover = new KXVQPopoverView(content->rect(), origin, content);
    popover->setObjectName("categoriesPopover");
    popover->setDelegate(this);
    popover->setDataSource(this);
    _popoverView = popover;
    popover->raise();
    popover->show();
}

// ---- Filter, tabs, favourites ----

void SelectPostProcessViewController::textDidChangeInTextView(VQTextView* textView) {
    if (textView == _searchField) setFilterString(_searchField->text().toStdString());
}

void SelectPostProcessViewController::setFilterString(const std::optional<std::string>& text) {
    // Nothing happens when the filter is unchanged; otherwise the model has already dropped its
    // caches.
    if (!_model.setFilterString(text)) return;
    _selectedCategoryIndex = _model.rememberedCategoryRow();
    didSelectCellAtIndex(nullptr, _selectedCategoryIndex);
    reloadEffectsTableView();
    favoritesChanged();
    validateChainEffectsButtons();
}

void SelectPostProcessViewController::selectTab(int32_t tab) {
    const int32_t old = selectedTab();
    if (tab == old) return;
    // The undo action calls selectTab with the old tab, which registers its own undo in turn, so
    // redo works too.
    if (_undoManager) _undoManager->registerUndo(this, [this, old] { selectTab(old); });
    if (_owner) _owner->validateUndoRedoButtonsState();
    if (_owner) _owner->newTabSelected(tab);
    saveCurrentTabScrollPosition();
    _model.setSelectedTab(tab);
    validateTabButtonsImages();
    if (_currentEffectIndex < 0 && _owner) _owner->setTool(0);
    // No thumbnail of the old tab starts while the new tab's columns queue theirs.
    const bool generating = manager().isGeneratingOn();
    manager().setGeneratingOn(false);
    reloadEffectsTableView();
    validateChainEffectsButtons();
    // Generation is turned back on only if it was on before.
    if (generating) manager().setGeneratingOn(true);
    restoreCurrentTabScrollPosition();
    validateInfoTableLabel();
}

void SelectPostProcessViewController::effectsTabButtonClick() {
    setPushed(_tabButtonEffects, true);
    selectTab(SelectPostProcessListModel::kTabEffects);
}

void SelectPostProcessViewController::framesTabButtonClick() {
    setPushed(_tabButtonFrames, true);
    selectTab(SelectPostProcessListModel::kTabFrames);
    if (_owner)
        if (PostProcess* frame = _owner->currentFrameEffect())
            _selectedItemsNames["Frames"] = frame->get_name();
}

void SelectPostProcessViewController::presetsTabButtonClick() {
    setPushed(_tabButtonPresets, true);
    selectTab(SelectPostProcessListModel::kTabPresets);
}

void SelectPostProcessViewController::validateTabButtonsImages() {
    int64_t row = 0;
    switch (selectedTab()) {
    case SelectPostProcessListModel::kTabPresets:
        setPushed(_tabButtonEffects, false);
        setPushed(_tabButtonFrames, false);
        setPushed(_tabButtonPresets, true);
        _categoriesPopupButton->hide();
        _favoritesCheckBox->hide();
        _addPresetButton->show();
        // Presets has no category rows, so the index goes back to 0.
        _selectedCategoryIndex = 0;
        break;
    case SelectPostProcessListModel::kTabEffects:
    case SelectPostProcessListModel::kTabFrames: {
        const bool effects = selectedTab() == SelectPostProcessListModel::kTabEffects;
        setPushed(_tabButtonEffects, effects);
        setPushed(_tabButtonFrames, !effects);
        setPushed(_tabButtonPresets, false);
        _categoriesPopupButton->show();
        _favoritesCheckBox->show();
        _addPresetButton->hide();
        // The drop-down is disabled when the tab lists nothing under the current favourites state
        // and filter.
        _categoriesPopupButton->setEnabled(!_model.postProcessesFavorite(favoritesPushed(), true).empty());
        _model.setFavoritesOnly(favoritesPushed());
        row = _selectedCategoryIndex = _model.rememberedCategoryRow();
        break;
    }
    default:
        return;
    }
    // Every tab but an unknown one re-applies its row here, which reloads the strip.
    didSelectCellAtIndex(nullptr, row);
}

void SelectPostProcessViewController::favoritesCheckBoxClick(QObject* sender) {
    if (sender != _favoritesCheckBox) return;
    _favoritesCheckBox->setImage(
        imageNamedAdditional(favoritesPushed() ? "favorites_check_on" : "favorites_check_off"));
    _model.setFavoritesOnly(favoritesPushed());
    // Every model cache is dropped, because every list depends on the favourites state.
    _model.dropPresets();
    _model.dropCategoryLists();
    _model.dropCategoryCaches();
    _selectedCategoryIndex = _model.rememberedCategoryRow();
    didSelectCellAtIndex(nullptr, _selectedCategoryIndex);
    reloadEffectsTableView();
    favoritesChanged();
    validateChainEffectsButtons();
}

void SelectPostProcessViewController::favoritesChanged() {
    if (onListTab()) {
        _categoriesPopupButton->show();
        _categoriesPopupButton->setEnabled(!_model.postProcessesFavorite(favoritesPushed(), true).empty());
    } else if (selectedTab() == SelectPostProcessListModel::kTabPresets) {
        _categoriesPopupButton->hide();
    }
}

void SelectPostProcessViewController::presetsDidChange() {
    _model.dropPresets();
    validateInfoTableLabel();
}

void SelectPostProcessViewController::validateInfoTableLabel() {
    const char* message = nullptr;
    // Unfiltered on purpose: a search that hides every favourite does not bring up the
    // no-favourites message.
    const bool noFavourites =
        favoritesPushed() && onListTab() && _model.postProcessesFavorite(true, false).empty();
    if (noFavourites && selectedTab() == SelectPostProcessListModel::kTabEffects)
        message = "kStringInfoLabelHaveNotFavorites";
    else if (noFavourites && selectedTab() == SelectPostProcessListModel::kTabFrames)
        message = "kStringInfoLabelHaveNotFrames";
    else if (selectedTab() == SelectPostProcessListModel::kTabPresets && _model.filteredPresets().empty())
        message =
            "You have no custom users presets. To create new custom preset press \"+Add Preset\" button.";
    // Each message is a localisation key, shown translated.
    if (message) _infoTableLabel->setText(localized(message));
    _infoTableLabel->setVisible(message != nullptr);
}

void SelectPostProcessViewController::validateShadows() {
    ViewAlpha::setAlpha(_leftShadow, _postProcessesTableView->canScrollLeft() ? 1 : 0, true);
    ViewAlpha::setAlpha(_rightShadow, _postProcessesTableView->canScrollRight() ? 1 : 0, true);
}

void SelectPostProcessViewController::scrollEffectsLeft() {
    _postProcessesTableView->scrollLeft();
    validateShadows();
}

void SelectPostProcessViewController::scrollEffectsRight() {
    _postProcessesTableView->scrollRight();
    validateShadows();
}

void SelectPostProcessViewController::saveCurrentTabScrollPosition() {
    if (const auto id = selectedTabIdentifier())
        _tabScrollPositions[*id] = _postProcessesTableView->scrollPosition();
}

void SelectPostProcessViewController::restoreCurrentTabScrollPosition() {
    double x = 0;
    if (const auto id = selectedTabIdentifier())
        if (const auto found = _tabScrollPositions.find(*id); found != _tabScrollPositions.end())
            x = found->second;
    // A tab not seen before starts scrolled to 0.
    _postProcessesTableView->setScrollPosition(int(x), true);
}

void SelectPostProcessViewController::validateFrameButton(bool frameShown, bool frameHidden) {
    setPushed(_frameButton, frameShown);
    // The button stays enabled while a frame is on the photo, whether that frame is shown or
    // hidden.
    _frameButton->setEnabled(frameShown || frameHidden);
}

void SelectPostProcessViewController::cleanSelectedItems() {
    // Forgets the remembered item for the current tab only, then empties the search field.
    if (const auto id = selectedTabIdentifier()) _selectedItemsNames.erase(*id);
    _searchField->clearSearchField();
}
