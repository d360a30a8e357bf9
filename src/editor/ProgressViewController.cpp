/*
 * Builds the progress panel in code at fixed positions inside a kWidth by kHeight widget and
 * paints a rounded groove under the bar. A Cancel press reports to the delegate only while the
 * button is enabled, and both the end and a cancel disable the button.
 */
#include "editor/ProgressViewController.h"

#include "controls/KXButton.h"
#include "controls/PanelLabel.h"
#include "controls/VQProgressBar.h"
#include "editor/ProgressViewControllerControllerDelegate.h"

#include <QLabel>
#include <QPainter>

namespace {
const QColor kTrough(20, 20, 22), kTroughEdge(70, 70, 76);
} // namespace

ProgressViewController::ProgressViewController(QWidget* parent) : QWidget(parent) {
    // The "ProgressViewJRV" layout, built in code; the dialog draws the plate behind it.
    resize(kWidth, kHeight);
    _titleTextField =
        panelLabel(this, QRect(20, 14, kWidth - 40, 22), 14, QColor(232, 232, 234), Qt::AlignHCenter);
    _titleTextField->setObjectName("progressTitle");
    _progressIndicator = new VQProgressBar(this);
    // The bar stops 76 short of the right edge to leave room for the percentage label: with kWidth
    // 360 the bar spans 20 to 284 and the label 290 to 340.
    _progressIndicator->setGeometry(20, 48, kWidth - 96, 12);
    _progressTextField =
        panelLabel(this, QRect(kWidth - 70, 43, 50, 22), 13, QColor(200, 200, 204), Qt::AlignRight);
    _progressTextField->setObjectName("progressPercent");
    _cancelButton = new KXButton(this);
    _cancelButton->setObjectName("progressCancel");
    _cancelButton->resize(100, 24);
    _cancelButton->setTitle("Cancel");
    // Centred across the width: (360 − 100) / 2 = 130, with its top 40 above the panel's bottom.
    _cancelButton->move((kWidth - _cancelButton->width()) / 2, kHeight - 40);
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { cancelButtonClick(); });
    // The labels hold an empty title and "0%" before the first update.
    setTitle(QString());
    updateProgress(0);
}

QRect ProgressViewController::troughFrame() const {
    // One pixel larger on every side than the bar, so the groove's edge shows around it.
    return _progressIndicator->geometry().adjusted(-1, -1, 1, 1);
}

void ProgressViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kTroughEdge, 1));
    painter.setBrush(kTrough);
    // The half-pixel inset centres the 1-pixel pen on pixel centres, so the edge stays sharp.
    painter.drawRoundedRect(QRectF(troughFrame()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

void ProgressViewController::setTitle(const QString& title) {
    _title = title;
    setWindowTitle(title);
    // A null title is shown as an empty string, while `_title` keeps it as given.
    _titleTextField->setText(title.isNull() ? QString("") : title);
}

void ProgressViewController::updateProgress(long percent) {
    _progressIndicator->setDoubleValue(double(percent));
    // For example, 42 sets the bar to 42.0 and the label to "42%".
    _progressTextField->setText(QString::number(percent) + QLatin1Char('%'));
}

void ProgressViewController::processFinish() {
    // With the button disabled, a later Cancel press returns early without a second report.
    _cancelButton->setEnabled(false);
    if (_delegate) _delegate->modalViewControllerDidFinish(this, false);
}

void ProgressViewController::cancelButtonClick() {
    // A second press, or a press after the end, reports nothing more.
    if (!_cancelButton->isEnabled()) return;
    _cancelButton->setEnabled(false);
    if (_delegate) _delegate->modalViewControllerDidFinish(this, true);
}
