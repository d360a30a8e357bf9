/*
 * Lays out the wait dialog's content in code: a fixed 360 × 180 panel holding a spinner centred a
 * little above the middle and a wrapped, centred message under it. Frames are given with y
 * measured from the bottom and are converted by fromBottom. The member timer moves the spinner on
 * by a twelfth of a turn at each tick, at the spinner's own animation delay, from construction
 * until the dialog is destroyed.
 */
#include "editor/ResizeWaitDialog.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "platform/services/KXSLocalization.h"

#include <QLabel>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kWidth = 360, kHeight = 180;

// A child's geometry from its frame in the dialog's y-up coordinates.
QRect fromBottom(double x, double y, double width, double height) {
    return QRectF(x, kHeight - y - height, width, height).toRect();
}

} // namespace

ResizeWaitDialog::ResizeWaitDialog(double maxPixels, QObject* parent) : VQDialog(kContentStyle, parent) {
    setObjectName("resizeWaitDialog");
    setDialogSize(QSizeF(kWidth, kHeight));
    auto* content = new QWidget;
    content->setObjectName("resizeWaitContent");
    content->resize(int(kWidth), int(kHeight));

    _resizeSpinner = new AMIndeterminateProgressIndicatorCell(content);
    _resizeSpinner->setObjectName("resizeSpinner");
    _resizeSpinner->setGeometry(fromBottom(kWidth / 2 - 12, kHeight / 2 + 6, 24, 24));
    _resizeSpinner->setSpinning(true);
    // The animation delay is in seconds and the interval in milliseconds: a delay of 0.05 gives
    // 50.
    _spin.setInterval(int(std::lround(_resizeSpinner->animationDelay() * 1000)));
    connect(&_spin, &QTimer::timeout, this, [this] {
        // fmod keeps the value in [0, 1): twelve ticks make one full turn and then start again
        // from 0.
        _resizeSpinner->setDoubleValue(std::fmod(_resizeSpinner->doubleValue() + 1.0 / 12, 1.0));
        _resizeSpinner->update();
    });
    _spin.start();

    const std::string format =
        services::KXSLocalization::localizedStringForKey("kStringWaitingResizeAutomaticallyImage", "");
    _messageField = new QLabel(content);
    _messageField->setObjectName("resizeMessage");
    _messageField->setGeometry(fromBottom(50, 75, 260, 60));
    _messageField->setText(
        QString::fromStdString(format).replace("%@", QString::number(uint64_t(maxPixels / 1000000.0))));
    _messageField->setTextInteractionFlags(Qt::NoTextInteraction);
    _messageField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _messageField->setWordWrap(true);
    QFont font("Helvetica");
    font.setPixelSize(13);
    _messageField->setFont(font);
    // White text on a transparent background, so the dialog's own background shows behind the
    // message.
    _messageField->setStyleSheet("color: white; background: transparent;");

    // The content is handed to the dialog only after all its children are set up.
    addSubview(content);
}
