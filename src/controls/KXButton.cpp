/*
 * A push button that paints a picture (its own image, or one built from three tiles) with a
 * localized title over it, and optionally an icon and a drop-down arrow. initialize runs from the
 * event loop after construction, so keys and flags set on the new button are in place first. The
 * internal enabled flag, the highlight and the state feed validateState, which chooses the
 * displayed picture, the icon's alpha, the focus policy and whether the widget itself stays
 * enabled. Painting then draws the picture, the focus ring and the title.
 */
#include "controls/KXButton.h"

#include "controls/ViewAlpha.h"

#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/TextGeometrics.h"
#include "controls/TileDrawing.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QLabel* imageView(QWidget* parent, const QImage& image) {
    auto* view = new QLabel(parent);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setPixmap(QPixmap::fromImage(image));
    view->resize(TileDrawing::pointSize(image).toSize());
    view->show(); // set-up may run after the button is on screen
    return view;
}

} // namespace

KXButton::KXButton(QWidget* parent) : QAbstractButton(parent) {
    QFont font("Helvetica");
    font.setPixelSize(12);
    setFont(font);
    // Keeps _state in step when a checkable button is toggled by Qt.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _state = on ? 1 : 0;
        validateState();
    });
    // Reached with Tab; a click does not take the keyboard from where the user left it.
    setFocusPolicy(Qt::TabFocus);
    // Queued: the set-up runs on a later event-loop pass, after the caller has finished
    // configuring the button.
    QMetaObject::invokeMethod(
        this, [this] { initialize(); }, Qt::QueuedConnection);
}

void KXButton::initialize() {
    if (_initialized) return;
    _initialized = true;
    if (!_iconImageName.empty()) {
        const QImage icon = imageNamedAdditional(_iconImageName);
        if (!icon.isNull()) {
            _iconImage = icon;
            _iconImageView = imageView(this, icon);
            // The icon sits at the button's bottom-left corner until layoutTitle moves it.
            _iconImageView->move(0, height() - _iconImageView->height());
        }
    }
    setTitle(_titleKey);
    // With no alternate key, the title stays the same when the button is on.
    setAlternateTitle(_alternateTitleKey.isEmpty() ? _titleKey : _alternateTitleKey);
    // A button disabled before its set-up stays disabled (the set-up once re-enabled it while the
    // widget stayed disabled, so it looked usable and ignored clicks).
    if (_dropDown) {
        const QImage arrow = imageNamedAdditional("dropdown_arrow");
        if (!arrow.isNull()) {
            _arrowView = imageView(this, arrow);
            // For example, height 24 with a 6-point arrow gives y = 10 counted from the bottom,
            // which is row 8 from the top.
            const int y = int(std::ceil((height() - _arrowView->height()) / 2.0)) + 1; // y-up
            _arrowView->move(width() - 10 - _arrowView->width(), height() - y - _arrowView->height());
        }
    }
    // A button given its own picture also follows the mouse with its highlighted image.
    if (!_image.isNull()) {
        _defaultImage = _image;
        _tracksMouse = true;
    } else if (width() > 0 && height() > 0) {
        const qreal ratio = devicePixelRatioF();
        QImage background((size() * ratio), QImage::Format_ARGB32_Premultiplied);
        background.setDevicePixelRatio(ratio);
        background.fill(Qt::transparent);
        QPainter painter(&background);
        TileDrawing::drawThreePartImage(
            painter, QRectF(QPointF(0, 0), QSizeF(size())), imageNamedAdditional("button_left"),
            imageNamedAdditional("button_center"), imageNamedAdditional("button_right"));
        painter.end();
        _image = _defaultImage = background;
    }
    _displayedImage = _defaultImage;
    validateState();
}

void KXButton::setImage(const QImage& image) {
    _image = image;
    // Before the set-up this only stores the picture, which initialize then adopts.
    if (_initialized) {
        _defaultImage = image;
        validateState();
    }
}

