/*
 * Shows a dimmed overlay holding a fixed 400 by 170 panel that asks for a review and offers three
 * buttons, and fades the whole overlay in over 250 ms when it is built. Each button tells the
 * delegate, if one is set, that the controller has finished. Only the No button passes true. The
 * review button first opens the review address, through the openURL hook when it is set and
 * through the desktop otherwise.
 */
#include "app/KXReviewAppViewController.h"

#include "controls/Localized.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

KXReviewAppViewController::KXReviewAppViewController(QWidget* parent) : QWidget(parent) {
    setObjectName("KXReviewAppViewController");
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName("reviewPanel");
    // The panel keeps this size while the outer layout centres it, so the rest of the widget is
    // left to the dimming paint.
    panel->setFixedSize(400, 170);
    panel->setStyleSheet(
        "#reviewPanel { background: rgb(40, 42, 46); border: 1px solid rgb(12, 12, 14); border-radius: 10px; "
        "}"
        "QLabel { color: rgb(220, 222, 226); font: 14px 'Helvetica'; }"
        "QPushButton { color: white; background: rgb(64, 66, 72); border: 1px solid rgb(20, 20, 22);"
        " border-radius: 5px; padding: 5px 12px; font: 13px 'Helvetica'; }"
        "QPushButton#reviewButton { background: rgb(72, 148, 232); }");
    outer->addWidget(panel, 0, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 18, 20, 16);
    auto* text = new QLabel(localized("Do you like Opalene? Please take a moment to write a review."), panel);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* no = new QPushButton(localized("No, Thanks"), panel);
    no->setObjectName("noButton");
    auto* later = new QPushButton(localized("Remind Me Later"), panel);
    later->setObjectName("remindMeLaterButton");
    auto* review = new QPushButton(localized("Write a Review"), panel);
    review->setObjectName("reviewButton");
    buttons->addWidget(no);
    buttons->addStretch(1);
    buttons->addWidget(later);
    buttons->addWidget(review);
    layout->addLayout(buttons);
    // Each button is wired to its own handler, and each handler ends by calling the delegate.
    connect(review, &QPushButton::clicked, this, &KXReviewAppViewController::reviewButtonClick);
    connect(later, &QPushButton::clicked, this, &KXReviewAppViewController::remindMeLaterButtonClick);
    connect(no, &QPushButton::clicked, this, &KXReviewAppViewController::noButtonClick);

    // Fades in from nothing once made.
    auto* opacity = new QGraphicsOpacityEffect(this);
    // The effect starts fully transparent, so nothing shows until the animation starts raising the
    // opacity.
    opacity->setOpacity(0);
    setGraphicsEffect(opacity);
    // The animation is parented to this widget and drives the effect's opacity property from 0.0
    // to 1.0.
    _fadeIn = new QPropertyAnimation(opacity, "opacity", this);
    _fadeIn->setDuration(250);
    _fadeIn->setStartValue(0.0);
    _fadeIn->setEndValue(1.0);
    _fadeIn->start();
}

void KXReviewAppViewController::paintEvent(QPaintEvent*) {
    // Fills the whole widget with black at alpha 128 of 255, about half-transparent, which dims
    // whatever lies beneath the panel.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void KXReviewAppViewController::reviewButtonClick() {
    const std::string url = kReviewAddress;
    // A set openURL hook takes the place of the desktop call, and its result is not checked.
    if (openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    // Reports false, the same as Remind Me Later, so the delegate cannot tell these two buttons
    // apart.
    if (_delegate) _delegate->modalViewControllerDidFinish(this, false);
}

void KXReviewAppViewController::remindMeLaterButtonClick() {
    if (_delegate) _delegate->modalViewControllerDidFinish(this, false);
}

void KXReviewAppViewController::noButtonClick() {
    // Only the No button reports true.
    if (_delegate) _delegate->modalViewControllerDidFinish(this, true);
}
