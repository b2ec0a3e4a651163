// The main window's X11 output on a server of the test's own: a frame reaches the window's pixels at the size
// asked for, a still picture is drawn again at a new size and after the window was wiped, and a display whose
// pixels are not BGRx gets the converting chain and still shows the picture.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/video/videooverlay.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "PrivateXServer.h"
#include "engine/GstPtr.h"
#include "engine/elements/VideoRenderer.h"

namespace {

struct Rgb {
    int r, g, b;
};

constexpr Rgb kYellow{255, 255, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};
constexpr int kFrameWidth = 32, kFrameHeight = 24;

// A mapped window on the server's root, the way the surface's native child is a plain window of the root's visual.
class Window {
public:
    Window(int width, int height) : connection_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        id_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen_->black_pixel};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen_->root, 0, 0, std::uint16_t(width),
                          std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection_, id_);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~Window() { xcb_disconnect(connection_); }

    xcb_window_t Id() const { return id_; }
    void Resize(int width, int height) {
        const std::uint32_t size[] = {std::uint32_t(width), std::uint32_t(height)};
        xcb_configure_window(connection_, id_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    void Wipe() {
        xcb_clear_area(connection_, 0, id_, 0, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    Rgb Pixel(int x, int y) const {
        auto* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
            nullptr);
        Rgb pixel{-1, -1, -1};
        if (!reply) return pixel;
        const std::uint8_t* data = xcb_get_image_data(reply);
        if (reply->depth == 24) {
            pixel = {data[2], data[1], data[0]};
        } else if (reply->depth == 16) {  // 5, 6 and 5 bits, widened back to 8
            const unsigned value = data[0] | (data[1] << 8);
            pixel = {int((value >> 11) * 255 / 31), int(((value >> 5) & 63) * 255 / 63), int((value & 31) * 255 / 31)};
        }
        std::free(reply);
        return pixel;
    }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t id_ = 0;
};

bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

std::string Text(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Waits a while for the window to show this colour there: the server draws what it was sent in its own time.
::testing::AssertionResult Shows(const Window& window, int x, int y, Rgb expected) {
    Rgb seen{};
    for (int i = 0; i < 100; ++i) {
        seen = window.Pixel(x, y);
        if (Near(seen, expected)) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << "at " << x << "," << y << " " << Text(seen) << ", not " << Text(expected);
}

// 32x24 BGR in four quadrants: red, green on top, blue, white below; a yellow band down the left edge, 4 pixels
// wide, tells a picture scaled to the window from one cut out of a larger one.
engine::BufferPtr QuadrantFrame() {
    const int stride = GST_ROUND_UP_4(kFrameWidth * 3);
    engine::BufferPtr buffer(gst_buffer_new_allocate(nullptr, gsize(stride * kFrameHeight), nullptr));
    GstMapInfo map;
    gst_buffer_map(buffer.get(), &map, GST_MAP_WRITE);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool right = x >= kFrameWidth / 2, bottom = y >= kFrameHeight / 2;
            const Rgb c = x < 4 ? kYellow : bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            std::uint8_t* p = map.data + y * stride + x * 3;
            p[0] = std::uint8_t(c.b), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.r);
        }
    gst_buffer_unmap(buffer.get(), &map);
    GST_BUFFER_PTS(buffer.get()) = 0;
    GST_BUFFER_DURATION(buffer.get()) = GST_SECOND / 30;
    return buffer;
}

// appsrc into the renderer, which draws into the window at the window's size; each test prerolls one frame.
class X11Output : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.Display().empty()) << "Xvfb did not start";
        gst_init(nullptr, nullptr);
        window_.emplace(64, 48);
        renderer_ = engine::VideoRenderer::Make(engine::VideoSinkKind::X11);
        ASSERT_TRUE(renderer_);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        engine::CapsPtr caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT,
                                                 kFrameWidth, "height", G_TYPE_INT, kFrameHeight, "framerate",
                                                 GST_TYPE_FRACTION, 30, 1, nullptr));
        g_object_set(source, "caps", caps.get(), "format", GST_FORMAT_TIME, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_.get()), source, renderer_->AsFilter().get(), nullptr);
        ASSERT_TRUE(gst_element_link(source, renderer_->AsFilter().get()));
        source_ = source;
        renderer_->SetWindow(window_->Id());
        renderer_->SetOutputSize(64, 48);
    }

    // showPrerolled false: as the engine prepares a graph to play, the prerolled frame waits for its time.
    void Preroll(bool showPrerolled = true) {
        engine::ElementPtr sink(gst_bin_get_by_interface(GST_BIN(renderer_->AsFilter().get()), GST_TYPE_VIDEO_OVERLAY));
        g_object_set(sink.get(), "show-preroll-frame", gboolean(showPrerolled), nullptr);
        gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
        ASSERT_EQ(gst_app_src_push(source_), GST_FLOW_OK);
        ASSERT_EQ(gst_element_get_state(pipeline_.get(), nullptr, nullptr, 10 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    }
    void TearDown() override { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

    // The name of the element that draws into the window.
    std::string SinkFactory() const {
        engine::ElementPtr sink(gst_bin_get_by_interface(GST_BIN(renderer_->AsFilter().get()), GST_TYPE_VIDEO_OVERLAY));
        return sink ? GST_OBJECT_NAME(gst_element_get_factory(sink.get())) : "";
    }

    static GstFlowReturn gst_app_src_push(GstElement* source) {
        GstFlowReturn result = GST_FLOW_ERROR;
        g_signal_emit_by_name(source, "push-buffer", QuadrantFrame().get(), &result);
        return result;
    }

    test_support::PrivateXServer server_{320, 240, GetParam()};
    engine::ElementPtr pipeline_{engine::AdoptObject(gst_pipeline_new(nullptr))};
    std::optional<Window> window_;
    std::optional<engine::VideoRenderer> renderer_;
    GstElement* source_ = nullptr;
};

// The quadrant frame drawn at width x height from the window's top left: each quadrant's middle, the far corner
// and the yellow band.
::testing::AssertionResult ShowsTheFrameAt(const Window& window, int width, int height) {
    const struct {
        int x, y;
        Rgb colour;
    } points[] = {{width / 4, height / 4, kRed},      {width * 3 / 4, height / 4, kGreen},
                  {width / 4, height * 3 / 4, kBlue}, {width * 3 / 4, height * 3 / 4, kWhite},
                  {width - 1, height - 1, kWhite},    {width / 16, height * 5 / 6, kYellow}};
    for (const auto& point : points)
        if (auto shown = Shows(window, point.x, point.y, point.colour); !shown) return shown;
    return ::testing::AssertionSuccess();
}

TEST_P(X11Output, APrerolledFrameFillsTheWindowAtItsSize) {
    Preroll();
    EXPECT_EQ(SinkFactory(), GetParam() == 24 ? "bivorax11sink" : "ximagesink");
    EXPECT_TRUE(ShowsTheFrameAt(*window_, 64, 48));
}

TEST_P(X11Output, APausedPictureIsDrawnAgainAtANewSize) {
    Preroll();
    ASSERT_TRUE(ShowsTheFrameAt(*window_, 64, 48));
    // As the surface places its window: the window, then the picture's size, then an expose.
    window_->Resize(32, 24);
    window_->Wipe();
    renderer_->SetOutputSize(32, 24);
    renderer_->Expose();
    EXPECT_TRUE(ShowsTheFrameAt(*window_, 32, 24));
}

TEST_P(X11Output, AWipedWindowGetsThePictureBackOnExpose) {
    Preroll();
    ASSERT_TRUE(ShowsTheFrameAt(*window_, 64, 48));
    window_->Wipe();
    ASSERT_TRUE(Shows(*window_, 16, 12, kBlack));
    renderer_->Expose();
    EXPECT_TRUE(ShowsTheFrameAt(*window_, 64, 48));
}

TEST_P(X11Output, AFrameWaitingForItsTimeStaysOffTheScreenWhateverTheWindowDoes) {
    Preroll(false);
    renderer_->SetOutputSize(32, 24);
    renderer_->SetOutputSize(64, 48);
    renderer_->Expose();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Shows(*window_, 16, 12, kBlack)) << "shown before its time";
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    EXPECT_TRUE(ShowsTheFrameAt(*window_, 64, 48));
}

// 24: BGRx pixels, our sink; 16: five-six-five, the converting chain.
INSTANTIATE_TEST_SUITE_P(Depths, X11Output, ::testing::Values(24, 16),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

}  // namespace
