/*
 * Builds and drives an adjustments panel: labelled sliders in four tabbed groups, a levels control
 * with black, white and gamma handles over a histogram, and buttons for apply, cancel, mask
 * painting and mask visibility. Slider ranges and starting values come from the effect's parameter
 * list in validateSliders. Every user change stores a code in _activeSlider, then calls the
 * delegate's slidersDidChange, so the editor can tell which adjustment moved. Histogram counts are
 * built on a background pool and come back through a QFutureWatcher to showHistogram; the Auto
 * button derives black and white points from them. While values are set from code,
 * _noNeedReloadPreview is raised so the levels callbacks skip their gamma-knob work.
 */
#include "editor/SuperFilterToolbarViewController.h"

#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/KitColours.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "editor/HistogramSlider.h"
#include "editor/HistogramView.h"
#include "editor/SuperFilterToolbarViewControllerDelegate.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/HandOver.h"
#include "platform/services/KXSLocalization.h"
#include "platform/services/KXStatistics.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPromise>
#include <QTimer>
#include <QTransform>
#include <cmath>
#include <cstdio>

namespace {

// With QtWarningMsg as the default level, the qCDebug line in the auto-adjust handler prints
// nothing until debug output is enabled for this category.
Q_LOGGING_CATEGORY(lcAdjustments, "opalene.adjustments", QtWarningMsg)

// Parameter index, view tag (0: none), caption, and the action code each slider sends.
struct AdjustmentSlider {
    // Index into the effect's parameter list. Brightness takes parameter 13, skipping 11 and 12,
    // which validateSliders reads as the levels black and white points; 19 is gamma.
    int parameter;
    int tag;
    const char* caption;
    // Stored in _activeSlider when the slider moves. The levels control uses 12, 13 and 20, so no
    // slider code collides with those. Exposure sends 17 and noise reduction 18, out of row order.
    int code;
    // Passed to setShowNegativeValue. validateSliders later forces it off for the shadows,
    // highlights, sharpen and denoise sliders whatever this holds.
    bool negative;
};
// Indexed by SliderIndex, so its order must match that enum: entry 14 is noise reduction
// (kDenoiseSlider), 15 its radius, 16 exposure.
constexpr AdjustmentSlider kSliders[SuperFilterToolbarViewController::kSliderCount] = {
    {0, 20, "Red", 1, true},
    {1, 21, "Green", 2, true},
    {2, 22, "Blue", 3, true},
    {3, 23, "Contrast", 4, true},
    {4, 24, "Saturation", 5, true},
    {5, 25, "Hue", 6, true},
    {6, 26, "Temperature", 7, true},
    {7, 27, "Shadows", 8, false},
    {8, 28, "Shadow Width", 9, false},
    {9, 29, "Highlights", 10, false},
    {10, 30, "Highlight Width", 11, false},
    {13, 31, "Brightness", 14, true},
    {14, 0, "Sharpen", 15, false},
    {15, 0, "Sharpen Radius", 16, false},
    {16, 0, "Noise Reduction", 18, false},
    {17, 0, "Noise Radius", 19, false},
    {18, 0, "Exposure", 17, true},
};
// Rows of each group, by slider index.
const std::vector<int> kAdjustRows = {0, 1, 2, 3, 4, 5, 6, 11, 16};
// Slider indices, not parameters, so the adjust group can hold brightness (11) and exposure (16)
// after the colour rows.
const std::vector<int> kShadowsRows = {7, 8, 9, 10};
// The sharpen tab also carries the noise-reduction pair (14, 15), which sliderValueChanged keeps
// mutually exclusive with sharpening.
const std::vector<int> kSharpenRows = {12, 13, 14, 15};
// Base image names, in Tab enum order; selectTab and turnOffAllTabs append "_on" or "_off".
const char* const kTabImages[4] = {"adjusters", "levels", "sharpen", "shadows"};
const char* const kTabTitles[4] = {"Adjust", "Levels", "Sharpen", "Shadows"};

// Groups start 74 points down and rows are 19 apart. The nine adjust rows put the last one at y =
// 8 × 19 = 152, ending at 168 inside the 182-point group.
constexpr int kGroupTop = 74, kRowHeight = 19;
// In the constructor the control's y becomes 182 − 8 − 96 = 78 for the 182-point levels group.
const QRectF kLevelsFrame(23, 0, 314, 96); // y-up inside the levels group

// Creates a label owned by its Qt parent, with a Helvetica font at the given pixel size, the kit
// label colour, and left, vertically centred alignment.
QLabel* caption(QWidget* parent, const QString& text, QRect frame, int pixelSize = 11) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(frame);
    QFont font("Helvetica");
    font.setPixelSize(pixelSize);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, KitColours::kLabel);
    l->setPalette(palette);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

