#include "controls/VQPopoverScrollView.h"

#include "controls/KXPopoverViewCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The grey rounded body and its border, under everything else of the scroll view.
class RoundedBackground : public QWidget {
  public:
    explicit RoundedBackground(VQPopoverScrollView* owner) : QWidget(owner), _owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(KXPopoverViewCell::kRowColour);
        painter.drawPath(_owner->outline());
    }

  private:
    VQPopoverScrollView* _owner;
};

} // namespace

VQPopoverScrollView::VQPopoverScrollView(QWidget* parent)
    : QScrollArea(parent), _background(new RoundedBackground(this)) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setScrolls(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin handle on a clear track that ends a corner radius from each end: nothing square
    // reaches the rounded corners.
    verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 10px 2px 10px 0; }"
        "QScrollBar::handle:vertical { background: rgb(110, 110, 114); border-radius: 3px; min-height: 20px; "
        "}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    _background->lower();
}

QPainterPath VQPopoverScrollView::outline() const {
    QPainterPath path;
    // Half a point in, so the one-point border lies on whole pixels.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    return path;
}

void VQPopoverScrollView::setScrolls(bool scrolls) {
    // One point of border all round, the header above.
    setViewportMargins(1, 1 + kHeaderHeight, 1, 1 + (scrolls ? int(kCornerRadius) : 0));
}

void VQPopoverScrollView::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void VQPopoverScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _background->setGeometry(rect());
    _background->lower();
}