void KXButton::setTitle(const QString& key) {
    _titleKey = key;
    _title = localized(key);
    // The widget's own text is what screen readers read; "&" stays a plain character.
    QAbstractButton::setText(QString(_title).replace('&', "&&"));
    // Refreshed after the text changes; the tooltip path refreshes it on ToolTipChange.
    updateAccessibleName();
    layoutTitle();
    update();
}

// An icon-only button is named by its tooltip.
void KXButton::updateAccessibleName() {
    setAccessibleName(_title.isEmpty() ? toolTip() : _title);
}

bool KXButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) updateAccessibleName();
    return QAbstractButton::event(event);
}

void KXButton::setAlternateTitle(const QString& key) {
    _alternateTitleKey = key;
    _alternateTitle = localized(key);
    update();
}

void KXButton::layoutTitle() {
    if (_dropDown) {
        _titleAlignment = Qt::AlignLeft;
        _titleIndent = 10;
    } else {
        _titleAlignment = _alignment;
        _titleIndent = _horizontalOffset;
    }
    if (_iconImageView && !_title.isEmpty() && (_alignment & Qt::AlignHCenter)) {
        // Icon and title form one centred group.
        const double W = width(), H = height();
        const double w = TextGeometrics::widthForHeight(_title, font(), float(H));
        const double halfIcon = std::floor(_iconImageView->width() / 2.0);
        // For example, W = 100, H = 24, a title 40 wide, a 16×16 icon and zero offsets give
        // halfIcon = 8, icon x = 23 and y = 2 counted from the bottom.
        const double x = std::ceil(_horizontalOffset + W / 2 - w / 2 - halfIcon) + 1;
        const double y = std::round(H / 2 - _iconImageView->height() / 2.0 - _baselineOffset) - 2; // y-up
        _iconImageView->move(int(x), int(H - y - _iconImageView->height()));
        _titleAlignment = Qt::AlignLeft;
        // With the same numbers the title indent is 8 + 0 + 30 + 2 = 40, so the title starts just
        // after the icon.
        _titleIndent = halfIcon + _horizontalOffset + std::round((W - w) / 2) + 2;
    }
}

void KXButton::setEnabled(bool enabled) {
    // A repeated value changes nothing; a real change also drops any hover highlight.
    if (enabled == _isEnabledInternally) return;
    _isHighlighted = false;
    _isEnabledInternally = enabled;
    validateState();
}

void KXButton::highlightOnMouse(bool highlighted) {
    if (!_isEnabledInternally || highlighted == _isHighlighted) return;
    _isHighlighted = highlighted;
    validateState();
}

void KXButton::setState(int state) {
    _state = state ? 1 : 0;
    if (isCheckable()) {
        // Signals are blocked, so changing the check does not emit toggled, whose handler would
        // run validateState.
        const QSignalBlocker blocker(this);
        setChecked(_state == 1);
    }
    update();
}

void KXButton::validateState() {
    // A button disabled by its own flag keeps the widget enabled for its picture, but the keyboard
    // must not reach it either.
    ViewAlpha::setFocusPolicy(this, _isEnabledInternally ? Qt::TabFocus : Qt::NoFocus);
    // Focus moves on when the button is disabled while it holds the focus.
    if (!_isEnabledInternally && hasFocus()) focusNextChild();
    if (_isEnabledInternally) {
        setIconAlpha(1.0);
        QWidget::setEnabled(true);
        _displayedImage = _defaultImage;
        if (_isHighlighted) {
            const QImage highlighted = imageNamedAdditional(_highlightedImageName);
            // A missing highlighted picture clears the highlight, so later hover calls try again.
            if (highlighted.isNull())
                _isHighlighted = false;
            else
                _displayedImage = highlighted;
        }
    } else {
        const QImage disabled = imageNamedAdditional(_disabledImageName);
        if (!disabled.isNull()) {
            _displayedImage = disabled;
        } else {
            _displayedImage = _defaultImage;
            // Only without a disabled picture does the widget itself get disabled, and paintEvent
            // then dims the default picture.
            QWidget::setEnabled(false);
        }
        setIconAlpha(0.5);
    }
    update();
}