// Creates a titled KXButton owned by its Qt parent at a fixed frame.
KXButton* button(QWidget* parent, const char* title, QRect frame) {
    auto* b = new KXButton(parent);
    b->setGeometry(frame);
    b->setTitle(title);
    return b;
}

} // namespace

// Tabs and groups are built first, because addRows and the levels control place their widgets
// inside _groups. The sliders get no range here; validateSliders sets one once the parameters are
// known.
SuperFilterToolbarViewController::SuperFilterToolbarViewController(QWidget* parent) : QWidget(parent) {
    // The "SuperFilterToolbarView" layout, built in code.
    resize(kWidth, kHeight);
    // The 15-pixel title label, then recoloured lighter and made bold, unlike the other captions.
    _filterNameTextField = caption(this, QString(), QRect(16, 10, 240, 24), 15);
    QPalette light = _filterNameTextField->palette();
    light.setColor(QPalette::WindowText, QColor(230, 230, 232));
    _filterNameTextField->setPalette(light);
    QFont bold = _filterNameTextField->font();
    bold.setBold(true);
    _filterNameTextField->setFont(bold);

    // Each lambda captures t by value, so each tab button selects its own tab. All four groups
    // share one frame and overlap; selectTab shows only one.
    for (int t = 0; t < 4; ++t) {
        KXButton* tab = button(this, kTabTitles[t], QRect(16 + t * 83, 42, 80, 22));
        tab->setImage(imageNamedAdditional(std::string(kTabImages[t]) + "_off"));
        connect(tab, &QAbstractButton::clicked, this, [this, t] { selectTab(Tab(t)); });
        _tabButtons[size_t(t)] = tab;
        auto* group = new QWidget(this);
        // Height 300 − 74 − 44 = 182, which leaves the bottom 44 points for the button row at
        // kHeight − 36.
        group->setGeometry(0, kGroupTop, kWidth, kHeight - kGroupTop - 44);
        _groups[size_t(t)] = group;
    }
    // y follows a slider's row within its group, but the slider is stored at its table index.
    // _sliders is therefore indexed by SliderIndex whichever group holds it: Highlights (9) is row
    // 2 of the shadows group, so y = 38.
    const auto addRows = [this](QWidget* group, const std::vector<int>& rows) {
        for (size_t row = 0; row < rows.size(); ++row) {
            const AdjustmentSlider& spec = kSliders[rows[row]];
            const int y = int(row) * kRowHeight;
            QLabel* title = caption(
                group,
                QString::fromStdString(services::KXSLocalization::localizedStringForKey(spec.caption, "")),
                QRect(16, y, 96, 16));
            auto* slider = new KXSlider(group);
            // Each slider starts at x 112 and is 360 − 124 = 236 points wide, leaving 12 on the
            // right.
            slider->setGeometry(112, y, kWidth - 112 - 12, 16);
            slider->setValueTextFieldWidthNumber(36);
            slider->validateSlider();
            slider->setDelegate(title);
            slider->setShowNegativeValue(spec.negative);
            const int index = rows[row];
            // The captured index lets sliderValueChanged look up the slider's action code in
            // kSliders.
            connect(slider, &KXSlider::action, this, [this, index] { sliderValueChanged(index); });
            _sliders[size_t(index)] = slider;
        }
    };
    addRows(_groups[kAdjustTab], kAdjustRows);
    addRows(_groups[kShadowsTab], kShadowsRows);
    addRows(_groups[kSharpenTab], kSharpenRows);
    // Done after all addRows calls, since _sliders entries stay null until their row is built.
    _sliders[kHueSlider]->setMaxValueRange(360);

    QWidget* levels = _groups[kLevelsTab];
    _histogramSlider =
        new HistogramSlider(QRectF(kLevelsFrame.x(), levels->height() - 8 - kLevelsFrame.height(),
                                   kLevelsFrame.width(), kLevelsFrame.height()),
                            levels);
    // With this as delegate, the levels control reports handle drags through
    // valueIsChangingForButtonAtIndex and valueDidChangedForButtonWithIndex; the destructor clears
    // it.
    _histogramSlider->setDelegate(this);
    // Only results of the future being watched reach this slot, and with this as context it runs
    // on the panel's thread. A superseded request never updates the view.
    connect(&_histogramWatcher, &QFutureWatcher<HistogramTables>::resultReadyAt, this,
            [this](int index) { showHistogram(_histogramWatcher.resultAt(index)); });
    // Below the levels control, which sits at the top of its group.
    const int belowLevels = int(kLevelsFrame.height()) + 20;
    // belowLevels is 96 + 20 = 116.
    _autoAdjustHistogramButton = button(levels, "Auto", QRect(23, belowLevels, 60, 22));
    _autoAdjustHistogramTitle =
        caption(levels, "Black, gamma and white points", QRect(92, belowLevels, 220, 22));
    connect(_autoAdjustHistogramButton, &QAbstractButton::clicked, this, [this] { autoAdjustButtonClick(); });

    // The bottom row sits at y = 264. Cancel starts at 360 − 16 − 170 = 174 and ends at 254, ten
    // points left of Apply at 264.
    _drawButton = button(this, "Paint Mask", QRect(16, kHeight - 36, 100, 24));
    _drawButton->setIconImageName("brush_icon");
    _hideMaskButton = button(this, "Mask On", QRect(122, kHeight - 36, 40, 24));
    _hideMaskButton->setCheckable(true);
    _cancelButton = button(this, "Cancel", QRect(kWidth - 16 - 170, kHeight - 36, 80, 24));
    _applyButton = button(this, "Apply", QRect(kWidth - 16 - 80, kHeight - 36, 80, 24));
    connect(_drawButton, &QAbstractButton::clicked, this, [this] { drawButtonClick(); });
    connect(_hideMaskButton, &QAbstractButton::clicked, this, [this] { hideMaskButtonClick(); });
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { cancelButtonDidClick(); });
    connect(_applyButton, &QAbstractButton::clicked, this, [this] { applyButtonClick(); });
    // It starts checked with state 1, the full panel, which agrees with _smallSize starting false.
    _smallSizeButton = new KXButton(this);
    _smallSizeButton->setGeometry(kWidth - 16 - 24, 10, 24, 24);
    _smallSizeButton->setCheckable(true);
    _smallSizeButton->setState(1);
    _smallSizeButton->setImage(imageNamedAdditional("small_size_btn"));
    connect(_smallSizeButton, &QAbstractButton::clicked, this, [this] { smallSizeClick(); });
    // Hides the other three groups, which were all created visible.
    selectTab(kAdjustTab);
}

