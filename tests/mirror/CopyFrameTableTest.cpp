// The frame copy against a table of connection types and lengths, on a frame 321 pixels wide.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Picture.h"
#include "video/CopyFrameToPicture.h"

namespace {

using engine::MediaTypeRecord;

// Three bytes a pixel make 963 here, which is not a multiple of four, so a copy that forgot the
// row padding would fail the stride and size checks.
constexpr int kWidth = 321;
constexpr int kRows = 241;
constexpr std::size_t kRowLength = 964;  // 963 bytes of pixels and one of padding
constexpr std::size_t kImageSize = kRowLength * kRows;

// Sets height and image size apart from each other, which the plain type maker does not allow. It
// writes a negative height (top-down rows) itself, so the header is read out of the format block,
// changed and written back.
MediaTypeRecord FrameType(int height, std::uint32_t sizeImage) {
    MediaTypeRecord type = engine::Rgb24VideoType(kWidth, kRows, int(kRowLength), 400000);
    auto header = engine::ReadBitmapHeader(type.format);
    header.height = height;
    header.sizeImage = sizeImage;
    engine::WriteBitmapHeader(type.format, header);
    return type;
}

// No byte of the frame is zero, so a zero in the picture is one the copy did not write.
std::vector<std::uint8_t> FrameBytes(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    // Values run from 1 to 250 and repeat every 250 bytes: byte 0 is 1, byte 1 is 8, byte 36 is 3.
    // A row of 964 is no multiple of 250, so a copy shifted by a row does not match either.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(1 + (i * 7) % 250);
    return bytes;
}

// When copiedToPicture is false the test returns before it reads the last two fields, so those
// rows carry zeros. Otherwise expectedCopied must exceed neither length nor kImageSize: the first
// would make the comparison read past the source, the second would wrap the count of remaining
// bytes.
struct CopyCase {
    const char* name;
    std::optional<MediaTypeRecord> type;
    std::size_t length;
    bool copiedToPicture;
    int expectedHeight;
    std::size_t expectedCopied;
};

// Each refused type differs from a good one in a single respect, so the refusal can only come from
// that respect.
std::vector<CopyCase> Cases() {
    MediaTypeRecord audio = FrameType(-kRows, kImageSize);
    audio.majorType = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    MediaTypeRecord longerBlock = FrameType(-kRows, kImageSize);
    longerBlock.format.push_back(0);
    MediaTypeRecord shorterBlock = FrameType(-kRows, kImageSize);
    // 72 bytes still hold the width, height, bit count and image size of the bitmap header; only
    // its tail is cut off.
    shorterBlock.format.resize(72);
    MediaTypeRecord otherFormat = FrameType(-kRows, kImageSize);
    otherFormat.formatType.data1 ^= 1;
    // The expected count is the smaller of the length and the header's image size, where an image
    // size of zero stands for rows times row length. A length of kImageSize / 2 + 7 copies 116169
    // bytes, and an image size of 100 rows stops a full frame at 96400. The sign of the height
    // passes through unchanged.
    return {
        {"LengthEqualsImageSize", FrameType(-kRows, kImageSize), kImageSize, true, -kRows, kImageSize},
        {"LengthAboveImageSize", FrameType(-kRows, kImageSize), kImageSize + 5000, true, -kRows, kImageSize},
        {"LengthBelowImageSize", FrameType(-kRows, kImageSize), kImageSize / 2 + 7, true, -kRows, kImageSize / 2 + 7},
        {"LengthOfOneByte", FrameType(-kRows, kImageSize), 1, true, -kRows, 1},
        {"LengthZero", FrameType(-kRows, kImageSize), 0, false, 0, 0},
        {"BottomUpRows", FrameType(kRows, kImageSize), kImageSize, true, kRows, kImageSize},
        {"SizeImageZeroTakesRowsTimesRowLength", FrameType(-kRows, 0), kImageSize + 100, true, -kRows, kImageSize},
        {"SizeImageSetBoundsTheCopy", FrameType(-kRows, kRowLength * 100), kImageSize, true, -kRows, kRowLength * 100},
        {"FormatBlockLongerThan88", longerBlock, kImageSize, false, 0, 0},
        {"FormatBlockShorterThan88", shorterBlock, kImageSize, false, 0, 0},
        {"FormatTypeNotVideoInfo", otherFormat, kImageSize, false, 0, 0},
        {"MajorTypeNotVideo", audio, kImageSize, false, 0, 0},
        {"NoMediaType", std::nullopt, kImageSize, false, 0, 0},
    };
}

class CopyFrameTable : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyFrameTable, PictureGetsTheFrameOrStaysAsItWas) {
    const CopyCase& c = GetParam();
    platform::TPicture picture;
    // A previous picture, so that "left as it was" can be told from "emptied".
    auto before = platform::Bitmap::Create(2, 2);
    // Kept before ownership moves into the picture, and used only to compare addresses.
    const platform::Bitmap* previous = before.get();
    picture.Assign(std::move(before));
    int changes = 0;
    // Registered after the Assign, so the count covers the copy alone.
    picture.OnChange([&] { ++changes; });