void KXButton::setIconAlpha(double alpha) {
    if (!_iconImageView) return;
    // Dimmed in the picture itself: Qt draws no graphics effect inside another, and panels fade
    // whole buttons with one.
    QImage dimmed(_iconImage.size(), QImage::Format_ARGB32_Premultiplied);
    dimmed.setDevicePixelRatio(_iconImage.devicePixelRatio());
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    painter.setOpacity(alpha);
    painter.drawImage(QPointF(0, 0), _iconImage);
    painter.end();
    _iconImageView->setPixmap(QPixmap::fromImage(dimmed));
}

void KXButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the disabled-without-picture case dims the whole drawing; a disabled picture is drawn
    // at full opacity.
    const bool dimmed = !_isEnabledInternally && !QWidget::isEnabled();
    if (dimmed) painter.setOpacity(0.5);
    if (!_displayedImage.isNull()) {
        QSizeF size = TileDrawing::pointSize(_displayedImage);
        // Pictures larger than the button are scaled down keeping their aspect, but never scaled
        // up; they are always centred.
        if (size.width() > width() || size.height() > height())
            size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                          _displayedImage);
    }
    if (_focusRing.shows(*this)) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        FocusRing::paint(painter, outline);
    }
    const bool on = _state == 1;
    const QString& text = on && !_alternateTitle.isEmpty() ? _alternateTitle : _title;
    if (text.isEmpty()) return;
    // The title is half-transparent whenever the internal flag is off, even over a disabled
    // picture.
    painter.setOpacity(dimmed || !_isEnabledInternally ? 0.5 : 1.0);
    painter.setPen(on ? selectedButtonFontColor() : _buttonFontColor);
    painter.setFont(font());
    QRectF area(_titleIndent, -_baselineOffset, width() - _titleIndent, height());
    if (_titleAlignment & Qt::AlignRight) area.setWidth(width() - _titleIndent);
    const Qt::Alignment horizontal = (_titleAlignment & Qt::AlignLeft)    ? Qt::AlignLeft
                                     : (_titleAlignment & Qt::AlignRight) ? Qt::AlignRight
                                                                          : Qt::AlignHCenter;
    // Centred titles ignore the indent and use the full width.
    if (horizontal == Qt::AlignHCenter) area = QRectF(0, -_baselineOffset, width(), height());
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), text);
}

void KXButton::focusInEvent(QFocusEvent* event) {
    _focusRing.focusIn(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void KXButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

void KXButton::keyPressEvent(QKeyEvent* event) {
    // Ignored, so a disabled button passes keys on to its parent.
    if (!_isEnabledInternally) return event->ignore();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Not a button's: the window's arrows step through the looks.
        return event->ignore();
    default:
        break;
    }
    // Return presses a focused button as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        // Auto-repeat is skipped, so holding Return clicks once.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KXButton::mousePressEvent(QMouseEvent* event) {
    if (!_isEnabledInternally) return;
    // A momentary button shows its on state and highlight only while it is pressed;
    // mouseReleaseEvent turns them off.
    if (_hasMomentaryStyle) {
        _state = 1;
        _isHighlighted = true;
        validateState();
    } else {
        // Other buttons drop their hover highlight when pressed.
        highlightOnMouse(false);
    }
    QAbstractButton::mousePressEvent(event);
}

void KXButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!_isEnabledInternally) return;
    if (_hasMomentaryStyle && _state == 1) {
        _state = 0;
        _isHighlighted = false;
        validateState();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Hover highlighting applies only to buttons given their own picture, and not to momentary ones.
void KXButton::enterEvent(QEnterEvent*) {
    if (_tracksMouse && !_hasMomentaryStyle) highlightOnMouse(true);
}

void KXButton::leaveEvent(QEvent*) {
    if (_tracksMouse && !_hasMomentaryStyle) highlightOnMouse(false);
}
