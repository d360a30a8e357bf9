/*
 * Draws the thumbnail cell of an effect or preset in the strip. KXCellImageView paints one image
 * centred and clipped to rounded corners at an opacity it can fade. KXTableViewCell stacks a
 * selection highlight, the photo view and the preview view with the name below them. Its factories
 * fill the name, add edit and delete buttons for presets and subscribe to the item's preview
 * notification; each notification reruns validatePreviewImage, which cross-fades from the dimmed
 * photo to the new thumbnail. Selection fades the highlight and recolours the name, while Space,
 * focus and the focus ring work with the KXTableView that is the cell's parent.
 */
#include "editor/browser/KXTableViewCell.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXTableView.h"
#include "controls/KitColours.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "platform/foundation/NotificationCenter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

using ViewAlpha::setAlpha;

namespace {
// The selected name in the accent: a pink on the blue highlight read at 2.3:1.
const QColor kSelectedName = KitColours::kAccent;
const QColor kName = KitColours::kLabel;
} // namespace

// _alpha takes the target at once, so alpha() reports the end value even mid-fade, while _opacity
// is what is drawn. A running fade stops first; without animation or while hidden the opacity
// jumps, otherwise a 250 ms fade runs from the drawn opacity and deletes itself when stopped.
void KXCellImageView::setAlpha(double alpha, bool animated) {
    _alpha = alpha;
    if (_fade) _fade->stop();
    if (!animated || !isVisible()) {
        setOpacity(alpha);
        return;
    }
    _fade = new QPropertyAnimation(this, "opacity", this);
    _fade->setDuration(250);
    _fade->setStartValue(_opacity);
    _fade->setEndValue(alpha);
    _fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void KXCellImageView::paintEvent(QPaintEvent*) {
    if (_image.isNull() || _opacity <= 0) return;
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    // The image is placed in logical pixels and centred: 200 by 160 at density 2 draws as 100 by
    // 80, at (40, 12) in a 180 by 104 view; a larger image is cropped round its centre by the
    // clip.
    const QSizeF size = QSizeF(_image.size()) / _image.devicePixelRatio();
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                      _image);
}

KXTableViewCell::KXTableViewCell(const QRect& frame) {
    // The "KXTableViewCell" layout, built in code: highlight behind, placeholder under the thumbnail,
    // the name below them.
    setGeometry(frame);
    // Children are created bottom to top: the highlight, then the photo view, then the preview
    // view over it at the same frame, then the name.
    setFocusPolicy(Qt::StrongFocus);
    const int w = frame.width();
    _backgroundViewSelected = new QWidget(this);
    _backgroundViewSelected->setGeometry(2, 2, w - 4, kHeight - 4);
    _backgroundViewSelected->setStyleSheet(
        QString("background: %1; border-radius: 6px;").arg(KitColours::kSelectionTint.name(QColor::HexArgb)));
    // The highlight starts invisible and the preview starts transparent; setSelected and
    // validatePreviewImage fade them in.
    setAlpha(_backgroundViewSelected, 0);
    _originalImageView = new KXCellImageView(this);
    _originalImageView->setGeometry(10, 8, w - 20, 104);
    _previewImageView = new KXCellImageView(this);
    _previewImageView->setGeometry(10, 8, w - 20, 104);
    _previewImageView->setAlpha(0);
    _nameTextField = new QLabel(this);
    _nameTextField->setGeometry(6, 114, w - 12, 22);
    _nameTextField->setAlignment(Qt::AlignCenter);
    QFont font("Helvetica");
    font.setPixelSize(12);
    _nameTextField->setFont(font);
    QPalette palette = _nameTextField->palette();
    palette.setColor(QPalette::WindowText, kName);
    _nameTextField->setPalette(palette);
}

KXTableViewCell* KXTableViewCell::makeCellWithFrame(const QRect& frame, PostProcess* effect) {
    auto* cell = new KXTableViewCell(frame);
    cell->_postProcess = effect;
    if (effect) {
        cell->_nameTextField->setText(QString::fromStdString(effect->get_name()));
        cell->validatePreviewImage();
        cell->observe(PostProcessPreviewImageDidChangeNotification, effect);
    }
    return cell;
}

KXTableViewCell* KXTableViewCell::makeCellWithFrame(const QRect& frame,
                                                    std::shared_ptr<CustomPreset> preset) {
    auto* cell = new KXTableViewCell(frame);
    cell->_customPreset = std::move(preset);
    // A null preset gives a cell with no name, no buttons and no subscription.
    if (!cell->_customPreset) return cell;
    cell->_nameTextField->setText(QString::fromStdString(cell->_customPreset->name()));
    cell->_editButton = new KXButton(cell);
    // In a cell 140 wide the edit button spans x 78 to 102 and the delete button x 104 to 128.
    cell->_editButton->setGeometry(frame.width() - 62, 12, 24, 20);
    cell->_editButton->setImage(imageNamedAdditional("cell_edit"));
    cell->_deleteButton = new KXButton(cell);
    cell->_deleteButton->setGeometry(frame.width() - 36, 12, 24, 20);
    cell->_deleteButton->setImage(imageNamedAdditional("cell_delete"));
    connect(cell->_editButton, &QAbstractButton::clicked, cell, [cell] { cell->editButtonClick(); });
    connect(cell->_deleteButton, &QAbstractButton::clicked, cell, [cell] { cell->deleteButtonClick(); });
    cell->validatePreviewImage();
    cell->observe("CustomPresetImageDidChangeNotification", cell->_customPreset.get());
    return cell;
}