// The levels control is a child, deleted only later by QWidget's destructor; clearing its delegate
// first means it holds no pointer to this object while the panel is torn down.
SuperFilterToolbarViewController::~SuperFilterToolbarViewController() {
    _histogramSlider->setDelegate(nullptr);
}

QWidget* SuperFilterToolbarViewController::gammaKnob() const {
    return _histogramSlider->thirdSlider();
}

QWidget* SuperFilterToolbarViewController::groupView(Tab tab) const {
    return _groups[size_t(tab)];
}

// The half-point inset puts the one-point stroke on pixel centres, so the rounded border is not
// clipped at the widget's edge.
void SuperFilterToolbarViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(12, 12, 14), 1));
    painter.setBrush(KitColours::kPanelPlate);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Sets both the window title and the visible title label.
void SuperFilterToolbarViewController::setTitle(const QString& title) {
    setWindowTitle(title);
    _filterNameTextField->setText(title);
}

// Needs all twenty parameters, since gamma is index 19; with fewer it returns and leaves the
// sliders unchanged. Each parameter's current value becomes both the slider's value and its
// default. This is also called on a small-size toggle to re-read them.
void SuperFilterToolbarViewController::validateSliders() {
    if (_params.size() < 20) return;
    _noNeedReloadPreview = true;
    for (int index : {kShadowsAmountSlider, kShadowsWidthSlider, kHighlightsAmountSlider,
                      kHighlightsWidthSlider, kSharpenAmountSlider, kSharpenRadiusSlider, kDenoiseSlider})
        _sliders[size_t(index)]->setShowNegativeValue(false);
    // The order the sliders are set up in: red ... brightness, sharpen amount and radius, exposure,
    // denoise, its radius.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 14, 15}) {
        // Parameters come through kSliders, so slider 11 reads parameter 13 and slider 16 reads
        // 18.
        KXSlider* slider = _sliders[size_t(index)];
        const PostProcessParameter* parameter = _params[size_t(kSliders[index].parameter)];
        slider->setMinValue(parameter->min_value());
        slider->setMaxValue(parameter->max_value());
        slider->setDoubleValue(parameter->value());
        slider->setDefaultValue(parameter->value());
        slider->setContinuous(true);
        slider->validateKnobPositionAnimated(false);
    }
    // The levels handles and the gamma knob show what the effect holds: a value kept from before
    // (the tool left, a full-screen switch) is where its handle stands. Defaults are the rests.
    const PostProcessParameter* black = _params[11];
    const PostProcessParameter* white = _params[12];
    const PostProcessParameter* gamma = _params[19];
    // A parameter still at its default goes to the rest position (5 or 294 points). Otherwise its
    // level is converted, e.g. a black value of 10 gives a position of about 11.76.
    const auto position = [](const PostProcessParameter* parameter, double rest) {
        return parameter->value() == parameter->default_value() ? rest
                                                                : handlePositionForLevel(parameter->value());
    };
    // The gamma parameter is read as a fraction between the bounds, clamped so the knob never sits
    // on a handle: a value of 1.2 becomes 0.95.
    m_gammaSliderPositionBetweenBoundsSliders = std::clamp(float(gamma->value()), 0.05f, 0.95f);
    m_gammaSliderPositionBetweenBoundsSlidersTemporary = m_gammaSliderPositionBetweenBoundsSliders;
    // Restoring the saved code afterwards leaves _activeSlider as the delegate last saw it.
    const int64_t active = _activeSlider;
    _activeSlider = 0; // the knob follows the handles here
    placeLevelsHandles(position(black, kLevelsBlackRest), position(white, kLevelsWhiteRest));
    _activeSlider = active;
    _noNeedReloadPreview = false;
}

