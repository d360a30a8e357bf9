#include "editor/ProgressViewController.h"

#include "controls/VQProgressBar.h"
#include "support/RenderedWidget.h"
#include "support/UiApplication.h"

#include <gtest/gtest.h>

// The bar lies in a dark groove along its whole length, so the panel shows how much work there is
// before any of it is done; the fill covers the groove from the left.
TEST(ProgressViewController, TheBarLiesInATroughAlongItsWholeLength) {
    uiApplication();
    ProgressViewController panel;
    const QRect bar = panel.progressIndicator()->geometry();
    EXPECT_TRUE(panel.troughFrame().contains(bar));
    const int y = bar.center().y();
    for (long percent : {0L, 40L, 100L}) {
        panel.updateProgress(percent);
        const QImage image = rendered(panel);
        const int filledTo = bar.left() + int(bar.width() * percent / 100);
        for (int x = filledTo + 2; x < bar.right() - 1; x += 5) {
            const QColor groove = image.pixelColor(x, y);
            EXPECT_EQ(groove.alpha(), 255) << percent << "% at " << x;
            EXPECT_LT(groove.lightness(), 40) << percent << "% at " << x;
        }
        if (percent > 0) EXPECT_GT(image.pixelColor(bar.left() + 3, y).red(), 200) << percent;
    }
}
