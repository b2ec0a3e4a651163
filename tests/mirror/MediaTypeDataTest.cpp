// The accepted media type as the layout stores it: the 72-byte record, field by field, through the layout reader and
// writer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "platform/LayoutReader.h"
#include "video/MediaType.h"

namespace {

// The record as the table gives it, typed out by hand.
const std::vector<std::uint8_t> kExpected = {
    0x76, 0x69, 0x64, 0x73, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,  // video
    0x7D, 0xEB, 0x36, 0xE4, 0x4F, 0x52, 0xCE, 0x11, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70,  // RGB24
    0xFF, 0xFF, 0xFF, 0xFF,                                                                          // fixed size
    0x00, 0x00, 0x00, 0x00,                                                                          // temporal
    0x01, 0x00, 0x00, 0x00,                                                                          // sample size
    0x80, 0x9F, 0x58, 0x05, 0x56, 0xC3, 0xCE, 0x11, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A,  // VideoInfo
    0x00, 0x00, 0x00, 0x00,                                                                          // pUnk
    0x00, 0x00, 0x00, 0x00,                                                                          // cbFormat
    0x00, 0x00, 0x00, 0x00,                                                                          // pbFormat
};

// Reads the layout from the source tree, not from the program's resources. A file that cannot be
// opened gives an empty string and no failure here, so a wrong path shows only in the test that
// parses the text.
std::string ProgramLayout() {
    std::ifstream file(BIVORA_SOURCE_DIR "/app/layouts/PlayFileSnapShot.layout");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Searches depth first, an object's own properties before its children's, and returns the first
// match or null. The result points into the given object, which must outlive it.
const platform::LayoutProperty* FindProperty(const platform::LayoutObject& object, const std::string& name) {
    for (const auto& property : object.properties)
        if (property.name == name) return &property;
    for (const auto& child : object.children)
        if (auto* found = FindProperty(child, name)) return found;
    return nullptr;
}

TEST(MediaTypeData, TheDefaultTypeWritesTheRecordByteByByte) {
    const auto written = video::WriteMediaTypeData(engine::MediaTypeRecord{});
    // Stops the test on a wrong size, since the loop below indexes up to the length of the
    // expected record.
    ASSERT_EQ(written.size(), 72u);
    for (std::size_t i = 0; i < kExpected.size(); ++i) EXPECT_EQ(written[i], kExpected[i]) << "byte " << i;
}

TEST(MediaTypeData, TheProgramsLayoutHoldsTheDefaultType) {
    // Kept in a variable because the property found below points into it.
    const auto layout = platform::ReadLayout(ProgramLayout());
    const auto* property = FindProperty(layout, "MediaType.data");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->value.bytes, kExpected);
    const auto type = video::ReadMediaTypeData(property->value.bytes);
    EXPECT_EQ(type, engine::MediaTypeRecord{});
    EXPECT_TRUE(engine::AdmitsRgb24Video(type));
    // The stored block length is zero, so no format block is read.
    EXPECT_TRUE(type.format.empty());
}

TEST(MediaTypeData, FieldsAreReadFromTheirOffsets) {
    auto bytes = kExpected;
    // The flag takes four bytes, all 0xFF in the expected record, so every one must be cleared for
    // it to read as false.
    bytes[32] = 0;
    bytes[33] = 0;
    bytes[34] = 0;
    bytes[35] = 0;  // bFixedSizeSamples false
    bytes[36] = 1;  // bTemporalCompression true
    // Numbers are stored low byte first: 0x34 then 0x12 gives 0x1234, the two bytes above them
    // being zero already.
    bytes[40] = 0x34;
    bytes[41] = 0x12;  // lSampleSize 0x1234
    bytes[0] = 0x61;   // another major type: 'auds' would be 73647561
    bytes[60] = 0x55;  // a stale interface reference means nothing here
    const auto type = video::ReadMediaTypeData(bytes);
    EXPECT_FALSE(type.fixedSizeSamples);
    EXPECT_TRUE(type.temporalCompression);
    EXPECT_EQ(type.sampleSize, 0x1234u);
    // Only the lowest byte changed, from 0x76 to 0x61, which turns 0x73646976 into 0x73646961.
    EXPECT_EQ(type.majorType.data1, 0x73646961u);
    EXPECT_EQ(type.subtype, engine::media_guid::SubtypeRgb24);
    EXPECT_EQ(type.formatType, engine::media_guid::FormatVideoInfo);
    EXPECT_FALSE(engine::AdmitsRgb24Video(type));
}

// The block starts right after the 72 bytes of the record, and its length is stored in the record
// at byte 64.
TEST(MediaTypeData, AFormatBlockFollowsTheRecordBothWays) {
    engine::MediaTypeRecord type = engine::Rgb24VideoType(321, 241, 964, 400000);
    const auto written = video::WriteMediaTypeData(type);
    ASSERT_EQ(written.size(), 72u + 88u);
    EXPECT_EQ(written[64], 88);  // cbFormat
    EXPECT_EQ(written[68], 0);   // pbFormat is never stored
    EXPECT_TRUE(std::equal(type.format.begin(), type.format.end(), written.begin() + 72));
    EXPECT_EQ(video::ReadMediaTypeData(written), type);
}

// Goes through the text form as well, so it also covers how the layout writes and parses the
// bytes, here 160 of them with the format block.
TEST(MediaTypeData, SurvivesTheLayoutWriterAndReader) {
    engine::MediaTypeRecord type = engine::Rgb24VideoType(64, 48, 192, 0);
    platform::LayoutObject object{"SampleGrabber", "TSampleGrabber", {video::MediaTypeDataProperty(type)}, {}, 0};
    const auto text = platform::WriteLayout(object);
    const auto reread = platform::ReadLayout(text);
    // Must hold before the first property is indexed.
    ASSERT_EQ(reread.properties.size(), 1u);
    EXPECT_EQ(reread.properties[0].name, "MediaType.data");
    EXPECT_EQ(reread.properties[0].value.bytes, video::WriteMediaTypeData(type));
    EXPECT_EQ(video::ReadMediaTypeData(reread.properties[0].value.bytes), type);
}

TEST(MediaTypeData, TooFewBytesAreALayoutError) {
    auto shortRecord = kExpected;
    // 71 bytes, one short of the fixed record.
    shortRecord.pop_back();
    EXPECT_THROW(video::ReadMediaTypeData(shortRecord), platform::ELayoutError);
    auto missingBlock = kExpected;
    // The record is whole but announces a block of 88 bytes, of which 87 follow: 159 bytes where
    // 160 are needed.
    missingBlock[64] = 88;
    missingBlock.resize(72 + 87);
    EXPECT_THROW(video::ReadMediaTypeData(missingBlock), platform::ELayoutError);
}

TEST(MediaTypeData, TheVideoInfoBlockPutsTheBitmapHeaderAtByte48) {
    const auto type = engine::Rgb24VideoType(321, 241, 964, 400000);
    ASSERT_EQ(type.format.size(), 88u);
    // Joins four bytes, lowest first. The top byte is made unsigned before the shift, because 0xFF
    // shifted by 24 does not fit an int; negative values need it, as -241 is stored as 0F FF FF
    // FF.
    auto le32 = [&](std::size_t at) {
        return std::int32_t(type.format[at] | type.format[at + 1] << 8 | type.format[at + 2] << 16 |
                            std::uint32_t(type.format[at + 3]) << 24);
    };
    EXPECT_EQ(le32(48), 40);         // biSize
    EXPECT_EQ(le32(52), 321);        // biWidth
    EXPECT_EQ(le32(56), -241);       // biHeight: rows top-down
    // Planes and bit count are two-byte fields, so these two checks look at the low byte instead
    // of using le32.
    EXPECT_EQ(type.format[60], 1);   // biPlanes
    EXPECT_EQ(type.format[62], 24);  // biBitCount
    EXPECT_EQ(le32(64), 0);          // biCompression: plain RGB
    EXPECT_EQ(le32(68), 964 * 241);  // biSizeImage
    // The field is eight bytes wide and this reads its lower half, enough for 400000 units of 100
    // ns, or 40 ms a frame.
    EXPECT_EQ(le32(40), 400000);     // AvgTimePerFrame: 25 frames a second, in 100 ns
}

}  // namespace
