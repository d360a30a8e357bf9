// The browser's choice without a window: choosing a look drops a preset and the other way round,
// the tools' own setters touch one half only, and a look that is no longer chosen frees its
// full-size picture.
#include "editor/tools/LookChoice.h"

#include "engine/CustomPreset.h"
#include "support/StubEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Chosen {
    bool effect = false;
    bool preset = false;
    bool operator==(const Chosen&) const = default;
};

void PrintTo(const Chosen& chosen, std::ostream* out) {
    *out << "{effect " << chosen.effect << ", preset " << chosen.preset << "}";
}

TEST(LookChoice, EachCallLeavesTheChoiceItNames) {
    StubPixelEffect effect;
    const auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Mine");
    using Step = std::function<void(LookChoice&)>;
    const Step chooseEffect = [&](LookChoice& c) { c.choose(&effect); };
    const Step choosePreset = [&](LookChoice& c) { c.choose(preset); };
    const Step setEffect = [&](LookChoice& c) { c.setEffect(&effect); };
    const Step setPreset = [&](LookChoice& c) { c.setPreset(preset); };
    const Step dropEffect = [](LookChoice& c) { c.dropEffect(); };
    const Step clear = [](LookChoice& c) { c.clear(); };
    struct Case {
        std::string name;
        std::vector<Step> steps;
        Chosen chosen;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"a look", {chooseEffect}, {true, false}},
        {"a preset", {choosePreset}, {false, true}},
        {"a look, then a preset", {chooseEffect, choosePreset}, {false, true}},
        {"a preset, then a look", {choosePreset, chooseEffect}, {true, false}},
        // The tools that tune the choice set one half and leave the other.
        {"a preset, then the adjustments' look", {choosePreset, setEffect}, {true, true}},
        {"a look, then a preset set alone", {chooseEffect, setPreset}, {true, true}},
        {"both, the look dropped", {chooseEffect, setPreset, dropEffect}, {false, true}},
        {"both, cleared", {chooseEffect, setPreset, clear}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookChoice choice;
        for (const Step& step : c.steps)
            step(choice);
        EXPECT_EQ((Chosen{choice.effect() == &effect, choice.preset() == preset}), c.chosen);
        EXPECT_EQ(choice.empty(), !c.chosen.effect && !c.chosen.preset);
    }
}

TEST(LookChoice, ALookNoLongerChosenFreesItsPicture) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "dropped");
        StubPixelEffect effect;
        effect.prepare(makeSourceImage(4, 3, [](int, int) { return Rgb{10, 20, 30}; }));
        ASSERT_NE(effect.source(), nullptr);
        LookChoice choice;
        choice.choose(&effect);
        if (cleared)
            choice.clear();
        else
            choice.dropEffect();
        EXPECT_EQ(choice.effect(), nullptr);
        EXPECT_EQ(effect.source(), nullptr);
    }
}

// Setting the look aside (the painter hands it back to the browser) keeps its picture.
TEST(LookChoice, SettingTheLookAsideKeepsItsPicture) {
    StubPixelEffect effect;
    effect.prepare(makeSourceImage(2, 2, [](int, int) { return Rgb{1, 2, 3}; }));
    LookChoice choice;
    choice.choose(&effect);
    choice.setEffect(nullptr);
    EXPECT_EQ(choice.effect(), nullptr);
    EXPECT_NE(effect.source(), nullptr);
}

} // namespace
