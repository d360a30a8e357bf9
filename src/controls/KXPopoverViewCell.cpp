/*
 * Builds one popover row from four child widgets: a coloured background, a title label, a
 * check-mark image and a bottom separator strip that can hold a picture. The title's offset from
 * the bottom is fixed at construction from the font height and the first size. Each resize lays
 * the children out again from the bottom edge and re-elides the title. Hover (selected) and
 * checked are kept apart. showHover refreshes the check mark, title colour and background
 * together, while setChecked touches only the mark.
 */
#include "controls/KXPopoverViewCell.h"

#include "controls/SharedBundle.h"
#include "controls/VQView.h"

#include <QFontMetrics>
#include <QPixmap>

const QColor KXPopoverViewCell::kRowColour = QColor::fromRgbF(0.19f, 0.19f, 0.19f);
const QColor KXPopoverViewCell::kHoverColour = QColor::fromRgbF(1.0f, 0.73f, 0.12f);

namespace {
constexpr int kHeadIndent = 20;
}

// _titleY centres the title in the first height and then stays fixed; for a 30-point row and a
// 16-point font it is (30 - 16) / 2 = 7. Its initialiser reads _titleHeight, which works only
// because that field is declared before _titleY.
KXPopoverViewCell::KXPopoverViewCell(const QString& categoryName, const QFont& font, QSize size,
                                     QWidget* parent)
    : QWidget(parent), _title(categoryName), _font(font), _titleHeight(QFontMetrics(font).height()),
      _titleY((size.height() - _titleHeight) / 2), _backgroundView(new VQView(this)),
      _categoryNameTextField(new QLabel(this)), _imageView(new QLabel(this)),
      _bottomSeparator(new QWidget(this)) {
    // Mouse events pass through the row to whatever lies beneath it. The row changes its look only
    // through select, deselect and setChecked.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _backgroundView->setBackgroundColor(kRowColour);
    _categoryNameTextField->setFont(font);
    _imageView->setAlignment(Qt::AlignCenter);
    resize(size);
    // Applies the unhovered look once at start. select and deselect return early when nothing
    // changes, so they would never apply it.
    showHover();
}

void KXPopoverViewCell::resizeEvent(QResizeEvent*) {
    // The subviews keep their distance from the bottom edge, as they were laid out in y-up terms.
    const int h = height(), w = width();
    _backgroundView->setGeometry(0, 0, w, h);
    _categoryNameTextField->setGeometry(0, h - _titleY - _titleHeight, w, _titleHeight);
    // The check-mark slot is 11 points wide at x = 5, one point lower than the title, and fits
    // inside the 20-point title indent.
    _imageView->setGeometry(5, h - (_titleY + 1) - _titleHeight, 11, _titleHeight);
    _bottomSeparator->setGeometry(0, h - 2, w, 2);
    // Keeps the separator picture stretched across the new width at its own height.
    if (_separatorImage) _separatorImage->setGeometry(0, 0, w, _separatorImage->height());
    showTitle();
}

void KXPopoverViewCell::setSeparatorImage(const QImage& image) {
    if (!_separatorImage) {
        _separatorImage = new QLabel(_bottomSeparator);
        _separatorImage->setScaledContents(true);
    }
    _separatorImage->setPixmap(QPixmap::fromImage(image));
    // Height in points is pixel height divided by the device pixel ratio, so 4 pixels at ratio 2
    // gives 2. A null image collapses the strip to 0.
    const int h = image.isNull() ? 0 : int(image.height() / image.devicePixelRatio());
    _separatorImage->setGeometry(0, 0, width(), h);
}

void KXPopoverViewCell::setChecked(bool on) {
    if (on == _checked) return;
    _checked = on;
    showCheckMark();
}

void KXPopoverViewCell::showCheckMark() {
    if (!_checked) {
        _imageView->clear();
        return;
    }
    // The mark's variant follows hover and is loaded at the widget's pixel ratio, so it stays
    // sharp on high-density screens.
    const QImage mark = imageNamedAdditional(_selected ? "check_y" : "check_b", devicePixelRatioF());
    _imageView->setPixmap(QPixmap::fromImage(mark));
}

void KXPopoverViewCell::showTitle() {
    const QFontMetrics metrics(_font);
    // The indent is left out of the elision width so the elided text ends inside the label. The
    // width is clamped at 0 for very narrow rows.
    const int room = std::max(0, _categoryNameTextField->width() - kHeadIndent);
    _categoryNameTextField->setText(metrics.elidedText(_title, Qt::ElideRight, room));
    _categoryNameTextField->setIndent(kHeadIndent);
    QPalette palette = _categoryNameTextField->palette();
    palette.setColor(QPalette::WindowText, _selected ? Qt::black : Qt::white);
    _categoryNameTextField->setPalette(palette);
}

// Hover moves touch only the rows whose look changes: each change redraws the row.
void KXPopoverViewCell::select() {
    if (_selected) return;
    _selected = true;
    showHover();
}

void KXPopoverViewCell::deselect() {
    if (!_selected) return;
    _selected = false;
    showHover();
}

void KXPopoverViewCell::showHover() {
    showCheckMark();
    showTitle();
    _backgroundView->setBackgroundColor(_selected ? kHoverColour : kRowColour);
}