KXTableViewCell::~KXTableViewCell() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void KXTableViewCell::observe(const char* notification, const void* object) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, notification, object, [this](const foundation::Notification&) { validatePreviewImage(); });
}

void KXTableViewCell::setSelected(bool selected) {
    // Returning on an unchanged state keeps a repeated call from restarting the highlight's fade.
    if (selected == _isSelected) return;
    _isSelected = selected;
    // The fade runs only when part of the cell is on screen; otherwise the highlight jumps to its
    // new alpha.
    const bool onScreen = parentWidget() && !visibleRegion().isEmpty();
    setAlpha(_backgroundViewSelected, selected ? 1 : 0, onScreen);
    QPalette palette = _nameTextField->palette();
    palette.setColor(QPalette::WindowText, selected ? kSelectedName : kName);
    _nameTextField->setPalette(palette);
}

graphics::ImagePtr KXTableViewCell::currentPreview() const {
    if (_postProcess) return _postProcess->previewImage();
    return _customPreset ? _customPreset->previewImage() : nullptr;
}

// The long side grows to keep the aspect: in a 120 by 104 view a 400 by 300 image becomes 138.7 by
// 104, and 300 by 400 becomes 120 by 160. A wide image narrower than the view's shape, 110 by 100,
// only reaches 114.4 by 104 and leaves side gaps.
QImage KXTableViewCell::properSizedImageForImage(const QImage& image) const {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return image;
    double w = _originalImageView->width(), h = _originalImageView->height();
    if (image.width() > image.height())
        w = double(image.width()) / image.height() * h;
    else
        h = double(image.height()) / image.width() * w;
    // Made at the screen's density: on a sharp screen a picture of the cell's size in points would
    // be enlarged, and look soft beside the photo.
    const double density = devicePixelRatioF();
    QImage sized = image.scaled(QSize(qRound(w * density), qRound(h * density)), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    sized.setDevicePixelRatio(density);
    return sized;
}

void KXTableViewCell::setOriginalImage(const QImage& image) {
    // The photo is kept so the no-thumbnail case can show it dimmed later.
    _placeholder = image;
    _originalImageView->setImage(image);
    validatePreviewImage();
}

void KXTableViewCell::validatePreviewImage() {
    const QImage thumbnail = properSizedImageForImage(ImageAdditional::toQImage(currentPreview()));
    if (thumbnail.isNull()) {
        // No thumbnail yet: the photo stays dimmed underneath while it is made. A thumbnail of the
        // previous photo or mask would show a look the photo does not have.
        _originalImageView->setImage(_placeholder.isNull() ? _previewImageView->image() : _placeholder);
        _originalImageView->setAlpha(0.25, true);
        _previewImageView->setAlpha(0);
        return;
    }
    // A thumbnail already fully shown, or fading to full, moves into the photo view and the
    // preview drops to zero; 100 ms later the rerun finds alpha 0 and fades the new thumbnail over
    // the old one.
    if (!_previewImageView->image().isNull() && _previewImageView->alpha() == 1.0) {
        _originalImageView->setImage(_previewImageView->image());
        _previewImageView->setAlpha(0);
        _originalImageView->setAlpha(1);
        // The timer's context is this cell, so the call is dropped if the cell is deleted first.
        QTimer::singleShot(100, this, [this] { validatePreviewImage(); });
        return;
    }
    _previewImageView->setImage(thumbnail);
    const QSizeF shown = thumbnail.deviceIndependentSize();
    // When the thumbnail falls short of the view on either axis, the photo beneath fades out so it
    // does not show at the edges; otherwise it stays under the preview.
    if (shown.width() < _previewImageView->width() || shown.height() < _previewImageView->height())
        _originalImageView->setAlpha(0, true);
    _previewImageView->setAlpha(1, true);
}

void KXTableViewCell::deleteButtonClick() {
    if (_customPreset && _delegate) _delegate->deleteButtonClickInTableViewCell(this);
}

void KXTableViewCell::editButtonClick() {
    if (_delegate) _delegate->editButtonClickInTableViewCell(this);
}

void KXTableViewCell::paintEvent(QPaintEvent*) {
    // Only the focus ring is painted here, and only when _focusRing reports that it shows.
    if (!_focusRing.shows(*this)) return;
    QPainter painter(this);
    QPainterPath outline;
    // The outline is inset 1.5 on each side with 6-point corners, the radius of the selection
    // highlight.
    outline.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    FocusRing::paint(painter, outline);
}

// Space chooses the cell (a second time, lets it go), as a click on its column does.
void KXTableViewCell::keyPressEvent(QKeyEvent* event) {
    auto* strip = qobject_cast<KXTableView*>(parentWidget());
    // Other keys, auto-repeat, or a parent that is not a strip with a delegate go to default
    // handling, so holding Space does not keep toggling.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !strip || !strip->delegate()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The column index is the tag's offset from kFirstTag: a tag of kFirstTag plus 3 selects
    // column 3.
    strip->delegate()->didSelectColumnAtIndex(strip, _customTag - KXTableView::kFirstTag);
}

void KXTableViewCell::focusInEvent(QFocusEvent* event) {
    _focusRing.focusIn(event->reason());
    // A cell reached by Tab at the strip's edge scrolls into view.
    if (auto* strip = qobject_cast<KXTableView*>(parentWidget()); strip && strip->scrollArea())
        strip->scrollArea()->ensureWidgetVisible(this, 0, 0);
    QWidget::focusInEvent(event);
    // The repaint draws or clears the focus ring for the new focus state.
    update();
}

void KXTableViewCell::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repaints so the focus ring is cleared.
    update();
}
