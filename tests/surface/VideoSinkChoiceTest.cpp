/*
 * Checks how the kind of video sink is chosen and that the renderer made for each kind has the
 * shape of a sink. A table feeds GL renderer strings and forced choices straight to
 * ChooseVideoSink. ChooseVideoSinkForDisplay is then given a counting callback, which shows when
 * it asks for the GL renderer.
 */
#include "engine/elements/VideoRenderer.h"
#include "engine/graph/VideoSinkChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using engine::VideoSinkKind;

// A null forced means that no choice is forced; an empty glRenderer means that there is no GL.
struct ChoiceCase {
    const char* glRenderer;
    const char* forced;
    VideoSinkKind expected;
};

class SinkChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SinkChoice, GlOnlyOnHardware) {
    const auto& c = GetParam();
    EXPECT_EQ(engine::ChooseVideoSink(c.glRenderer, c.forced), c.expected)
        << "'" << c.glRenderer << "' forced " << (c.forced ? c.forced : "-");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SinkChoice,
    ::testing::Values(ChoiceCase{"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, VideoSinkKind::X11},
                      ChoiceCase{"softpipe", nullptr, VideoSinkKind::X11},
                      ChoiceCase{"Software Rasterizer", nullptr, VideoSinkKind::X11},
                      ChoiceCase{"", nullptr, VideoSinkKind::X11},  // no GL at all
                      ChoiceCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, VideoSinkKind::Gl},
                      ChoiceCase{"NVIDIA GeForce GTX 1060/PCIe/SSE2", nullptr, VideoSinkKind::Gl},
                      ChoiceCase{"llvmpipe (LLVM 15.0.6, 256 bits)", "gl", VideoSinkKind::Gl},
                      ChoiceCase{"AMD Radeon RX 580", "x11", VideoSinkKind::X11},
                      ChoiceCase{"AMD Radeon RX 580", "bogus", VideoSinkKind::Gl}),
    // The renderer string's first word, then the forced choice: "llvmpipe_Open", "AMD_Forced_bogus".
    [](const ::testing::TestParamInfo<ChoiceCase>& info) {
        // gtest allows only letters, digits and underscores in these names, so the text is cut at
        // the first space. For "softpipe" find returns npos and substr keeps the whole word. Names
        // must also be unique: the two AMD cases differ only by their forced part.
        const std::string renderer = info.param.glRenderer;
        const std::string word = renderer.substr(0, renderer.find(' '));
        return (word.empty() ? std::string("NoGl") : word) +
               (info.param.forced ? std::string("_Forced_") + info.param.forced : std::string("_Open"));
    });

// The display's GL is asked (a helper process) only when the test seam leaves the choice open.
TEST(SinkChoice, TheDisplayIsAskedOnlyWhenTheSeamLeavesTheChoiceOpen) {
    struct Case {
        const char* forced;
        bool asked;
        VideoSinkKind expected;
    };
    // An unknown forced value such as "bogus" counts as leaving the choice open, so the display is
    // asked just as with none.
    const Case cases[] = {{nullptr, true, VideoSinkKind::X11},
                          {"bogus", true, VideoSinkKind::X11},
                          {"x11", false, VideoSinkKind::X11},
                          {"gl", false, VideoSinkKind::Gl}};
    for (const Case& c : cases) {
        // A string_view cannot be built from a null pointer, so no forced choice becomes empty
        // text.
        const std::string_view forced = c.forced ? c.forced : "";
        int asked = 0;
        // The answer is always a software renderer, so a Gl result can come only from the forced
        // choice.
        const auto kind = engine::ChooseVideoSinkForDisplay(forced, [&] {
            ++asked;
            return std::string("llvmpipe (LLVM 15.0.6, 256 bits)");
        });
        // The exact count is compared, so asking twice fails as well as not asking.
        EXPECT_EQ(asked, c.asked ? 1 : 0) << (c.forced ? c.forced : "-");
        EXPECT_EQ(engine::VideoSinkChoiceAsksGl(forced), c.asked) << (c.forced ? c.forced : "-");
        EXPECT_EQ(kind, c.expected) << (c.forced ? c.forced : "-");
    }
}

// Both renderers are sinks with one input and no output, as the render expects of a provider's sink.
TEST(VideoRenderer, EachKindIsAMarkedSinkWithOneInput) {
    for (auto kind : {VideoSinkKind::X11, VideoSinkKind::Gl}) {
        auto renderer = engine::VideoRenderer::Make(kind);
        ASSERT_TRUE(renderer) << static_cast<int>(kind);
        EXPECT_EQ(renderer->Kind(), kind);
        EXPECT_FALSE(renderer->AsFilter().HasOutputPins());
        EXPECT_EQ(renderer->AsFilter().Pins(engine::PinDirection::Input).size(), 1u);
        EXPECT_TRUE(engine::VideoRenderer::IsVideoRenderer(renderer->AsFilter()));
    }
    // A fakesink is also a sink with one input, so the check has to rest on the renderer's mark
    // and not on its pins.
    auto other = engine::Filter::Make("fakesink");
    EXPECT_FALSE(engine::VideoRenderer::IsVideoRenderer(*other));
}

}  // namespace