// Sliders 0 to 10 use the parameter with the same index; the rest are mapped through others.
// Values are set with _noNeedReloadPreview raised, and no slidersDidChange call is made here.
void SuperFilterToolbarViewController::restoreDefaults() {
    if (_params.size() < 20) return;
    _noNeedReloadPreview = true;
    for (int index = 0; index <= 10; ++index)
        _sliders[size_t(index)]->setDoubleValue(_params[size_t(index)]->default_value());
    const std::pair<int, int> others[] = {{kBrightnessSlider, 13},
                                          {kSharpenAmountSlider, 14},
                                          {kSharpenRadiusSlider, 15},
                                          {kDenoiseSlider, 16},
                                          {kExposureSlider, 18}};
    for (auto [index, parameter] : others)
        _sliders[size_t(index)]->setDoubleValue(_params[size_t(parameter)]->default_value());
    // Disables Apply, Cancel and Compare, then validateButtons re-enables them if any parameter
    // still differs from its default.
    disableApplyCancel(true);
    _autoAdjustHistogramButton->setEnabled(true);
    _noNeedReloadPreview = false;
}

// Compares slider and levels-handle values, not the parameters themselves, against the defaults.
// It needs twenty parameters, else it reports false.
bool SuperFilterToolbarViewController::filterParamsNotDefault() const {
    if (_params.size() < 20) return false;
    // Exact comparisons; a NaN differs from everything.
    const auto differs = [](double a, double b) { return !(a == b); };
    for (int index = 0; index <= 10; ++index)
        if (differs(_sliders[size_t(index)]->doubleValue(), _params[size_t(index)]->default_value()))
            return true;
    if (differs(_sliders[kBrightnessSlider]->doubleValue(), _params[13]->default_value())) return true;
    // 4.25 is the black rest 5 × 0.85. The white check uses 294 × 0.85 computed in single
    // precision, about 249.9.
    if (differs(_histogramSlider->valueForButtonWithIndex(0), 4.25)) return true;
    if (differs(_histogramSlider->valueForButtonWithIndex(1), double(294.0f * 0.85f))) return true;
    if (differs(_sliders[kSharpenAmountSlider]->doubleValue(), _params[14]->default_value())) return true;
    if (differs(_sliders[kSharpenRadiusSlider]->doubleValue(), _params[15]->default_value())) return true;
    if (differs(_sliders[kDenoiseSlider]->doubleValue(), _params[16]->default_value())) return true;
    if (differs(_sliders[kExposureSlider]->doubleValue(), _params[18]->default_value())) return true;
    return false;
}

