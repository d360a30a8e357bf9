/*
 * Shows a popover list. KXVQPopoverView takes the frame it is given, draws a shadow behind a
 * scrolling one-column list placed from _tableViewOrigin, and asks its delegate to release it
 * after a click outside the list, after a row release, or when the window resizes. show reads
 * titles, row height, width, font and maximum height from the data source, so it needs the data
 * source set first. KXPopoverTableView turns pointer events into rows through rowAt. Cells are
 * made lazily by cellAtRow, cached by row in _cells, and hover highlights one of them.
 */
#include "controls/KXVQPopoverView.h"

#include "controls/PopoverShadow.h"
#include "controls/SharedBundle.h"
#include "platform/foundation/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// The one-column list: paints its background, makes the row cells when it is first shown, and
// turns pointer moves and clicks into rows.
class KXPopoverTableView : public QWidget {
  public:
    // Tracking is on so hover highlighting works without a button held.
    explicit KXPopoverTableView(KXVQPopoverView* owner) : _owner(owner) { setMouseTracking(true); }

  protected:
    void showEvent(QShowEvent*) override {
        // Every show asks for every row, but cellAtRow caches them, so each cell is made once per
        // list.
        for (int row = 0; row < _owner->_rowCount; ++row)
            _owner->cellAtRow(row);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        _owner->mouseMovedInTable(event->position().toPoint());
    }
    void leaveEvent(QEvent*) override { _owner->mouseExitedTable(); }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // The press reports the row at once. _pressed makes only a release that follows a press
        // here close the popover.
        _pressed = true;
        const int row = _owner->rowAt(event->position().toPoint());
        if (row >= 0) _owner->rowClicked(row);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (!_pressed) return;
        _pressed = false;
        _owner->clickedAction(); // may release the popover: nothing after this
    }

  private:
    KXVQPopoverView* _owner;
    bool _pressed = false;
};

KXVQPopoverView::KXVQPopoverView(const QRect& frame, QPointF tableViewOrigin, QWidget* parent)
    : QWidget(parent), _tableViewOrigin(tableViewOrigin) {
    setGeometry(frame);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Window resizes close the popover. _observing lets clickedAction remove the observer only
    // once.
    _observing = true;
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, "kWindowDidResize", nullptr, [this](const foundation::Notification&) { clickedAction(); });
}

