// The program's own IPTC: which records are written, and how their bytes look to other readers.
#include "platform/imageio/IptcRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imageio;

namespace {

std::vector<std::string> keysAndValues(const Exiv2::IptcData& iptc) {
    std::vector<std::string> out;
    for (const Exiv2::Iptcdatum& d : iptc)
        out.push_back(d.key() + "=" + d.toString());
    return out;
}

void addText(Exiv2::IptcData& iptc, const char* key, const std::string& text) {
    Exiv2::StringValue value(text);
    iptc.add(Exiv2::IptcKey(key), &value);
}

} // namespace

TEST(IptcRecords, KeepsOnlyWhatItsDataSetTakes) {
    Exiv2::IptcData given;
    addText(given, "Iptc.Application2.Keywords", "boats");
    addText(given, "Iptc.Application2.City", "Paris");
    addText(given, "Iptc.Application2.City", "Lyon");                   // may not repeat
    addText(given, "Iptc.Application2.Keywords", "harbour");            // may
    addText(given, "Iptc.Application2.Headline", std::string(3, '\0')); // says nothing
    addText(given, "Iptc.Application2.Byline", "  ");
    addText(given, "Iptc.Application2.DateCreated", "yesterday"); // a date's dataset takes a date
    addText(given, "Iptc.Application2.RecordVersion", "7");       // the encoder writes its own
    // 31 ASCII bytes and a two-byte letter: cut before the letter, not through it.
    addText(given, "Iptc.Application2.SubLocation", std::string(31, 's') + "\xc3\xa9");
    EXPECT_EQ(keysAndValues(validIptc(given)),
              (std::vector<std::string>{"Iptc.Application2.Keywords=boats",
                                        "Iptc.Application2.Keywords=harbour", "Iptc.Application2.City=Paris",
                                        "Iptc.Application2.SubLocation=" + std::string(31, 's')}));
}

TEST(IptcRecords, EncodedBytesReadBackAsTheRecords) {
    Exiv2::IptcData given;
    addText(given, "Iptc.Application2.City", "Paris");
    addText(given, "Iptc.Envelope.CharacterSet", "\x1b%G");
    const Exiv2::IptcData valid = validIptc(given);
    const std::vector<unsigned char> iim = encodeIptcIim(valid);
    const std::vector<unsigned char> head = {0x1C, 1, 0, 0, 2, 0, 4}; // the envelope's version 4 first
    ASSERT_GE(iim.size(), head.size());
    EXPECT_EQ(std::vector<unsigned char>(iim.begin(), iim.begin() + long(head.size())), head);
    Exiv2::IptcData back;
    ASSERT_EQ(Exiv2::IptcParser::decode(back, iim.data(), uint32_t(iim.size())), 0);
    EXPECT_EQ(keysAndValues(back), (std::vector<std::string>{
                                       "Iptc.Envelope.ModelVersion=4", "Iptc.Envelope.CharacterSet=\x1b%G",
                                       "Iptc.Application2.RecordVersion=4", "Iptc.Application2.City=Paris"}));
}

TEST(IptcRecords, JpegSegmentGoesAfterTheApplicationHeadersOrNowhere) {
    const std::vector<unsigned char> iim = {0x1C, 2, 90, 0, 1, 'P'};
    // SOI, an APP0 of 4 bytes, then a quantisation table's marker.
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xDB, 0, 2};
    ASSERT_TRUE(insertJpegIptc(&jpeg, iim));
    EXPECT_EQ(jpeg[8], 0xFF);
    EXPECT_EQ(jpeg[9], 0xED);
    EXPECT_EQ(std::string(jpeg.begin() + 12, jpeg.begin() + 25), "Photoshop 3.0");
    EXPECT_EQ(jpeg[jpeg.size() - 3], 0xDB); // the table follows the segment

    std::vector<unsigned char> notJpeg = {'G', 'I', 'F', '8'};
    EXPECT_FALSE(insertJpegIptc(&notJpeg, iim));
    EXPECT_EQ(notJpeg, (std::vector<unsigned char>{'G', 'I', 'F', '8'}));
}
