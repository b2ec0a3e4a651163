// Our YUV to BGR converter against videoconvert on the same test pattern: each layout, depth, matrix and range.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/check/gstharness.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GstPtr.h"
#include "engine/elements/YuvToBgrElement.h"

namespace {

// A layout and colorimetry, at a size whose odd width and height leave half-sampled chroma a column and a row
// over, where a converter's edge handling shows; the bands and row chunks the converter works in end unevenly too.
struct ConversionCase {
    const char* format;
    const char* colorimetry;
    int width = 320;
    int height = 240;
};

struct Picture {
    std::vector<std::uint8_t> bytes;
    int width = 0, height = 0;
    int stride = 0;
    const std::uint8_t* At(int x, int y) const { return bytes.data() + std::size_t(y) * stride + 3 * std::size_t(x); }
};

// The first frame of videotestsrc's pattern in the case's format, colorimetry and size.
std::string Source(const std::string& pattern, const ConversionCase& c) {
    return "videotestsrc pattern=" + pattern + " ! capsfilter caps=video/x-raw,format=" + c.format +
           ",width=" + std::to_string(c.width) + ",height=" + std::to_string(c.height) +
           ",colorimetry=" + c.colorimetry;
}

// One frame of source pushed through what (a harness on a parsed bin) and pulled out with the caps it left on.
struct Pulled {
    engine::BufferPtr buffer;
    GstVideoInfo info{};
    bool ok = false;
};

Pulled PushOneFrame(const std::string& source, const std::string& what) {
    Pulled pulled;
    GstHarness* harness = gst_harness_new_parse(what.c_str());
    gst_harness_add_src_parse(harness, source.c_str(), FALSE);
    EXPECT_EQ(gst_harness_push_from_src(harness), GST_FLOW_OK) << source << " ! " << what;
    pulled.buffer.reset(gst_harness_try_pull(harness));
    engine::CapsPtr caps(gst_pad_get_current_caps(harness->sinkpad));
    pulled.ok = pulled.buffer && caps && gst_video_info_from_caps(&pulled.info, caps.get());
    EXPECT_TRUE(pulled.ok) << source << " ! " << what;
    gst_harness_teardown(harness);
    return pulled;
}

// The first frame of the pattern, through converter, as BGR.
Picture Convert(const std::string& pattern, const ConversionCase& c, const std::string& converter) {
    engine::RegisterYuvToBgrElement();
    Picture picture;
    const Pulled pulled = PushOneFrame(Source(pattern, c), converter + " ! capsfilter caps=video/x-raw,format=BGR");
    if (!pulled.ok) return picture;
    engine::MappedVideoFrame frame(pulled.info, pulled.buffer.get());
    if (!frame.IsMapped()) return picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.stride = 3 * c.width;
    for (int y = 0; y < c.height; ++y)
        picture.bytes.insert(picture.bytes.end(), frame.Plane(0) + std::size_t(y) * frame.Stride(0),
                             frame.Plane(0) + std::size_t(y) * frame.Stride(0) + picture.stride);
    return picture;
}

// BGR computed from the YUV frame itself with the matrix and range its caps state, in real numbers: what a
// converter should give, up to rounding.
Picture Exact(const std::string& pattern, const ConversionCase& c) {
    Picture picture;
    const Pulled pulled = PushOneFrame(Source(pattern, c), "identity");
    if (pulled.ok) {
        const GstVideoInfo& info = pulled.info;
        engine::MappedVideoFrame frame(info, pulled.buffer.get());
        gdouble kr = 0, kb = 0;
        gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb);
        gint offset[GST_VIDEO_MAX_COMPONENTS], scale[GST_VIDEO_MAX_COMPONENTS];
        gst_video_color_range_offsets(info.colorimetry.range, info.finfo, offset, scale);
        auto sampleOf = [&](int component, int x, int y) {
            const int cx = x >> GST_VIDEO_FORMAT_INFO_W_SUB(info.finfo, component);
            const int cy = y >> GST_VIDEO_FORMAT_INFO_H_SUB(info.finfo, component);
            const bool words = GST_VIDEO_FORMAT_INFO_DEPTH(info.finfo, component) > 8;
            // GStreamer 1.22 places V of P010, P012 and P016 at byte 1 of the UV pair; its word starts at byte 2.
            const int offset_in_pixel = words ? (GST_VIDEO_FORMAT_INFO_POFFSET(info.finfo, component) + 1) & ~1
                                              : GST_VIDEO_FORMAT_INFO_POFFSET(info.finfo, component);
            const auto* at = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(
                                 &frame.Frame(), GST_VIDEO_FRAME_COMP_PLANE(&frame.Frame(), component))) +
                             std::size_t(cy) * GST_VIDEO_FRAME_COMP_STRIDE(&frame.Frame(), component) +
                             std::size_t(cx) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame.Frame(), component) +
                             offset_in_pixel;
            // Deeper samples are little-endian words, in their top bits where the format shifts them.
            const int sample =
                words ? (at[0] | at[1] << 8) >> GST_VIDEO_FORMAT_INFO_SHIFT(info.finfo, component) : at[0];
            return (sample - offset[component]) / double(scale[component]);
        };
        auto level = [](double value) { return std::uint8_t(std::clamp(std::lround(value * 255.0), 0L, 255L)); };
        picture.width = c.width;
        picture.height = c.height;
        picture.stride = 3 * c.width;
        picture.bytes.resize(std::size_t(picture.stride) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const double luma = sampleOf(GST_VIDEO_COMP_Y, x, y);
                const double red = luma + 2 * (1 - kr) * sampleOf(GST_VIDEO_COMP_V, x, y);
                const double blue = luma + 2 * (1 - kb) * sampleOf(GST_VIDEO_COMP_U, x, y);
                const double green = (luma - kr * red - kb * blue) / (1 - kr - kb);
                auto* pixel = picture.bytes.data() + std::size_t(y) * picture.stride + 3 * std::size_t(x);
                pixel[0] = level(blue);
                pixel[1] = level(green);
                pixel[2] = level(red);
            }
    }
    return picture;
}

