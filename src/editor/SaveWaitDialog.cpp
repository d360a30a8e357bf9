/*
 * Builds the save wait dialog as a fixed-size content widget holding a spinner and a centred
 * message. Child frames are given measured from the bottom and flipped to Qt's top-down geometry
 * by fromDialogBottom. On each tick, _spin moves the spinner on by a twelfth of a turn, and its
 * interval is the spinner's own animation delay, so the spinner runs at that pace for as long as
 * the dialog lives.
 */
#include "editor/SaveWaitDialog.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "platform/services/KXSLocalization.h"

#include <QFileInfo>
#include <QLabel>
#include <cmath>

namespace {

constexpr double kSaveWaitWidth = 360, kSaveWaitHeight = 140;

// A child's geometry from its frame in the dialog's y-up coordinates.
QRect fromDialogBottom(double x, double y, double width, double height) {
    // Flips y: the spinner at y 78 with height 24 gets a top of 140 - 78 - 24 = 38.
    return QRectF(x, kSaveWaitHeight - y - height, width, height).toRect();
}

} // namespace

SaveWaitDialog::SaveWaitDialog(const std::string& path, QObject* parent) : VQDialog(kContentStyle, parent) {
    setObjectName("saveWaitDialog");
    setDialogSize(QSizeF(kSaveWaitWidth, kSaveWaitHeight));
    auto* content = new QWidget;
    content->setObjectName("saveWaitContent");
    content->resize(int(kSaveWaitWidth), int(kSaveWaitHeight));

    _spinner = new AMIndeterminateProgressIndicatorCell(content);
    _spinner->setObjectName("saveSpinner");
    _spinner->setGeometry(fromDialogBottom(kSaveWaitWidth / 2 - 12, 78, 24, 24));
    _spinner->setSpinning(true);
    // The delay is treated as seconds and rounded to whole milliseconds for the timer.
    _spin.setInterval(int(std::lround(_spinner->animationDelay() * 1000)));
    connect(&_spin, &QTimer::timeout, this, [this] {
        // fmod keeps the value in [0, 1): after 11/12, the next step wraps to 0.
        _spinner->setDoubleValue(std::fmod(_spinner->doubleValue() + 1.0 / 12, 1.0));
        _spinner->update();
    });
    _spin.start();

    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    const QString format =
        QString::fromStdString(services::KXSLocalization::localizedStringForKey("Saving %@…", ""));
    _messageField = new QLabel(content);
    _messageField->setObjectName("saveWaitMessage");
    // Inset 30 on each side, so the label is 300 wide; bottom 24 and height 40 give a top of 76.
    _messageField->setGeometry(fromDialogBottom(30, 24, kSaveWaitWidth - 60, 40));
    // The localized format is copied before replace, since format is const; "%@" becomes the file
    // name in curly quotes.
    _messageField->setText(QString(format).replace("%@", QChar(0x201C) + name + QChar(0x201D)));
    _messageField->setTextInteractionFlags(Qt::NoTextInteraction);
    _messageField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _messageField->setWordWrap(true);
    QFont font("Helvetica");
    font.setPixelSize(13);
    _messageField->setFont(font);
    _messageField->setStyleSheet("color: white; background: transparent;");

    // The content widget is added only after all its children are placed.
    addSubview(content);
}