KXVQPopoverView::~KXVQPopoverView() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void KXVQPopoverView::show() {
    if (!_dataSource) return;
    const int r = _dataSource->kxPopoverViewTableCellHeight();
    const int w = _dataSource->kxPopoverViewTableViewWidth();
    const int n = int(_dataSource->kxPopoverViewTableViewCellsArray().size());
    const int m = _dataSource->kxPopoverViewMaxPopoverHeight();
    _maxPopoverHeight = m;
    _rowPitch = r;
    _width = w;
    _rowCount = n;
    // When the maximum height is under 670, the origin is lowered by 800 - m; m 500 lowers it by
    // 300.
    if (m < 670) _tableViewOrigin.ry() -= 800 - m;
    const int rows = (r - 1) * n;
    // With row height 22 and 5 rows, rows = 105. With m 400, the height is 105 + 12 = 117; the 12
    // is added only for 9 rows or fewer.
    const int height = std::min(m, rows) + (n <= 9 ? 12 : 0);

    // Deleting the old scroll view takes its table and cells with it, so the cache is cleared too.
    delete _scrollView;
    _cells.clear();
    _scrollView = new VQPopoverScrollView(this);
    // The origin's y is measured up from the popover's bottom, so the list's top is the popover
    // height minus y minus the list height.
    _scrollView->setGeometry(int(_tableViewOrigin.x()), int(this->height() - _tableViewOrigin.y() - height),
                             w, height);
    _tableView = new KXPopoverTableView(this);
    _scrollView->setWidget(_tableView);
    _scrollView->setWidgetResizable(false);
    _scrollView->setScrolls(m < rows);
    const QSize clip = _scrollView->maximumViewportSize();
    // The viewport already leaves the header out.
    _tableView->resize(w - 2, m < rows ? rows : clip.height());
    _scrollView->setVerticalScrollBarPolicy(m < rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _scrollView->show();
    QWidget::show();
    raise();
    // The pointer starts outside every row.
    _trackingCellIndex = -1;
}

QRect KXVQPopoverView::rowRect(int row) const {
    // Rows of height r - 3 with one point between them.
    const int rowHeight = _rowPitch - 3;
    return QRect(0, row * (rowHeight + 1), _tableView ? _tableView->width() : _width, rowHeight);
}

int KXVQPopoverView::rowAt(QPoint inTable) const {
    // A pitch of 2 or less would make the divisor zero or negative, so no row is found.
    if (_rowPitch <= 2 || inTable.y() < 0 || !_tableView || inTable.x() < 0 ||
        inTable.x() >= _tableView->width())
        return -1;
    // The divisor r - 2 is the row step. With pitch 22 and y 39, the row is 1, but its rect spans
    // 20 to 38, so the gap gives -1.
    const int row = inTable.y() / (_rowPitch - 2);
    return row < _rowCount && rowRect(row).contains(inTable) ? row : -1;
}

KXPopoverViewCell* KXVQPopoverView::cellAtRow(int row) {
    if (row < 0 || row >= _rowCount || !_tableView || !_dataSource) return nullptr;
    // A cell already made for this row is returned from the cache.
    if (auto found = _cells.find(row); found != _cells.end()) return found->second;
    const QStringList titles = _dataSource->kxPopoverViewTableViewCellsArray();
    const int width = _dataSource->kxPopoverViewTableViewWidth(),
              pitch = _dataSource->kxPopoverViewTableCellHeight();
    // QStringList::value gives an empty title for a row past the list's end.
    auto* cell = new KXPopoverViewCell(titles.value(row), _dataSource->kxPopoverViewFont(),
                                       QSize(width, pitch), _tableView);
    if (_delegate && _delegate->hasBottomSeparatorAtIndex(this, row))
        cell->setSeparatorImage(imageNamedAdditional("title_stroke", devicePixelRatioF()));
    const bool checked = row == _dataSource->kxPopoverViewSelectedCellIndex();
    // A new cell starts unhighlighted, and is checked only if it is the data source's selected
    // index.
    cell->deselect();
    cell->setChecked(checked);
    cell->setGeometry(rowRect(row));
    cell->show();
    _cells[row] = cell;
    return cell;
}

void KXVQPopoverView::mouseMovedInTable(QPoint inTable) {
    _trackingCellIndex = rowAt(inTable);
    // In a gap or outside the table, the current highlight is left as it is.
    if (_trackingCellIndex < 0) return;
    for (auto& [row, cell] : _cells)
        cell->deselect();
    // All cells are unhighlighted first, so only the row under the pointer shows selected.
    if (KXPopoverViewCell* cell = cellAtRow(_trackingCellIndex)) cell->select();
}

void KXVQPopoverView::mouseExitedTable() {
    for (auto& [row, cell] : _cells)
        cell->deselect();
}

void KXVQPopoverView::rowClicked(int row) {
    if (_delegate) _delegate->didSelectCellAtIndex(this, row);
}

void KXVQPopoverView::clickedAction() {
    // The observer is removed before release, so a later resize cannot release the popover a
    // second time.
    if (_observing) {
        _observing = false;
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }
    if (_delegate) _delegate->wantsRelease(this, true);
}

void KXVQPopoverView::paintEvent(QPaintEvent* event) {
    if (!_scrollView) return;
    const qreal ratio = devicePixelRatioF();
    const QRect list = _scrollView->geometry();
    // The shadow is rebuilt only when the list size or the device pixel ratio changes.
    if (_shadow.isNull() || _shadow.devicePixelRatio() != ratio || _shadowListSize != list.size()) {
        _shadow = PopoverShadow::make(list.size(), VQPopoverScrollView::kCornerRadius, ratio);
        _shadowListSize = list.size();
    }
    const QPointF at = QPointF(list.topLeft()) + PopoverShadow::offset();
    // The shadow image is in device pixels, so its size is divided by the ratio to get its area.
    const QRectF area(at, QSizeF(_shadow.size()) / ratio);
    // Paints nothing when the damaged region misses the shadow.
    if (!event->rect().intersects(area.toAlignedRect())) return;
    QPainter(this).drawImage(at, _shadow);
}

void KXVQPopoverView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Only a left or right press outside the list releases the popover. The event is accepted
    // either way, so nothing beneath the popover sees it.
    const bool outside = !_scrollView || !_scrollView->geometry().contains(event->position().toPoint());
    if (outside && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && _delegate)
        _delegate->wantsRelease(this, true);
}

void KXVQPopoverView::mouseMoveEvent(QMouseEvent* event) {
    // Moves and releases over the popover are accepted so they do not reach widgets beneath it.
    event->accept();
}
void KXVQPopoverView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
