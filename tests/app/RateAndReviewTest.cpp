// The rate window and the review prompt.
#include "app/KXRateWindow.h"
#include "app/KXReviewAppViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ExtensionBuild.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Records each isCanceled value the prompt reports when it finishes, one entry per finish, so a
// test sees both how many finishes there were and how each ended.
struct Finished : KXReviewAppViewControllerDelegate {
    std::vector<bool> cancelled;
    void modalViewControllerDidFinish(KXReviewAppViewController*, bool isCanceled) override {
        cancelled.push_back(isCanceled);
    }
};

TEST(ReviewPrompt, OnlyNoReportsCancelledAndOnlyReviewOpensThePage) {
    QApplication& app = uiApplication();
    (void)app;
    struct Case {
        const char* button;
        bool cancelled;
        int pagesOpened;
    };
    // Each button gets a fresh prompt and delegate, so no finish carries over into the next case.
    // Review must report not cancelled and open exactly one page; No must report cancelled and
    // open none.
    for (const Case& c :
         {Case{"reviewButton", false, 1}, Case{"remindMeLaterButton", false, 0}, Case{"noButton", true, 0}}) {
        Finished delegate;
        KXReviewAppViewController prompt;
        std::vector<std::string> opened;
        // The replaced openURL records the address and reports success, so the click never reaches
        // a browser.
        prompt.openURL = [&](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        prompt.setDelegate(&delegate);
        // Buttons are found by their object names, so renaming one breaks this lookup.
        prompt.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(delegate.cancelled, std::vector<bool>{c.cancelled}) << c.button;
        EXPECT_EQ(int(opened.size()), c.pagesOpened) << c.button;
    }
}

TEST(ReviewPrompt, FadesInOverAHalfDarkVeil) {
    QApplication& app = uiApplication();
    (void)app;
    KXReviewAppViewController prompt;
    prompt.resize(600, 400);
    // The prompt starts fully transparent under an opacity effect that its fadeIn animation
    // drives.
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(prompt.graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->opacity(), 0.0);
    ASSERT_NE(prompt.fadeIn(), nullptr);
    // Jumping the animation to its duration sets the end opacity of 1 without waiting on any
    // timers.
    prompt.fadeIn()->setCurrentTime(prompt.fadeIn()->duration());
    EXPECT_EQ(opacity->opacity(), 1.0);
    prompt.setGraphicsEffect(nullptr); // the veil itself, without the fade
    // Black at half opacity over whatever lies below: the window colour at half its brightness.
    const QColor below = prompt.palette().color(QPalette::Window);
    // The grab renders the widget offscreen. The tolerance of 1 covers rounding: a window red of
    // 53 gives 26, and 25 to 27 pass.
    const QColor corner = prompt.grab().toImage().pixelColor(2, 2);
    EXPECT_NEAR(corner.red(), below.red() / 2, 1);
    EXPECT_NEAR(corner.green(), below.green() / 2, 1);
}

TEST(RateWindow, NeverAsksByItselfAndCountsWhatItShows) {
    QApplication& app = uiApplication();
    (void)app;
    // Returns false here, meaning nothing was rated.
    EXPECT_FALSE(KXRateWindow::runWindowIfNeeded());
    const int before = KXRateWindow::showCount();
    for (auto [button, answer] :
         std::vector<std::pair<const char*, bool>>{{"rateButton", true}, {"notNowButton", false}}) {
        // The click is queued before runWindow enters its modal loop, so it fires from inside that
        // loop while the window is visible. `button = button` copies the structured binding,
        // because a C++17 lambda cannot capture one directly.
        QTimer::singleShot(0, [button = button] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* rate = qobject_cast<KXRateWindow*>(window); rate && rate->isVisible())
                    rate->findChild<QPushButton*>(button)->click();
        });
        // rateButton makes runWindow return true and notNowButton false. Each call adds one to
        // showCount, hence before + 2.
        EXPECT_EQ(KXRateWindow::runWindow(), answer) << button;
    }
    EXPECT_EQ(KXRateWindow::showCount(), before + 2);
}

} // namespace

namespace {

// Answers the rate window that comes up with `button`, and counts the windows answered.
struct RateAnswerer {
    int answered = 0;
    QTimer timer;
    // A repeating 5 ms timer also catches a window that appears late. On each tick it clicks every
    // visible rate window and counts each click. The timer is destroyed with the answerer, so each
    // case's clicking stops at the end of its scope.
    explicit RateAnswerer(const char* button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* rate = qobject_cast<KXRateWindow*>(window); rate && rate->isVisible()) {
                    ++answered;
                    rate->findChild<QPushButton*>(button)->click();
                }
        });
        timer.start(5);
    }
};

TEST(RateWindow, TheExtensionLetsTheFrameworkAskAfterEnoughSavesAndTheApplicationNever) {
    QApplication& app = uiApplication();
    (void)app;
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    // Points OPALENE_CONFIG_DIR at the scratch folder before the defaults below are read and
    // written.
    environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    const char* count = "PictavoCountOfSavingsIntegerValue";
    const char* never = "PictavoNeverShowReviewAppBoolValue";
    // The never flag starts false, and the cases run in order over the same defaults: "rate" sets
    // the flag that "rated before" depends on.
    defaults.setBool(false, never);
    struct Case {
        const char* what;
        bool extension;
        int saves;
        const char* button;
        bool asked, rated;
        int countAfter;
        bool neverAfter;
    };
    // Traced with threshold N = kSavesBeforeAsking. The application at N saves is not asked.
    // Extension builds are asked as follows: N − 1 saves, not asked; "not now" at N, asked, count
    // reset to 0; "rate" at N + 2, asked, count kept, flag set; "rated before" at 2N, not asked
    // because the flag is set.
    const Case cases[] = {
        {"the application", false, KXSRateWindow::kSavesBeforeAsking, "rateButton", false, false,
         KXSRateWindow::kSavesBeforeAsking, false},
        {"too few saves", true, KXSRateWindow::kSavesBeforeAsking - 1, "rateButton", false, false,
         KXSRateWindow::kSavesBeforeAsking - 1, false},
        {"not now", true, KXSRateWindow::kSavesBeforeAsking, "notNowButton", true, false, 0, false},
        {"rate", true, KXSRateWindow::kSavesBeforeAsking + 2, "rateButton", true, true,
         KXSRateWindow::kSavesBeforeAsking + 2, true},
        {"rated before", true, 2 * KXSRateWindow::kSavesBeforeAsking, "rateButton", false, false,
         2 * KXSRateWindow::kSavesBeforeAsking, true},
    };
    for (const Case& c : cases) {
        services::ExtensionBuild::setOn(c.extension);
        defaults.setInteger(c.saves, count);
        const int shown = KXRateWindow::showCount();
        RateAnswerer answerer(c.button);
        // runWindowIfNeeded returns whether the user rated, which is true only in the "rate" case.
        EXPECT_EQ(KXRateWindow::runWindowIfNeeded(), c.rated) << c.what;
        EXPECT_EQ(answerer.answered, c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(KXRateWindow::showCount(), shown + (c.asked ? 1 : 0)) << c.what;
        EXPECT_EQ(defaults.integerForKey(count), c.countAfter) << c.what;
        EXPECT_EQ(defaults.boolForKey(never), c.neverAfter) << c.what;
    }
    // Switches the extension build off again so later tests see the application build.
    services::ExtensionBuild::setOn(false);
}

} // namespace
