/*
 * Tests CustomPreset: its identifier is made on first use and kept, and changes to its name or
 * preview image are announced through NotificationCenter only when the value really changes.
 * Archiving through KeyedArchiver and KeyedUnarchiver keeps the records, the name and the
 * identifier but drops the preview image. Effect records are checked field by field. The size
 * bounds on a name (4096 bytes) and on the record count (10000) are one rule, shared by
 * storageRefusal, the reader fromValue and setName; the Counter helper counts the notifications.
 */
#include "engine/CustomPreset.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using foundation::Dictionary;
using foundation::NotificationCenter;
using foundation::Value;

namespace {

// Counts notifications of one name sent by one object.
struct Counter {
    // Goes up by one for each notification that matches both the name and the sender.
    int count = 0;
    // The observer is registered under this counter's address, which the destructor uses to remove
    // it.
    Counter(const char* name, const void* sender) {
        NotificationCenter::defaultCenter().addObserver(this, name, sender,
                                                        [this](const foundation::Notification&) { ++count; });
    }
    // Removes the registration so that no later notification runs the lambda, which holds this
    // counter's address.
    ~Counter() { NotificationCenter::defaultCenter().removeObserver(this); }
};

// Each call makes a new one-pixel image with the same four bytes, which lets a test tell a new
// object with the same pixels from the same object.
graphics::ImagePtr onePixel() {
    const uint8_t pixel[4] = {255, 1, 2, 3};
    return graphics::Image::copy(pixel, 1, 1, 4, graphics::PixelFormat{});
}

} // namespace

// 36 characters is the length of a UUID in its hyphenated text form; two presets get different
// identifiers.
TEST(CustomPreset, IdentifierIsMadeOnceAndKept) {
    CustomPreset a({}, "A");
    CustomPreset b({}, "B");
    const std::string id = a.uuidPreset();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(a.uuidPreset(), id);
    EXPECT_NE(b.uuidPreset(), id);
}

// Setting the same name again sends nothing. Preview images are compared as objects, not by
// pixels: the same image twice counts once, another image with the same pixels counts again, and
// nullptr counts as a change.
TEST(CustomPreset, NameAndImageNotifyOnlyOnChange) {
    CustomPreset preset({}, "Mine");
    Counter names(CustomPresetNameDidChangeNotification, &preset);
    Counter images(CustomPresetImageDidChangeNotification, &preset);

    preset.setName("Mine");
    EXPECT_EQ(names.count, 0);
    preset.setName("Yours");
    EXPECT_EQ(names.count, 1);
    EXPECT_EQ(preset.name(), "Yours");

    graphics::ImagePtr image = onePixel();
    ASSERT_TRUE(image);
    preset.setPreviewImage(image);
    preset.setPreviewImage(image);
    EXPECT_EQ(images.count, 1);
    preset.setPreviewImage(onePixel()); // same pixels, another image
    EXPECT_EQ(images.count, 2);
    preset.setPreviewImage(nullptr);
    EXPECT_EQ(images.count, 3);
}

// registerForArchiving is called before any archiving in this test and in the one on size bounds.
TEST(CustomPreset, ArchiveKeepsRecordsNameAndIdentifierButNotThumbnail) {
    CustomPreset::registerForArchiving();
    EffectRecord record{{CustomPresetEffectNameKey, Value("Aged")},
                        {CustomPresetParam1NumberValueKey, Value(0.1f)}};
    auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Old");
    preset->setPreviewImage(onePixel());

    // Never asked for its identifier before archiving.
    std::optional<std::string> data =
        foundation::KeyedArchiver::archivedDataWithRootObject(CustomPreset::value(preset));
    ASSERT_TRUE(data);
    std::optional<Value> back = foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    std::shared_ptr<CustomPreset> copy = CustomPreset::fromValue(*back);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Old");
    EXPECT_EQ(copy->ppStackArray(), std::vector<EffectRecord>{record});
    // The value stored as the float 0.1f comes back as exactly that float widened to double, not
    // as the double 0.1.
    EXPECT_EQ(copy->ppStackArray()[0].at(CustomPresetParam1NumberValueKey).getDouble(), double(0.1f));
    EXPECT_EQ(copy->uuidPreset(), preset->uuidPreset());
    // The preview image set above does not survive the archive.
    EXPECT_FALSE(copy->previewImage());
}

