/*
 * Builds the effect panel's controls in code and keeps them in step with the selected effect's
 * parameters and the shared post-process manager. The owner sets the parameters and the frame
 * flag, then calls `updateSlidersParams` to load ranges and values into the sliders and
 * `validateSliders` to decide which controls show and how tall the panel is. A resize triggers
 * `resizeEvent`, which calls `layoutButtons` to place the bottom buttons from the current height
 * and collapsed state. Slider moves write straight into the parameters. Button clicks disable the
 * button or set the manager's mask visibility, then tell the delegate. The collapse toggle and
 * `setSmallSize` share one path in `smallSizeClick`, which differ only in whether the sidebar
 * notification is posted.
 */
#include "editor/FilterToolbarViewController.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/KitColours.h"
#include "controls/Localized.h"
#include "controls/PanelLabel.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "editor/FilterToolbarViewControllerDelegate.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KXStatistics.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <algorithm>

using ViewAlpha::setAlpha;

namespace {

// Makes a 100 by 24 button with a title; its position comes later, from `layoutButtons`.
KXButton* button(QWidget* parent, const char* title) {
    auto* b = new KXButton(parent);
    b->resize(100, 24);
    b->setTitle(title);
    return b;
}

// Expanded, the toggle sits at x 214 near the right edge of the 250-wide panel. Collapsed, it sits
// at x 10 and spans 10 to 34, inside the 44-wide strip.
constexpr int kToggleExpandedX = FilterToolbarViewController::kWidth - 36, kToggleCollapsedX = 10;

} // namespace

FilterToolbarViewController::FilterToolbarViewController(QWidget* parent) : QWidget(parent) {
    // The "JRVFilterToolbarView" layout, built in code.
    resize(kWidth, kTwoParametersHeight);
    const QColor light = KitColours::kText, grey = KitColours::kLabel;
    _filterNameTextField = panelLabel(this, QRect(16, 10, 190, 24), 15, light);
    _filterNameTextField->setFont([&] {
        QFont f = _filterNameTextField->font();
        f.setBold(true);
        return f;
    }());
    _smallSizeButton = new KXButton(this);
    _smallSizeButton->setGeometry(kToggleExpandedX, 10, 24, 24);
    _smallSizeButton->setCheckable(true);
    _smallSizeButton->setImage(imageNamedAdditional("small_size_btn"));
    _smallSizeButton->setToolTip(localized("Collapse or Expand"));
    // A click passes the toggle as sender, so `smallSizeClick` posts the sidebar notification;
    // `setSmallSize` passes null instead.
    connect(_smallSizeButton, &QAbstractButton::clicked, this, [this] { smallSizeClick(_smallSizeButton); });

    _firstSliderTitle = panelLabel(this, QRect(16, 44, 170, 16), 12, grey);
    // The value label is right-aligned at x 188, just past the slider's right end at 180.
    _firstValueLabel = panelLabel(this, QRect(kWidth - 62, 62, 46, 16), 12, light, Qt::AlignRight);
    _firstSlider = new KXJRVSlider(this);
    // With the 250-wide panel, the slider is 170 wide, from 10 to 180, which leaves the right edge
    // to its value label.
    _firstSlider->setGeometry(10, 62, kWidth - 80, 16);
    _firstSlider->setJrvValueLabel(_firstValueLabel);
    _firstSlider->validateSlider();
    connect(_firstSlider, &KXSlider::action, this, [this] { firstSliderValueChanged(); });

    _secondSliderTitle = panelLabel(this, QRect(16, 96, 170, 16), 12, grey);
    _secondValueLabel = panelLabel(this, QRect(kWidth - 62, 114, 46, 16), 12, light, Qt::AlignRight);
    _secondSlider = new KXJRVSlider(this);
    _secondSlider->setGeometry(10, 114, kWidth - 80, 16);
    _secondSlider->setJrvValueLabel(_secondValueLabel);
    _secondSlider->validateSlider();
    connect(_secondSlider, &KXSlider::action, this, [this] { secondSliderValueChanged(); });

    _drawButton = button(this, "Paint Mask");
    _drawButton->setIconImageName("brush_icon");
    _hideMaskButton = new KXButton(this);
    _hideMaskButton->resize(36, 24);
    _hideMaskButton->setCheckable(true);
    // Checkable, so its state (1 or 0) is what `hideMaskButtonClick` reads and writes into the
    // manager.
    connect(_hideMaskButton, &QAbstractButton::clicked, this, [this] { hideMaskButtonClick(); });
    _cancelButton = button(this, "Cancel");
    _applyButton = button(this, "Apply");
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { cancelButtonDidClick(); });
    connect(_applyButton, &QAbstractButton::clicked, this, [this] { applyButtonClick(); });
    connect(_drawButton, &QAbstractButton::clicked, this, [this] { drawButtonClick(); });

    _crosshairImageView = new QLabel(this);
    _crosshairImageView->setPixmap(QPixmap::fromImage(imageNamedAdditional("crosshair_hint")));
    _crosshairImageView->setGeometry(kWidth - 60, 12, 20, 20);
    _crosshairImageView->hide();

    // The panel still has its initial height of 235 here; `validateSliders` resizes it later, and
    // the resize places the buttons again.
    layoutButtons();
    updateHideMaskButtonTitle();
    // Keeps the mask button's state and title matching the manager when the hide-mask flag changes
    // elsewhere. The handler captures `this`, so the destructor removes the observer.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, PostProcessesManagerHideMaskDidChange, nullptr, [this](const foundation::Notification&) {
            _hideMaskButton->setState(PostProcessesManager::sharedPostProcessesManager().hideMask() ? 1 : 0);
            updateHideMaskButtonTitle();
        });
    // Runs once control returns to the event loop, so parameters set right after construction are
    // seen. Qt drops the timer if this widget is destroyed first.
    QTimer::singleShot(0, this, [this] { validateSliders(); });
}