// Reads the parameters rather than the sliders, skips null entries, and returns false for an empty
// list, so it works with fewer than twenty parameters.
bool SuperFilterToolbarViewController::checkIsValuesChanged() const {
    for (const PostProcessParameter* parameter : _params)
        if (parameter && parameter->value() != parameter->default_value()) return true;
    return false;
}

// All four buttons and the delegate's Compare button follow one flag. The mask toggle is shown
// only when the post-process manager holds a mask.
void SuperFilterToolbarViewController::validateButtons() {
    const bool changed = checkIsValuesChanged();
    if (_delegate) _delegate->changeEnabledStateForCompareButton(changed);
    for (KXButton* b : {_drawButton, _applyButton, _cancelButton, _hideMaskButton})
        b->setEnabled(changed);
    _hideMaskButton->setVisible(PostProcessesManager::sharedPostProcessesManager().mask() != nullptr);
}

// Enabling takes effect at once. Disabling is followed by validateButtons, which turns them back
// on if a parameter differs, so it sticks only when every parameter is at its default.
void SuperFilterToolbarViewController::disableApplyCancel(bool disable) {
    if (!disable) {
        if (_delegate) _delegate->changeEnabledStateForCompareButton(true);
        _applyButton->setEnabled(true);
        _cancelButton->setEnabled(true);
        return;
    }
    if (_delegate) _delegate->changeEnabledStateForCompareButton(false);
    _applyButton->setEnabled(false);
    _cancelButton->setEnabled(false);
    validateButtons();
}

// With no delegate, a null image is handed to the worker's build. The promise is shared, so it
// outlives this call until the worker finishes.
void SuperFilterToolbarViewController::reloadHistogram() {
    graphics::ImagePtr image = _delegate ? _delegate->imageForHistogram() : nullptr;
    auto promise = std::make_shared<QPromise<HistogramTables>>();
    promise->start();
    // Watching the new future drops the delivery of any older one.
    _histogramWatcher.setFuture(promise->future());
    // The worker holds its own copy of the promise and takes ownership of the image.
    appkit::backgroundPool().start(foundation::HandOver([promise, image = std::move(image)] {
        HistogramTables counted;
        counted.build(image);
        promise->addResult(std::move(counted));
        promise->finish();
    }));
}

// Keeps a copy so autoAdjustButtonClick works on the counts last delivered. Each channel is copied
// into the view's Table type, and luminance becomes the main histogram.
void SuperFilterToolbarViewController::showHistogram(const HistogramTables& histogram) {
    _histogram = histogram;
    const auto table = [](const HistogramTables::Table& t) {
        return HistogramView::Table(t.begin(), t.end());
    };
    HistogramView* view = _histogramSlider->histogram_view();
    view->setRedHistogram(table(histogram.red));
    view->setGreenHistogram(table(histogram.green));
    view->setBlueHistogram(table(histogram.blue));
    view->setHistogram(table(histogram.luminance));
    view->update();
}

// Worked example with 10,000 pixels: clipped = 10. With tones[0] = 4, tones[1] = 5 and tones[2] =
// 30, low passes bins 0 and 1 (running sums 4 and 9) and stops at bin 2, since 39 > 10.
std::pair<int, int> SuperFilterToolbarViewController::autoLevels(const HistogramTables::Table& tones) {
    uint64_t total = 0;
    for (uint64_t count : tones)
        total += count;
    // An all-zero table, as before the first histogram arrives, gives the full range.
    if (total == 0) return {0, 255};
    // Truncated, so below 1,000 pixels it is 0 and only empty bins at either end are skipped.
    const auto clipped = uint64_t(double(total) * kAutoClipShare);
    int low = 0, high = 255;
    for (uint64_t below = 0; low < 255 && below + tones[size_t(low)] <= clipped; ++low)
        below += tones[size_t(low)];
    // high stops at low at the latest, so the white point never falls below the black point.
    for (uint64_t above = 0; high > low && above + tones[size_t(high)] <= clipped; --high)
        above += tones[size_t(high)];
    // Bin b holds the tones from b up to b + 1: the white point is the top of the last bin kept.
    return {low, std::min(high + 1, 255)};
}

