/*
 * Builds the wait dialogs' contents and widgets. The two factories fill a Content with fixed
 * frames and a localized message. The constructor turns that Content into a panel holding a
 * spinner and a wrapping label. Each frame is given y-up and converted against the dialog's height
 * into Qt's y-down geometry. A repeating timer owned by the dialog steps the spinner until the
 * dialog is destroyed.
 */
#include "editor/WaitDialog.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "platform/services/KXSLocalization.h"

#include <QFileInfo>
#include <QLabel>
#include <cmath>
#include <cstdint>

namespace {

QString localizedFormat(const char* key) {
    return QString::fromStdString(services::KXSLocalization::localizedStringForKey(key, ""));
}

} // namespace

WaitDialog::Content WaitDialog::reducing(double maxPixels) {
    // Whole megapixels, truncated toward zero: a cap of 25,165,824 pixels is named as 25.
    const QString cap = QString::number(uint64_t(maxPixels / 1000000.0));
    // The spinner origin x of 360 / 2 - 12 = 168 centres its 24-wide square, since 168 + 12 = 180.
    return {"resize", QSizeF(360, 180), QPointF(360 / 2 - 12, 180 / 2 + 6), QRectF(50, 75, 260, 60),
            localizedFormat("kStringWaitingResizeAutomaticallyImage").replace("%@", cap)};
}

WaitDialog::Content WaitDialog::saving(const std::string& path) {
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    return {"save", QSizeF(360, 140), QPointF(360 / 2 - 12, 78), QRectF(30, 24, 300, 40),
            localizedFormat("Saving %@…").replace("%@", QChar(0x201C) + name + QChar(0x201D))};
}

WaitDialog::WaitDialog(const Content& content, QObject* parent) : VQDialog(kContentStyle, parent) {
    setObjectName(content.name + "WaitDialog");
    setDialogSize(content.size);
    const double height = content.size.height();
    // A child's geometry from its frame in the dialog's y-up coordinates.
    const auto fromBottom = [height](QRectF frame) {
        // In the 180-high reducing dialog, the message frame at y 75 with height 60 gets top 180 -
        // 75 - 60 = 45, and the spinner at y 96 gets top 180 - 96 - 24 = 60.
        return QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height()).toRect();
    };
    auto* panel = new QWidget;
    panel->setObjectName(content.name + "WaitContent");
    panel->resize(content.size.toSize());

    _spinner = new AMIndeterminateProgressIndicatorCell(panel);
    _spinner->setObjectName(content.name + "Spinner");
    _spinner->setGeometry(fromBottom(QRectF(content.spinnerOrigin, QSizeF(24, 24))));
    _spinner->setSpinning(true);
    // The spinner's delay is scaled by a thousand and rounded to whole timer milliseconds.
    _spin.setInterval(int(std::lround(_spinner->animationDelay() * 1000)));
    connect(&_spin, &QTimer::timeout, this, [this] {
        // Each tick adds a twelfth and wraps past 1 through fmod, so twelve ticks make one full
        // turn of the value.
        _spinner->setDoubleValue(std::fmod(_spinner->doubleValue() + 1.0 / 12, 1.0));
        _spinner->update();
    });
    _spin.start();

    _messageField = new QLabel(panel);
    _messageField->setObjectName(content.name + "WaitMessage");
    _messageField->setGeometry(fromBottom(content.messageFrame));
    _messageField->setText(content.message);
    _messageField->setTextInteractionFlags(Qt::NoTextInteraction);
    _messageField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _messageField->setWordWrap(true);
    QFont font("Helvetica");
    font.setPixelSize(13);
    _messageField->setFont(font);
    _messageField->setStyleSheet("color: white; background: transparent;");

    addSubview(panel);
}
