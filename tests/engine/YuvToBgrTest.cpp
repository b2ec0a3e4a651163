// Our YUV to BGR converter against videoconvert on the same test pattern: each layout, matrix and range.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GstPtr.h"
#include "engine/YuvToBgrElement.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Picture {
  std::vector<std::uint8_t> bytes;
  int stride = 0;
  std::string colorimetry;  // what the converter's input said
  const std::uint8_t* At(int x, int y) const { return bytes.data() + std::size_t(y) * stride + 3 * std::size_t(x); }
};

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  auto& picture = *static_cast<Picture*>(data);
  if (!picture.bytes.empty()) return;
  engine::CapsPtr caps(gst_pad_get_current_caps(pad));
  GstVideoInfo info;
  if (!caps || !gst_video_info_from_caps(&info, caps.get())) return;
  engine::MappedVideoFrame frame(info, buffer);
  if (!frame.IsMapped()) return;
  picture.stride = 3 * kWidth;
  for (int y = 0; y < kHeight; ++y)
    picture.bytes.insert(picture.bytes.end(), frame.Plane(0) + std::size_t(y) * frame.Stride(0),
                         frame.Plane(0) + std::size_t(y) * frame.Stride(0) + picture.stride);
}

// The first frame of videotestsrc's pattern in format and colorimetry, through converter, as BGR.
Picture Convert(const std::string& pattern, const std::string& format, const std::string& colorimetry,
                const std::string& converter) {
  engine::RegisterYuvToBgrElement();
  const std::string description = "videotestsrc num-buffers=1 pattern=" + pattern + " ! video/x-raw,format=" + format +
                                  ",width=" + std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
                                  ",colorimetry=" + colorimetry + " ! " + converter +
                                  " ! video/x-raw,format=BGR ! fakesink name=out signal-handoffs=true";
  Picture picture;
  engine::ElementPtr pipeline(gst_parse_launch(description.c_str(), nullptr));
  EXPECT_TRUE(pipeline) << description;
  if (!pipeline) return picture;
  engine::ElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
  g_signal_connect(out.get(), "handoff", G_CALLBACK(&OnHandoff), &picture);
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  engine::BusPtr bus(gst_element_get_bus(pipeline.get()));
  engine::MessagePtr end(
      gst_bus_timed_pop_filtered(bus.get(), 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
  EXPECT_TRUE(end && GST_MESSAGE_TYPE(end.get()) == GST_MESSAGE_EOS) << description;
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return picture;
}

// BGR computed from the YUV frame itself with the matrix and range its caps state, in real numbers: what a
// converter should give, up to rounding.
Picture Exact(const std::string& pattern, const std::string& format, const std::string& colorimetry) {
  const std::string description = "videotestsrc num-buffers=1 pattern=" + pattern + " ! video/x-raw,format=" + format +
                                  ",width=" + std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
                                  ",colorimetry=" + colorimetry + " ! appsink name=out";
  Picture picture;
  engine::ElementPtr pipeline(gst_parse_launch(description.c_str(), nullptr));
  if (!pipeline) return picture;
  engine::ElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  GstSample* pulled = nullptr;
  g_signal_emit_by_name(out.get(), "pull-sample", &pulled);
  engine::SamplePtr sample(pulled);
  GstVideoInfo info;
  if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) {
    engine::MappedVideoFrame frame(info, gst_sample_get_buffer(sample.get()));
    gdouble kr = 0, kb = 0;
    gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb);
    gint offset[GST_VIDEO_MAX_COMPONENTS], scale[GST_VIDEO_MAX_COMPONENTS];
    gst_video_color_range_offsets(info.colorimetry.range, info.finfo, offset, scale);
    auto sampleOf = [&](int component, int x, int y) {
      const int cx = x >> GST_VIDEO_FORMAT_INFO_W_SUB(info.finfo, component);
      const int cy = y >> GST_VIDEO_FORMAT_INFO_H_SUB(info.finfo, component);
      const auto* row = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame.Frame(), component)) +
                        std::size_t(cy) * GST_VIDEO_FRAME_COMP_STRIDE(&frame.Frame(), component);
      return (row[std::size_t(cx) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame.Frame(), component)] - offset[component]) /
             double(scale[component]);
    };
    auto level = [](double value) { return std::uint8_t(std::clamp(std::lround(value * 255.0), 0L, 255L)); };
    picture.stride = 3 * kWidth;
    picture.bytes.resize(std::size_t(picture.stride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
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
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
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

struct ConversionCase {
  const char* format;
  const char* colorimetry;
};

// The largest difference over the pixels where want is flat, or -1 when too little of it is.
int LargestDifference(const Picture& got, const Picture& want, std::string& where) {
  if (got.bytes.size() != std::size_t(3 * kWidth * kHeight) || want.bytes.size() != got.bytes.size()) return 256;
  int compared = 0, largest = 0;
  for (int y = 2; y < kHeight - 2; ++y)
    for (int x = 2; x < kWidth - 2; ++x) {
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
  return compared > kWidth * kHeight / 4 ? largest : -1;
}

class YuvToBgrLayouts : public ::testing::TestWithParam<ConversionCase> {};

// Against the exact values within 2, and against videoconvert within 5: videoconvert's own 8-bit path lands up to
// 5 from the exact value (75 % grey gives 188 for 191, 75 % green 186), while a wrong range or matrix is 10 or more
// off on these bars.
TEST_P(YuvToBgrLayouts, MatchTheExactConversionAndVideoconvert) {
  const auto& c = GetParam();
  // smpte75 has the saturated bars where matrices differ most; smpte100 the full levels, where a wrong range
  // clips; the checkers leave one-pixel detail that only a flat-area check would miss, so they are left out.
  for (const char* pattern : {"smpte75", "smpte100", "smpte-rp-219"}) {
    const Picture exact = Exact(pattern, c.format, c.colorimetry);
    const Picture reference = Convert(pattern, c.format, c.colorimetry, "videoconvert");
    const Picture ours = Convert(pattern, c.format, c.colorimetry, engine::kYuvToBgrFactory);
    std::string where;
    const int fromExact = LargestDifference(ours, exact, where);
    EXPECT_TRUE(fromExact >= 0 && fromExact <= 2) << pattern << ", from the exact value " << where;
    const int fromVideoconvert = LargestDifference(ours, reference, where);
    EXPECT_TRUE(fromVideoconvert >= 0 && fromVideoconvert <= 5) << pattern << ", from videoconvert " << where;
  }
}

// range:matrix:transfer:primaries; 2 is 16-235, 1 is 0-255; matrix 4 BT.601, 3 BT.709, 6 BT.2020.
INSTANTIATE_TEST_SUITE_P(
    LayoutsMatricesRanges, YuvToBgrLayouts,
    ::testing::Values(ConversionCase{"I420", "bt601"}, ConversionCase{"I420", "bt709"},
                      ConversionCase{"I420", "bt2020"}, ConversionCase{"I420", "1:4:0:0"},
                      ConversionCase{"I420", "1:3:5:1"}, ConversionCase{"I420", "1:6:0:0"},
                      ConversionCase{"YV12", "bt709"}, ConversionCase{"NV12", "bt601"},
                      ConversionCase{"NV12", "1:3:5:1"}, ConversionCase{"NV21", "bt709"},
                      ConversionCase{"Y42B", "bt709"}, ConversionCase{"Y42B", "1:4:0:0"},
                      ConversionCase{"Y444", "bt601"}, ConversionCase{"Y444", "1:6:0:0"}),
    [](const auto& info) {
      std::string name = std::string(info.param.format) + "_" + info.param.colorimetry;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
