// The image helper's value bytes: every kind of value back as it was, strings whatever their
// bytes, and bytes that were cut or damaged refused rather than read past.
#include "platform/imageio/ValueBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace imageio;

TEST(ValueBytes, EveryKindOfValueComesBackAsItWas) {
    const foundation::Value tree = foundation::Dictionary{
        {"null", nullptr},
        {"yes", true},
        {"count", int64_t(-1234567890123)},
        {"real", 0.1},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"text", "caf\xc3\xa9"},
        {"not utf-8", std::string("Make\xff\xfe\0x", 8)},
        {"bytes", foundation::Bytes{0, 1, 255}},
        {"list", foundation::Array{1, "two", foundation::Array{}, foundation::Dictionary{}}},
        {"{Exif}", foundation::Dictionary{{"FNumber", 2.8}, {"ISOSpeedRatings", foundation::Array{100}}}},
    };
    const std::optional<foundation::Value> back = decodeValue(encodeValue(tree));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tree);
    const std::optional<foundation::Value> nan = decodeValue(encodeValue(std::nan("")));
    ASSERT_TRUE(nan && nan->getDouble());
    EXPECT_TRUE(std::isnan(*nan->getDouble()));
}

TEST(ValueBytes, CutOrDamagedBytesAreRefused) {
    const std::string whole = encodeValue(foundation::Dictionary{
        {"PixelWidth", 4000}, {"ProfileName", "sRGB"}, {"list", foundation::Array{1, 2, 3}}});
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(decodeValue(whole.substr(0, size))) << "cut at " << size;
    EXPECT_FALSE(decodeValue(whole + "x")); // more than one value
    // A count far past what follows, an unknown tag, and nesting deeper than a header holds.
    std::string huge = whole;
    huge[1] = char(0xff);
    huge[8] = char(0x7f);
    EXPECT_FALSE(decodeValue(huge));
    EXPECT_FALSE(decodeValue(std::string(1, char(0x42))));
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += std::string("\x06\x01\0\0\0\0\0\0\0", 9);
    deep += '\0';
    EXPECT_FALSE(decodeValue(deep));
}
