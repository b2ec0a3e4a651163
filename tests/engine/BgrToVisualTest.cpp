// The X11 renderer's widening step: each BGR pixel becomes the same three bytes and a fourth, at any width.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BgrToVisualElement.h"

namespace {

struct Frame {
  std::vector<std::uint8_t> bytes;
  int stride = 0;
};

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  auto& frame = *static_cast<Frame*>(data);
  if (!frame.bytes.empty()) return;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  GstVideoInfo info;
  if (caps && gst_video_info_from_caps(&info, caps)) frame.stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  if (caps) gst_caps_unref(caps);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  frame.bytes.assign(map.data, map.data + map.size);
  gst_buffer_unmap(buffer, &map);
}

// The first frame of a test pattern, width by 2 pixels, through tail into a fake sink.
Frame Play(int width, const std::string& tail) {
  engine::RegisterBgrToVisualElement();
  const std::string description = "videotestsrc num-buffers=1 pattern=snow ! video/x-raw,format=BGR,width=" +
                                  std::to_string(width) + ",height=2 ! " + tail +
                                  " ! fakesink name=out signal-handoffs=true";
  Frame frame;
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  EXPECT_NE(pipeline, nullptr);
  if (!pipeline) return frame;
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_signal_connect(out, "handoff", G_CALLBACK(&OnHandoff), &frame);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  EXPECT_NE(end, nullptr);
  if (end) {
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
  }
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(out);
  gst_object_unref(pipeline);
  return frame;
}

class BgrToVisualWidths : public ::testing::TestWithParam<int> {};

TEST_P(BgrToVisualWidths, KeepsBlueGreenRedOfEveryPixel) {
  const int width = GetParam();
  const Frame in = Play(width, "identity");
  const Frame out = Play(width, std::string(engine::kBgrToVisualFactory) + " ! video/x-raw,format=BGRx");
  ASSERT_EQ(in.bytes.size(), std::size_t(in.stride) * 2);
  ASSERT_EQ(out.bytes.size(), std::size_t(out.stride) * 2);
  ASSERT_GE(out.stride, 4 * width);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(out.bytes[std::size_t(y * out.stride + 4 * x + c)], in.bytes[std::size_t(y * in.stride + 3 * x + c)])
            << "x " << x << " y " << y << " byte " << c;
}

// 4 wide leaves no row padding, so the last pixel's word would run past the frame; 5 and 321 pad.
INSTANTIATE_TEST_SUITE_P(Widths, BgrToVisualWidths, ::testing::Values(1, 4, 5, 321));

}  // namespace
