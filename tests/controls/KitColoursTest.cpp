#include "controls/KitColours.h"
#include "controls/FocusRing.h"
#include "controls/KXPopoverViewCell.h"
#include "controls/KXSlider.h"
#include "support/Contrast.h"
#include "support/UiApplication.h"

#include <QLabel>
#include <gtest/gtest.h>

// Every text colour of the kit on every ground it is laid on reads at 4.5:1 or better; a
// translucent ground is taken over the lightest and the darkest photo under it.
TEST(KitColours, TextOnEveryGroundReadsAtFourAndAHalfToOne) {
    using namespace KitColours;
    const QColor selectedCell = over(kSelectionTint, kStripGround);
    struct Pair {
        const char* name;
        QColor text, ground;
    };
    const Pair pairs[] = {
        {"title on a panel over white", kText, over(kPanelPlate, Qt::white)},
        {"title on a panel over black", kText, over(kPanelPlate, Qt::black)},
        {"label on a panel over white", kLabel, over(kPanelPlate, Qt::white)},
        {"label on a panel over black", kLabel, over(kPanelPlate, Qt::black)},
        {"name on the strip", kLabel, kStripGround},
        {"selected name on its cell", kAccent, selectedCell},
        {"text on the accent", kOnAccent, kAccent},
        {"hovered row", kOnAccent, KXPopoverViewCell::kHoverColour},
    };
    for (const Pair& pair : pairs)
        EXPECT_GE(contrast(pair.text, pair.ground), 4.5) << pair.name;
}

// One accent: the focus ring, the hovered row and the selection are one colour.
TEST(KitColours, OneAccent) {
    EXPECT_EQ(FocusRing::kColour, KitColours::kAccent);
    EXPECT_EQ(KXPopoverViewCell::kHoverColour.rgb(), KitColours::kAccent.rgb());
    EXPECT_EQ(KitColours::kSelectionTint.rgb(), KitColours::kAccent.rgb());
}

namespace {
struct HoverableSlider : KXSlider {
    using KXSlider::setSliderBarSelected;
};
} // namespace

// A slider's caption is the kit's label colour while the bar is not hovered, white while it is.
TEST(KitColours, SliderCaptionTakesTheLabelColour) {
    uiApplication();
    HoverableSlider slider;
    QLabel caption;
    slider.setDelegate(&caption);
    for (bool hovered : {true, false}) {
        slider.setSliderBarSelected(hovered);
        EXPECT_EQ(caption.palette().color(QPalette::WindowText),
                  hovered ? QColor(Qt::white) : KitColours::kLabel);
    }
}