    video::FrameCopier copier;
    // At least one byte is allocated, so in the zero-length case the copier still gets a real
    // pointer and the length is the only thing wrong.
    const auto bytes = FrameBytes(std::max<std::size_t>(c.length, 1));
    // Held over the copy and all the reads below, since they use a bare pointer to the picture's
    // current bitmap.
    std::lock_guard hold(picture.Lock());
    const bool copied = copier.Copy([&] { return c.type; }, &picture, bytes.data(), int(c.length));

    ASSERT_EQ(copied, c.copiedToPicture);
    if (!c.copiedToPicture) {
        EXPECT_EQ(picture.Current(), previous);
        EXPECT_EQ(changes, 0);
        return;
    }
    // One frame means one notification, however many bytes were copied.
    EXPECT_EQ(changes, 1);
    const platform::Bitmap& bitmap = *picture.Current();
    EXPECT_EQ(bitmap.Width(), kWidth);
    EXPECT_EQ(bitmap.Height(), c.expectedHeight);
    EXPECT_EQ(bitmap.Stride(), kRowLength);
    // The bitmap has its full 232324 bytes even where the header's image size says 0 or 96400.
    // This must hold before the comparisons below, which read up to that size.
    ASSERT_EQ(bitmap.SizeImage(), kImageSize);
    EXPECT_EQ(std::memcmp(bitmap.Bits(), bytes.data(), c.expectedCopied), 0);
    // For a full copy this is empty and the comparison passes trivially; with 96400 bytes copied
    // it covers the other 135924.
    const std::vector<std::uint8_t> zeros(kImageSize - c.expectedCopied, 0);
    EXPECT_EQ(std::memcmp(bitmap.Bits() + c.expectedCopied, zeros.data(), zeros.size()), 0)
        << "the bytes beyond the copy must be zero";
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, CopyFrameTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyFrame, NoPictureGivenIsRefusedBeforeTheTypeIsAsked) {
    video::FrameCopier copier;
    int asked = 0;
    const auto bytes = FrameBytes(kImageSize);
    EXPECT_FALSE(copier.Copy(
        [&] {
            // Counts the calls, to prove that the missing picture is noticed first.
            ++asked;
            return std::optional(FrameType(-kRows, kImageSize));
        },
        nullptr, bytes.data(), int(kImageSize)));
    EXPECT_EQ(asked, 0);
}

// Unlike the table, nothing is assigned beforehand, so the copier cannot rely on a previous
// bitmap.
TEST(CopyFrame, AnEmptyPictureReceivesItsFirstFrame) {
    platform::TPicture picture;
    video::FrameCopier copier;
    const auto bytes = FrameBytes(kImageSize);
    std::lock_guard hold(picture.Lock());
    EXPECT_TRUE(copier.Copy([] { return std::optional(FrameType(-kRows, kImageSize)); }, &picture, bytes.data(),
                            int(kImageSize)));
    ASSERT_NE(picture.Current(), nullptr);
}

// Storage passed on from the released bitmap must not show the older frame beyond a shorter copy.
TEST(CopyFrame, AShortFrameAfterAFullOneLeavesTheRestBlack) {
    platform::TPicture picture;
    video::FrameCopier copier;
    const auto type = [] { return std::optional(FrameType(kRows, kImageSize)); };
    const auto full = FrameBytes(kImageSize);
    std::lock_guard hold(picture.Lock());
    // Several full frames, so that bitmaps filled with non-zero bytes have already been replaced
    // before the short one arrives.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(copier.Copy(type, &picture, full.data(), int(kImageSize)));
    const std::size_t shortLength = kRowLength * 10;
    ASSERT_TRUE(copier.Copy(type, &picture, full.data(), int(shortLength)));
    const platform::Bitmap& bitmap = *picture.Current();
    EXPECT_EQ(std::memcmp(bitmap.Bits(), full.data(), shortLength), 0);
    // The short frame fills 9640 bytes, ten rows; the remaining 222684 must be zero.
    for (std::size_t i = shortLength; i < kImageSize; ++i) ASSERT_EQ(bitmap.Bits()[i], 0) << "byte " << i;
}

TEST(CopyFrame, EachFrameIsANewBitmapOfItsOwnSize) {
    platform::TPicture picture;
    video::FrameCopier copier;
    std::lock_guard hold(picture.Lock());
    // Both widths give rows that need no padding: 160 * 3 = 480 and 240 * 3 = 720.
    const auto small = engine::Rgb24VideoType(160, 120, 480, 0);
    const auto large = engine::Rgb24VideoType(240, 180, 720, 0);
    // Sized for the larger frame; the smaller copy uses only the first 57600 of its 129600 bytes.
    const auto bytes = FrameBytes(720 * 180);
    ASSERT_TRUE(copier.Copy([&] { return std::optional(small); }, &picture, bytes.data(), 480 * 120));
    const platform::Bitmap* first = picture.Current();
    ASSERT_TRUE(copier.Copy([&] { return std::optional(large); }, &picture, bytes.data(), 720 * 180));
    EXPECT_NE(picture.Current(), first);
    EXPECT_EQ(picture.Current()->Width(), 240);
    EXPECT_EQ(picture.Current()->Height(), -180);
}

}  // namespace