FilterToolbarViewController::~FilterToolbarViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void FilterToolbarViewController::layoutButtons() {
    const int W = width(), H = height();
    // Cancel and Apply sit 40 px above the bottom edge; the brush and mask buttons sit 76 px above
    // it.
    _cancelButton->move(16, H - 40);
    _applyButton->move(W - 16 - _applyButton->width(), H - 40);
    // With a 250-wide panel, a trail of 57 puts the brush at x 93 to 193, clear of the mask button
    // at 198. A trail of 17 puts it at x 133 to 233.
    _drawButton->move(W - _maskTrailConstraint - _drawButton->width(), H - 76);
    // Collapsed, the mask button goes into the strip that stays in the window, under the name.
    if (_smallSize)
        _hideMaskButton->move((kCollapsedWidth - _hideMaskButton->width()) / 2,
                              H - 16 - _hideMaskButton->height());
    else
        _hideMaskButton->move(W - 16 - _hideMaskButton->width(), H - 76);
}

QRect FilterToolbarViewController::collapsedNameArea() const {
    // Example for a 235-high panel. The toggle occupies y 10 to 33 (Qt's bottom is inclusive), so
    // the top is 42. The mask button's top is 235 - 16 - 24 = 195, so the bottom is 187 and the
    // area is 145 high. An inverted span clamps to zero height.
    const int top = _smallSizeButton->geometry().bottom() + 9;
    const int bottom = _hideMaskButton->geometry().top() - 8;
    return QRect(0, top, kCollapsedWidth, std::max(0, bottom - top));
}

void FilterToolbarViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void FilterToolbarViewController::paintEvent(QPaintEvent*) {
    // The panel floats over the photo: a dark, slightly translucent rounded plate. Collapsed, only
    // the strip left in the window is a panel: the rest would be a blank plate beyond it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(12, 12, 14), 1));
    painter.setBrush(KitColours::kPanelPlate);
    const QRectF plate = _smallSize ? QRectF(0, 0, kCollapsedWidth, height()) : QRectF(rect());
    // The half-pixel inset puts the 1 px border on pixel centres, so it draws sharp inside the
    // widget.
    painter.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (!_smallSize) return;
    // The name stays readable in the strip, turned to run upwards along it.
    const QRect area = collapsedNameArea();
    painter.setFont(_filterNameTextField->font());
    painter.setPen(_filterNameTextField->palette().color(QPalette::WindowText));
    // Moves the origin to the area's lower-left corner and turns it a quarter turn anticlockwise.
    // The text then runs bottom to top, and the area's height becomes the line's width.
    painter.translate(area.left(), area.bottom() + 1);
    painter.rotate(-90);
    const QRect turned(0, 0, area.height(), area.width());
    // Text longer than the strip is cut with an ellipsis at the area's height.
    painter.drawText(
        turned, Qt::AlignCenter,
        painter.fontMetrics().elidedText(_filterNameTextField->text(), Qt::ElideRight, area.height()));
}

