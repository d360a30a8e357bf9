/*
 * A modal rating prompt with two buttons: Rate, the default, ends it with result 1, and Not Now
 * ends it with 0. runWindowIfNeeded shows it only when the extension build flag is on, handing
 * runWindow to the base class's version. runWindow counts each showing and reports whether Rate
 * was chosen.
 */
#include "app/KXRateWindow.h"

#include "controls/Localized.h"
#include "platform/services/ExtensionBuild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KXRateWindow::KXRateWindow(QWidget* parent) : KXSRateWindow(parent) {
    setObjectName("KXJRVRateWindow");
    setWindowTitle(localized("Rate Opalene"));
    // The title bar offers only a close button. Closing it that way makes exec return 0, the same
    // as Not Now.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(localized("Enjoying Opalene? A short review helps others find it."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* later = new QPushButton(localized("Not Now"), this);
    later->setObjectName("notNowButton");
    auto* rate = new QPushButton(localized("Rate"), this);
    rate->setObjectName("rateButton");
    rate->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(later);
    buttons->addWidget(rate);
    layout->addLayout(buttons);
    connect(rate, &QPushButton::clicked, this, [this] { done(1); });
    connect(later, &QPushButton::clicked, this, [this] { done(0); });
    setFixedSize(360, 120);
}

bool KXRateWindow::runWindowIfNeeded() {
    if (!services::ExtensionBuild::isOn()) return false;
    return KXSRateWindow::runWindowIfNeeded(&KXRateWindow::runWindow);
}

bool KXRateWindow::runWindow() {
    KXRateWindow window;
    // Counted before exec, so a showing that is dismissed still counts.
    ++s_showCount;
    return window.exec() == 1;
}