// A handle position whose value (position x 0.85, in single precision) reaches the level, so the
// truncating levels table starts at the intended tone.
double SuperFilterToolbarViewController::handlePositionForLevel(double level) {
    // The truncating float product may land just under the level, e.g. under 10 for a level of 10.
    // p then steps up one representable float at a time until the product reaches it; since the
    // product grows, the loop ends.
    float p = float(level) / 0.85f;
    while (p * 0.85f < float(level))
        p = std::nextafter(p, 1000.0f);
    return double(p);
}

void SuperFilterToolbarViewController::placeLevelsHandles(double black, double white) {
    // The handles keep 40 points apart: move first the one that makes room.
    if (black < _histogramSlider->valueForButtonWithIndex(1) / 0.85 - 40) {
        _histogramSlider->setValue(black, 0, false);
        _histogramSlider->setValue(white, 1, false);
    } else {
        _histogramSlider->setValue(white, 1, false);
        _histogramSlider->setValue(black, 0, false);
    }
    // Repositions the knob from the values the handles actually took; the high bound comes first
    // in the arguments.
    updatePositionOfGammaSliderWithHighBoundVal(float(_histogramSlider->valueForButtonWithIndex(1)),
                                                float(_histogramSlider->valueForButtonWithIndex(0)), 0);
}

// Reads the stored tones, so before any histogram is delivered it yields {0, 255}.
void SuperFilterToolbarViewController::autoAdjustButtonClick() {
    const auto [low, high] = autoLevels(_histogram.tones);
    placeLevelsHandles(handlePositionForLevel(low), handlePositionForLevel(high));
    qCDebug(lcAdjustments, "Auto adjust: %d, %d", low, high);
    // Without a delegate the handles still move, but nothing is rendered.
    if (!_delegate) return;
    // Two notifications, black (12) then white (13), so each point is reported as its own change.
    _activeSlider = 12;
    _delegate->slidersDidChange(this);
    _activeSlider = 13;
    _delegate->slidersDidChange(this);
}

// Keeps the working gamma fraction in the same 0.05 to 0.95 band used elsewhere.
void SuperFilterToolbarViewController::normalizeGammaValue() {
    m_gammaSliderPositionBetweenBoundsSlidersTemporary =
        std::clamp(m_gammaSliderPositionBetweenBoundsSlidersTemporary, 0.05f, 0.95f);
}

// Example: x = 23 (control) + 0 (group) and W = 314, so L = 15. A low of 0 maps to 38 and a high
// of 255 to 322.
std::pair<float, float> SuperFilterToolbarViewController::trackX(float low, float high) const {
    // The levels control's frame in this panel: x and width W, track of 284 points from W/2 - 142.
    const float x = float(_histogramSlider->x() + _groups[kLevelsTab]->x());
    const float W = float(_histogramSlider->width());
    const float L = W / 2 - 142;
    return {x + L + 284 * (low / 255.0f), x + L + 284 * (high / 255.0f)};
}

// The mode argument is unused. At rest the truncated track spans 42 to 316, so t = 0.5 gives 179,
// which becomes 179 / 0.85 − 23 ≈ 187.6.
void SuperFilterToolbarViewController::updatePositionOfGammaSliderWithHighBoundVal(float high, float low,
                                                                                   int64_t) {
    auto [lowX, highX] = trackX(low, high);
    lowX = std::trunc(lowX);
    highX = std::trunc(highX);
    const float t = m_gammaSliderPositionBetweenBoundsSlidersTemporary;
    // The knob lives in the levels control: from the panel's x to the control's, where the handles'
    // positions (their values / 0.85) bound it.
    const float controlX = float(_histogramSlider->x() + _groups[kLevelsTab]->x());
    float g = (lowX + t * (highX - lowX)) / 0.85f - controlX;
    // Keeps the knob at least 10 below the white handle's position and 20 above the black one's:
    // 284 and 25 at rest.
    if (g > high / 0.85f - 10)
        g = high / 0.85f - 10;
    else if (g < low / 0.85f + 20)
        g = low / 0.85f + 20;
    // When the knob itself was last released (code 20), it is not moved, and the computed position
    // is dropped.
    if (_activeSlider == 20) return;
    QWidget* knob = _histogramSlider->thirdSlider();
    const QRectF frame = _histogramSlider->frameOfView(knob);
    // Only x changes; the knob keeps its current y.
    _histogramSlider->setFrameOriginOfView(knob, QPointF(g, frame.y()));
}