// A pixel inside a flat area: the 5x5 block around it is one colour in the reference. Edges are left out, where
// the two converters interpolate chroma differently.
bool IsFlat(const Picture& picture, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(picture.At(x + dx, y + dy)[c]) - int(picture.At(x, y)[c])) > 1) return false;
    return true;
}

// The largest difference over the pixels where want is flat, or -1 when too little of it is.
int LargestDifference(const Picture& got, const Picture& want, std::string& where) {
    const int width = want.width, height = want.height;
    if (want.bytes.size() != std::size_t(3 * width * height) || got.bytes.size() != want.bytes.size()) return 256;
    int compared = 0, largest = 0;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            if (!IsFlat(want, x, y)) continue;
            ++compared;
            for (int ch = 0; ch < 3; ++ch) {
                const int difference = std::abs(int(got.At(x, y)[ch]) - int(want.At(x, y)[ch]));
                if (difference <= largest) continue;
                largest = difference;
                where = "at " + std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(ch) + ": " +
                        std::to_string(got.At(x, y)[ch]) + " for " + std::to_string(want.At(x, y)[ch]);
            }
        }
    return compared > width * height / 4 ? largest : -1;
}

class YuvToBgrLayouts : public ::testing::TestWithParam<ConversionCase> {};

// Against the exact values within 2, and against videoconvert within 5: videoconvert's own 8-bit path lands up to
// 5 from the exact value (75 % grey gives 188 for 191, 75 % green 186), while a wrong range or matrix is 10 or more
// off on these bars. libyuv's kernels for words cut chroma to 8 bits without rounding: one more step on
// saturated colours (full BT.2020 red 242 for 245).
TEST_P(YuvToBgrLayouts, MatchTheExactConversionAndVideoconvert) {
    const auto& c = GetParam();
    const GstVideoFormatInfo* layout = gst_video_format_get_info(gst_video_format_from_string(c.format));
    const int exactWithin = GST_VIDEO_FORMAT_INFO_DEPTH(layout, 0) > 8 ? 3 : 2;
    // smpte75 has the saturated bars where matrices differ most; smpte100 the full levels, where a wrong range
    // clips; the checkers leave one-pixel detail that only a flat-area check would miss, so they are left out.
    for (const char* pattern : {"smpte75", "smpte100", "smpte-rp-219"}) {
        const Picture exact = Exact(pattern, c);
        const Picture reference = Convert(pattern, c, "videoconvert");
        const Picture ours = Convert(pattern, c, engine::kYuvToBgrFactory);
        std::string where;
        const int fromExact = LargestDifference(ours, exact, where);
        EXPECT_TRUE(fromExact >= 0 && fromExact <= exactWithin) << pattern << ", from the exact value " << where;
        const int fromVideoconvert = LargestDifference(ours, reference, where);
        EXPECT_TRUE(fromVideoconvert >= 0 && fromVideoconvert <= 5) << pattern << ", from videoconvert " << where;
    }
}