// A record needs EffectName as a non-empty string that is not overlong. Its other keys must be
// from the five listed, and their values must be numbers (not strings or bools), finite and within
// float range.
TEST(CustomPreset, RecordsAreCheckedFieldByField) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        EffectRecord record;
        bool wellFormed;
    };
    const std::vector<Case> cases = {
        {"name only", {{"EffectName", Value("Aged")}}, true},
        {"all five keys",
         {{"EffectName", Value("Aged")},
          {"Param1NumberValue", Value(0.5f)},
          {"Param2NumberValue", Value(3)},
          {"CenterEffectXValueKey", Value(0.25f)},
          {"CenterEffectYValueKey", Value(-1.0f)}},
         true},
        {"no name", {{"Param1NumberValue", Value(0.5f)}}, false},
        {"empty name", {{"EffectName", Value("")}}, false},
        {"name not a string", {{"EffectName", Value(7)}}, false},
        {"value a string", {{"EffectName", Value("Aged")}, {"Param1NumberValue", Value("1")}}, false},
        {"value a bool", {{"EffectName", Value("Aged")}, {"Param2NumberValue", Value(true)}}, false},
        {"value not finite", {{"EffectName", Value("Aged")}, {"Param1NumberValue", Value(nan)}}, false},
        {"value past float", {{"EffectName", Value("Aged")}, {"CenterEffectXValueKey", Value(1e300)}}, false},
        {"unknown key", {{"EffectName", Value("Aged")}, {"Script", Value(1)}}, false},
        {"overlong name", {{"EffectName", Value(std::string(5000, 'x'))}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWellFormedEffectRecord(c.record), c.wellFormed) << c.what;
}

// What the reader takes is what every writer takes: the bounds decide both, at the same byte.
TEST(CustomPreset, TheReaderAndTheWritersApplyOneRule) {
    // Needed before the archive round trip below.
    CustomPreset::registerForArchiving();
    const EffectRecord aged{{CustomPresetEffectNameKey, Value("Aged")}};
    struct Case {
        const char* what;
        std::string name;
        std::size_t records;
        bool stored;
    };
    // Each bound appears twice, once at the limit and once just past it: 4096 and 4097 name bytes,
    // 10000 and 10001 records. An empty name is allowed here, unlike EffectName in a record.
    const std::vector<Case> cases = {
        {"empty name", "", 1, true},
        {"longest name", std::string(4096, 'n'), 1, true},
        {"a byte longer", std::string(4097, 'n'), 1, false},
        {"most records", "Many", 10000, true},
        {"a record more", "Many", 10001, false},
    };
    for (const Case& c : cases) {
        const std::string refusal = CustomPreset::storageRefusal(c.name, c.records);
        EXPECT_EQ(refusal.empty(), c.stored) << c.what;
        // A preset made whole, bypassing the writers, reads back only when the rule takes it.
        auto made = std::make_shared<CustomPreset>(std::vector<EffectRecord>(c.records, aged), c.name);
        EXPECT_EQ(made->storageRefusal(), refusal) << c.what;
        std::optional<std::string> data =
            foundation::KeyedArchiver::archivedDataWithRootObject(CustomPreset::value(made));
        ASSERT_TRUE(data) << c.what;
        std::optional<Value> back = foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
        ASSERT_TRUE(back) << c.what;
        // fromValue gives nullptr exactly when the rule refuses the stored preset.
        EXPECT_EQ(CustomPreset::fromValue(*back) != nullptr, c.stored) << c.what;
        // wasRefused tells a refused preset apart from a value that is not a preset at all, which
        // gives false, as the last check shows.
        EXPECT_EQ(CustomPreset::wasRefused(*back), !c.stored) << c.what;
    }
    EXPECT_NE(CustomPreset::storageRefusal(std::string(4097, 'n'), 1).find("name is too long"),
              std::string::npos);
    EXPECT_NE(CustomPreset::storageRefusal("Many", 10001).find("too many effects"), std::string::npos);
    EXPECT_FALSE(CustomPreset::wasRefused(Value("not a preset")));
}

// A refused setName returns false and leaves both the name and the notification count unchanged;
// the error text is filled in only when a string is passed for it.
TEST(CustomPreset, ANameTheReaderWouldRefuseIsNotTaken) {
    CustomPreset preset({}, "Mine");
    Counter names(CustomPresetNameDidChangeNotification, &preset);
    std::string error;
    EXPECT_FALSE(preset.setName(std::string(4097, 'n'), &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_EQ(preset.name(), "Mine");
    EXPECT_EQ(names.count, 0);
    EXPECT_FALSE(preset.setName(std::string(5000, 'n'))); // no reason asked for
    EXPECT_TRUE(preset.setName(std::string(4096, 'n'), &error));
    EXPECT_EQ(preset.name().size(), 4096u);
    EXPECT_EQ(names.count, 1);
}