// Called during a drag. Black (0) and white (1) set codes 12 and 13; any other index leaves
// _activeSlider as it was before moving the knob.
void SuperFilterToolbarViewController::valueIsChangingForButtonAtIndex(DSSUISlider*, uint64_t index) {
    float high = float(_histogramSlider->valueForButtonWithIndex(1));
    float low = float(_histogramSlider->valueForButtonWithIndex(0));
    if (index == 0) _activeSlider = 12;
    if (index == 1) _activeSlider = 13;
    updatePositionOfGammaSliderWithHighBoundVal(high, low, 0);
}

// Index 2 is the gamma knob. The released handle's own value replaces the bound it stands for, so
// the track uses the newest value.
void SuperFilterToolbarViewController::valueDidChangedForButtonWithIndex(DSSUISlider*, uint64_t index) {
    _autoAdjustHistogramButton->setEnabled(true);
    float high = float(_histogramSlider->valueForButtonWithIndex(1));
    float low = float(_histogramSlider->valueForButtonWithIndex(0));
    const float v = float(_histogramSlider->valueForButtonWithIndex(index));
    if (index == 2) _activeSlider = 20;
    if (index == 1) _activeSlider = 13, high = v;
    if (index == 0) _activeSlider = 12, low = v;
    if (!_noNeedReloadPreview) {
        if (index == 2) {
            const auto [lowX, highX] = trackX(low, high);
            // The knob's position in the panel's frame, where the track is measured: the inverse
            // of its placement, so a knob let go stays where it is when the panel is made anew.
            const float controlX = float(_histogramSlider->x() + _groups[kLevelsTab]->x());
            const float t = (std::trunc((v / 0.85f + controlX) * 0.85f) - lowX) / (highX - lowX);
            // When the two bounds truncate to the same x, the division gives a non-finite t, which
            // is skipped so the stored fraction is kept.
            if (t != m_gammaSliderPositionBetweenBoundsSliders && std::isfinite(t)) {
                m_gammaSliderPositionBetweenBoundsSliders = std::clamp(t, 0.05f, 0.95f);
                m_gammaSliderPositionBetweenBoundsSlidersTemporary =
                    m_gammaSliderPositionBetweenBoundsSliders;
            }
            normalizeGammaValue();
        }
        // After a knob release _activeSlider is 20, so this call returns before moving the knob.
        updatePositionOfGammaSliderWithHighBoundVal(high, low, 0);
    }
    // The delegate is told even while _noNeedReloadPreview is raised; that flag only skips the
    // gamma work above.
    if (_delegate) _delegate->slidersDidChange(this);
}

// Returns early when denoise is already at its default, so no extra render is requested. Otherwise
// it reports code 18, noise reduction's code.
void SuperFilterToolbarViewController::defaultDenoise() {
    if (_params.size() < 20) return;
    const double standard = _params[16]->default_value();
    if (_sliders[kDenoiseSlider]->doubleValue() == standard) return;
    _sliders[kDenoiseSlider]->setDoubleValue(standard);
    _activeSlider = 18;
    if (_delegate) _delegate->slidersDidChange(this);
}

// Sends one notification per parameter, codes 15 then 16, and none if both are already at their
// defaults.
void SuperFilterToolbarViewController::defaultSharpen() {
    if (_params.size() < 20) return;
    if (_sliders[kSharpenAmountSlider]->doubleValue() == _params[14]->default_value() &&
        _sliders[kSharpenRadiusSlider]->doubleValue() == _params[15]->default_value())
        return;
    _sliders[kSharpenAmountSlider]->setDoubleValue(_params[14]->default_value());
    _activeSlider = 15;
    if (_delegate) _delegate->slidersDidChange(this);
    _sliders[kSharpenRadiusSlider]->setDoubleValue(_params[15]->default_value());
    _activeSlider = 16;
    if (_delegate) _delegate->slidersDidChange(this);
}