// range:matrix:transfer:primaries; 2 is 16-235, 1 is 0-255; matrix 4 BT.601, 3 BT.709, 6 BT.2020.
INSTANTIATE_TEST_SUITE_P(
    LayoutsMatricesRanges, YuvToBgrLayouts,
    ::testing::Values(
        ConversionCase{"I420", "bt601"}, ConversionCase{"I420", "bt709"}, ConversionCase{"I420", "bt2020"},
        ConversionCase{"I420", "1:4:0:0"}, ConversionCase{"I420", "1:3:5:1"}, ConversionCase{"I420", "1:6:0:0"},
        ConversionCase{"YV12", "bt709"}, ConversionCase{"NV12", "bt601"}, ConversionCase{"NV12", "1:3:5:1"},
        ConversionCase{"NV21", "bt709"}, ConversionCase{"Y42B", "bt709"}, ConversionCase{"Y42B", "1:4:0:0"},
        ConversionCase{"Y444", "bt601"}, ConversionCase{"Y444", "1:6:0:0"}, ConversionCase{"I420_10LE", "bt709"},
        ConversionCase{"I420_10LE", "bt601"}, ConversionCase{"I420_10LE", "1:3:5:1"},
        ConversionCase{"I420_10LE", "bt2020"}, ConversionCase{"I422_10LE", "bt709"},
        ConversionCase{"I422_10LE", "1:4:0:0"}, ConversionCase{"Y444_10LE", "bt2020"},
        ConversionCase{"Y444_10LE", "1:3:5:1"}, ConversionCase{"I420_12LE", "bt709"},
        ConversionCase{"I420_12LE", "1:6:0:0"}, ConversionCase{"P010_10LE", "bt709"},
        ConversionCase{"P010_10LE", "1:4:0:0"}, ConversionCase{"P012_LE", "bt2020"}, ConversionCase{"P016_LE", "bt709"},
        ConversionCase{"I420", "bt709", 321, 241}, ConversionCase{"I420_10LE", "bt709", 321, 241},
        ConversionCase{"P010_10LE", "1:4:0:0", 321, 241}, ConversionCase{"I422_10LE", "bt2020", 321, 241},
        // Tall enough for several bands of rows, each ending unevenly: the banded path against the exact values.
        ConversionCase{"I420", "bt709", 322, 1030}, ConversionCase{"I420_10LE", "bt2020", 322, 1030},
        ConversionCase{"NV12", "1:4:0:0", 322, 1030}),
    [](const auto& info) {
        std::string name = std::string(info.param.format) + "_" + info.param.colorimetry + "_" +
                           std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