void FilterToolbarViewController::setTitle(const QString& title) {
    setWindowTitle(title);
    // A null title changes only the window title, and the label keeps its text. An empty but
    // non-null title clears it.
    if (!title.isNull()) _filterNameTextField->setText(title);
}

QString FilterToolbarViewController::nameFilter() const {
    return _filterNameTextField->text();
}

void FilterToolbarViewController::updateSlidersParams() {
    const auto load = [](KXJRVSlider* slider, QLabel* title, PostProcessParameter* parameter) {
        slider->setMinValue(parameter->min_value());
        slider->setMaxValue(parameter->max_value());
        slider->setDoubleValue(parameter->value());
        slider->setDefaultValue(parameter->default_value());
        // A value past the bounds shows the default instead.
        if (parameter->value() > parameter->max_value() || parameter->value() < parameter->min_value())
            slider->setDoubleValue(parameter->default_value());
        title->setText(QString::fromStdString(parameter->name()));
    };
    if (_param1) {
        _firstSlider->setShowRealValue(_isFrameEffect);
        load(_firstSlider, _firstSliderTitle, _param1);
        // Only the first slider's knob is moved at once here; the second loads its values with no
        // such call.
        _firstSlider->validateKnobPositionAnimated(false);
    }
    // A missing second parameter leaves that slider holding its previous values;
    // `validateSlidersAnimated` fades it out.
    if (_param2) load(_secondSlider, _secondSliderTitle, _param2);
}

void FilterToolbarViewController::validateSlidersAnimated(bool animated) {
    // Collapsing hides both sliders, their titles and value labels even when the parameters exist.
    const bool first = _param1 && !_smallSize, second = _param2 && !_smallSize;
    setAlpha(_firstSlider, first ? 1 : 0, animated);
    setAlpha(_firstSliderTitle, first ? 1 : 0, animated);
    setAlpha(_firstValueLabel, first ? 1 : 0, animated);
    setAlpha(_secondSlider, second ? 1 : 0, animated);
    setAlpha(_secondSliderTitle, second ? 1 : 0, animated);
    setAlpha(_secondValueLabel, second ? 1 : 0, animated);
    int height = kNoParameterHeight;
    // A frame effect wins over the parameter count: a frame effect with two parameters is still
    // 125 high.
    if (_isFrameEffect)
        height = kFrameHeight;
    else if (_param1 && _param2)
        height = kTwoParametersHeight;
    else if (_param1 || _param2)
        height = kOneParameterHeight;

    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    _hideMaskButton->setState(manager.hideMask() ? 1 : 0);
    updateHideMaskButtonTitle();
    // A change of height leads to `resizeEvent`, which calls `layoutButtons`. The explicit call at
    // the end covers the case where the height stayed the same.
    resize(width(), height);
    // Frame effects hide all three bottom buttons and fade the mask button, then return before the
    // buttons are laid out.
    if (_isFrameEffect) {
        for (KXButton* b : {_cancelButton, _drawButton, _applyButton})
            b->hide();
        setAlpha(_hideMaskButton, 0);
        setAlpha(_drawButton, 0);
        return;
    }
    for (KXButton* b : {_cancelButton, _drawButton, _applyButton})
        b->show();
    _hideMaskButton->show();
    // With no parameters there is nothing to mask: the brush and mask buttons fade out, and the
    // brush takes the short trail.
    if (!_param1 && !_param2) {
        setAlpha(_drawButton, 0, animated && !_smallSize);
        _maskTrailConstraint = 17;
        setAlpha(_hideMaskButton, 0);
    } else {
        const bool masked = manager.mask() != nullptr;
        // A mask exists, so the trail is 57 = 16 margin + 36 mask button + 5 gap, leaving room for
        // the mask button beside the brush.
        _maskTrailConstraint = masked ? 57 : 17;
        if (_smallSize)
            setAlpha(_drawButton, 0);
        else
            setAlpha(_drawButton, 1, animated);
        setAlpha(_hideMaskButton, masked ? 1 : 0, animated);
    }
    layoutButtons();
}

void FilterToolbarViewController::setEnabledStateForButtons(bool enabled) {
    _cancelButton->setEnabled(enabled);
    _applyButton->setEnabled(enabled);
}

void FilterToolbarViewController::updateHideMaskButtonTitle() {
    // State 1 means the mask is hidden, so the button reads "OFF".
    _hideMaskButton->setTitle(localized(_hideMaskButton->state() == 1 ? "OFF" : "ON"));
}