// Example: moving sharpen amount (12) first resets denoise and reports code 18, then reports its
// own code 15.
void SuperFilterToolbarViewController::sliderValueChanged(int index) {
    // Sharpening and noise reduction exclude each other.
    if (index == kSharpenAmountSlider || index == kSharpenRadiusSlider) defaultDenoise();
    _activeSlider = kSliders[index].code;
    if (index == kDenoiseSlider) {
        defaultSharpen();
        // Restores denoise's code 18 after defaultSharpen left it at 16.
        _activeSlider = kSliders[index].code;
        // The notification runs only after control returns to the event loop, not inside the
        // slider's action.
        QTimer::singleShot(0, this, [this] {
            if (_delegate) _delegate->slidersDidChange(this);
        });
        return;
    }
    if (_delegate) _delegate->slidersDidChange(this);
}

// Compares the loop int against the enum, so the excepted tab keeps its image and stays visible.
void SuperFilterToolbarViewController::turnOffAllTabs(Tab except) {
    for (int t = 0; t < 4; ++t) {
        if (t == except) continue;
        _tabButtons[size_t(t)]->setImage(imageNamedAdditional(std::string(kTabImages[t]) + "_off"));
        _groups[size_t(t)]->hide();
    }
}

// Turns the others off first, so exactly one group is shown and one tab carries its "_on" image.
void SuperFilterToolbarViewController::selectTab(Tab tab) {
    turnOffAllTabs(tab);
    _tabButtons[size_t(tab)]->setImage(imageNamedAdditional(std::string(kTabImages[tab]) + "_on"));
    _groups[size_t(tab)]->show();
}

// The button is disabled on the first click, so repeated clicks reach the delegate once;
// validateButtons or disableApplyCancel re-enable it.
void SuperFilterToolbarViewController::applyButtonClick() {
    if (!_applyButton->isEnabled()) return;
    _applyButton->setEnabled(false);
    if (_delegate) _delegate->applyButtonDidClick(this);
}

// Disables itself and records mask use in the statistics service before telling the delegate.
void SuperFilterToolbarViewController::drawButtonClick() {
    if (!_drawButton->isEnabled()) return;
    _drawButton->setEnabled(false);
    services::KXStatistics::useMask();
    if (_delegate) _delegate->drawButtonDidClick(this);
}

// Buttons are re-checked after the delegate acts, so they follow the parameters as it left them.
void SuperFilterToolbarViewController::cancelButtonDidClick() {
    if (_delegate) _delegate->cancelButtonDidClick(this);
    validateButtons();
}

// State 1 hides the mask, and the title then offers "Mask Off"; the title is passed through
// localization.
void SuperFilterToolbarViewController::hideMaskButtonClick() {
    const bool pushed = _hideMaskButton->state() == 1;
    PostProcessesManager::sharedPostProcessesManager().setHideMask(pushed);
    _hideMaskButton->setTitle(QString::fromStdString(
        services::KXSLocalization::localizedStringForKey(pushed ? "Mask Off" : "Mask On", "")));
    if (_delegate) _delegate->hideMaskButtonDidClick(this);
}

// State 0 while full switches to small; state 1 while small switches back. Any other pairing
// returns with nothing changed.
void SuperFilterToolbarViewController::smallSizeClick() {
    const int state = _smallSizeButton->state();
    if (state == 0 && !_smallSize)
        _smallSize = true;
    else if (state == 1 && _smallSize)
        _smallSize = false;
    else
        return;
    const QImage arrow = imageNamedAdditional("small_size_btn");
    // In the small panel the arrow is shown rotated 180 degrees.
    _smallSizeButton->setImage(_smallSize ? arrow.transformed(QTransform().rotate(180)) : arrow);
    // Sliders, levels handles and gamma are re-read from the parameters on each size switch.
    validateSliders();
    if (_delegate) _delegate->smallSizeClick(this);
    // Opacity 0 for the small panel and 1 for the full one, passed with 0.15 as the last argument.
    const double alpha = _smallSize ? 0 : 1;
    ViewAlpha::setAlpha(_filterNameTextField, alpha, true, 0.15);
    ViewAlpha::setAlpha(_cancelButton, alpha, true, 0.15);
}
