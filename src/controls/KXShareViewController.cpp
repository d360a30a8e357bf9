/*
 * Drives the share popover. It builds a row list of share destinations, then Open In applications,
 * then a final export row. As the popover's data source and delegate it supplies titles, font and
 * separators. A chosen row goes either to the export callback or to
 * KXShareManager::performDestination. Only one popover is shown at a time: showFromView closes any
 * earlier one first, and every close runs the close handler.
 */
#include "controls/KXShareViewController.h"

#include "controls/KXVQPopoverView.h"
#include "controls/Localized.h"

#include <QWidget>
#include <algorithm>

KXShareViewController::KXShareViewController() = default;

KXShareViewController::~KXShareViewController() {
    // The popover is the window's child and may outlive this owner: it must not call back.
    if (_popover) {
        _popover->setDataSource(nullptr);
        _popover->setDelegate(nullptr);
        _popover->deleteLater();
    }
}

void KXShareViewController::buildRows() {
    _rows.clear();
    const auto shares = KXShareManager::shareDestinations();
    const auto applications = KXShareManager::exportDestinations();
    for (const auto& destination : shares)
        _rows.push_back({QString::fromStdString(destination.title), destination, false});
    for (const auto& destination : applications)
        _rows.push_back({localized("Open in %@").replace("%@", QString::fromStdString(destination.title)),
                         destination, false});
    // The export row carries an empty destination and is recognised only by its flag.
    _rows.push_back({localized("Export to Image..."), {}, true});
    _shareCount = shares.size();
    _openInCount = applications.size();
}

void KXShareViewController::showFromView(QWidget* view) {
    close();
    if (!view || !view->window()) return;
    QWidget* window = view->window();
    QWidget* content = window->findChild<QWidget*>("contentView");
    if (!content) content = window;
    buildRows();
    const int rowCount = int(_rows.size());
    // Each row adds its cell height minus one, the total is capped at the maximum, and 12 points
    // are added for nine rows or fewer. With 25-point cells and 4 rows that is 96 + 12 = 108.
    const int height =
        std::min(kxPopoverViewMaxPopoverHeight(), (kxPopoverViewTableCellHeight() - 1) * rowCount) +
        (rowCount <= 9 ? 12 : 0);
    // Below the view, left edges together, then the shifts (y-up: a negative shift moves down).
    const QPoint corner = view->mapTo(content, QPoint(0, view->height()));
    const double x = corner.x() + _shiftX;
    // top is the view's bottom edge in y-up terms, moved by the shifts; the popover's origin sits
    // height below it.
    const double top = content->height() - corner.y() + _shiftY;
    _popover = new KXVQPopoverView(content->rect(), QPointF(x, top - height), content);
    _popover->setObjectName("sharePopover");
    _popover->setDataSource(this);
    _popover->setDelegate(this);
    _popover->show();
}

void KXShareViewController::close() {
    if (!_popover) return;
    KXVQPopoverView* popover = _popover;
    // _popover is cleared before anything else, so a close handler that calls close or
    // showFromView finds no popover to close a second time.
    _popover = nullptr;
    popover->hide();
    popover->setDelegate(nullptr);
    popover->deleteLater();
    if (_closeHandler) _closeHandler();
}

QStringList KXShareViewController::kxPopoverViewTableViewCellsArray() {
    QStringList titles;
    for (const Row& row : _rows)
        titles << row.title;
    return titles;
}

QFont KXShareViewController::kxPopoverViewFont() {
    QFont font("Helvetica");
    font.setPixelSize(13);
    return font;
}

void KXShareViewController::didSelectCellAtIndex(KXVQPopoverView* popover, int index) {
    if (popover != _popover || index < 0 || index >= int(_rows.size())) return;
    // The row is copied so it survives any change the close handler makes to _rows.
    const Row row = _rows[size_t(index)];
    // The window is read while the popover is still valid, before close schedules its deletion.
    QWidget* window = popover->window();
    // Closed first: handing the photo on may apply a look and show a panel over the window.
    close();
    if (row.exportsToImage) {
        if (_exportToImageCallback) _exportToImageCallback();
    } else {
        KXShareManager::performDestination(row.destination, _prepare, window);
    }
}

void KXShareViewController::wantsRelease(KXVQPopoverView* popover, bool) {
    if (popover == _popover) close();
}

// Puts a separator under the last Share row when more rows follow, and under the last Open In row.
// With 3 shares and 2 applications, separators fall at indexes 2 and 4, and row 5 is the export
// row.
bool KXShareViewController::hasBottomSeparatorAtIndex(KXVQPopoverView*, int index) {
    const size_t row = size_t(index);
    return (row + 1 == _shareCount && _rows.size() > _shareCount) ||
           (_openInCount > 0 && row + 1 == _shareCount + _openInCount);
}