void FilterToolbarViewController::applyButtonClick() {
    // Apply and Cancel stay disabled until `setEnabledStateForButtons(true)` is called, so a
    // second click cannot reach the delegate in the meantime.
    setEnabledStateForButtons(false);
    if (_delegate) _delegate->applyButtonDidClick(this);
}

void FilterToolbarViewController::cancelButtonDidClick() {
    setEnabledStateForButtons(false);
    if (_delegate) _delegate->cancelButtonDidClick(this);
}

void FilterToolbarViewController::removeFrameButtonDidClick() {
    if (_delegate) _delegate->frameButtonClick(this);
}

void FilterToolbarViewController::drawButtonClick() {
    // A button faded out is not there for the user: whatever reached it, it presses nothing.
    if (!_drawButton->isEnabled() || _drawButton->isHidden() || ViewAlpha::alpha(_drawButton) == 0) return;
    // Disabled after one press; nothing in this panel enables it again.
    _drawButton->setEnabled(false);
    services::KXStatistics::useMask();
    if (_delegate) _delegate->drawButtonDidClick(this);
}

void FilterToolbarViewController::hideMaskButtonClick() {
    // The manager's flag follows the button's new state: checked (1) hides the mask.
    PostProcessesManager::sharedPostProcessesManager().setHideMask(_hideMaskButton->state() == 1);
    if (_delegate) _delegate->hideMaskButtonDidClick(this);
}

void FilterToolbarViewController::smallSizeClick(QObject* sender) {
    const int state = _smallSizeButton->state();
    const auto turn = [this](int degrees) {
        const QImage arrow = imageNamedAdditional("small_size_btn");
        _smallSizeButton->setImage(degrees ? arrow.transformed(QTransform().rotate(degrees)) : arrow);
    };
    // The click has already flipped the button's state, so this branch runs only when it disagrees
    // with `_smallSize`. A matching pair does nothing.
    if (state == 1 && !_smallSize) {
        _smallSize = true;
        if (sender)
            foundation::NotificationCenter::defaultCenter().postNotificationName(
                "effectsSidebarStateWasChanged", foundation::Value(true));
        // The arrow image is turned 180 degrees while collapsed and shown unturned when expanded.
        turn(180);
        // The toggle moves into the strip that stays in the window, or it could not be reached.
        _smallSizeButton->move(kToggleCollapsedX, _smallSizeButton->y());
        // Apply and Cancel would show cut in half at the strip's edge.
        setAlpha(_cancelButton, 0);
        setAlpha(_applyButton, 0);
        // Collapsing removes the sliders at once without animation; expanding brings them back
        // animated through `validateSliders`.
        validateSlidersAnimated(false);
        if (_delegate) _delegate->smallSizeClick(this);
        // The name label fades over 0.15 s, because the collapsed `paintEvent` draws the name
        // turned inside the strip instead.
        setAlpha(_filterNameTextField, 0, true, 0.15);
        layoutButtons();
        // Repaints, because the plate's width and the turned name depend on `_smallSize`.
        update();
    } else if (state == 0 && _smallSize) {
        _smallSize = false;
        if (sender)
            foundation::NotificationCenter::defaultCenter().postNotificationName(
                "effectsSidebarStateWasChanged", foundation::Value(false));
        turn(0);
        _smallSizeButton->move(kToggleExpandedX, _smallSizeButton->y());
        setAlpha(_cancelButton, 1, true, 0.15);
        setAlpha(_applyButton, 1, true, 0.15);
        validateSliders();
        if (_delegate) _delegate->smallSizeClick(this);
        setAlpha(_filterNameTextField, 1, true, 0.15);
        layoutButtons();
        update();
    }
}

void FilterToolbarViewController::setSmallSize(bool small) {
    // Returns early when nothing changes. Otherwise it sets the toggle's state first, so
    // `smallSizeClick` sees the mismatch it acts on.
    if (small == _smallSize) return;
    _smallSizeButton->setState(small ? 1 : 0);
    smallSizeClick(nullptr);
}

void FilterToolbarViewController::firstSliderValueChanged() {
    if (!_param1) return;
    // Writes the slider's value into the effect's parameter before the delegate renders again.
    // Moves with no parameter bound are ignored.
    _param1->setValue(_firstSlider->doubleValue());
    if (_delegate) _delegate->slidersDidChange(this);
}

void FilterToolbarViewController::secondSliderValueChanged() {
    if (!_param2) return;
    _param2->setValue(_secondSlider->doubleValue());
    if (_delegate) _delegate->slidersDidChange(this);
}
