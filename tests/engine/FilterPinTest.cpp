// Filters and pins: naming, listing, connecting with a converter put in, disconnecting.
#include "GraphLookup.h"
#include "GraphProbes.h"

#include "TestProviders.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace engine_test;

namespace {
// A filter that lets only the given caps through, used to force a format on one side of a
// connection. The property takes its own reference, so the parsed caps can be released on return.
Filter MakeCaps(const char* caps) {
    auto filter = *Filter::Make("capsfilter");
    CapsPtr parsed(gst_caps_from_string(caps));
    g_object_set(filter.get(), "caps", parsed.get(), nullptr);
    return filter;
}
}  // namespace

TEST(Filters, AddedUnderTheirNamesInOrderAndDuplicatesNumbered) {
    auto graph = EngineGraph::Create();
    Filter renderer = MakeTestRendererFilter();
    Filter tap = MakeTestTapFilter();
    Filter again = MakeTestRendererFilter();
    EXPECT_EQ(graph->AddFilter(renderer, "dsVideoWindowex"), result::Ok);
    EXPECT_EQ(graph->AddFilter(tap, "SampleGrabber"), result::Ok);
    // DuplicateName is a notice and not a refusal: the filter joins the graph as "SampleGrabber
    // 2", which is why three filters are listed below.
    EXPECT_EQ(graph->AddFilter(again, "SampleGrabber"), result::DuplicateName);
    auto filters = graph->Filters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].Name(), "dsVideoWindowex");
    EXPECT_EQ(filters[1].Name(), "SampleGrabber");
    EXPECT_EQ(filters[2].Name(), "SampleGrabber 2");
    EXPECT_TRUE(filters[1].HasOutputPins());
    EXPECT_FALSE(filters[0].HasOutputPins());
    // Removal goes by the filter, not by the name asked for at AddFilter, and a second removal
    // finds nothing.
    EXPECT_EQ(graph->RemoveFilter(again), result::Ok);
    EXPECT_EQ(graph->RemoveFilter(again), result::NotFound);
    EXPECT_EQ(graph->Filters().size(), 2u);
}

TEST(Pins, ConnectPutsAConverterBetweenFormatsThatDoNotMeet) {
    auto graph = EngineGraph::Create();
    Filter source = *Filter::Make("videotestsrc");
    Filter i420 = MakeCaps("video/x-raw,format=I420,width=64,height=48");
    Filter tap = MakeTestTapFilter();
    Filter sink = MakeTestRendererFilter();
    for (auto* f : {&source, &i420, &tap, &sink}) graph->AddFilter(*f, "");
    // Fixes the format at I420, 64x48, before the tap is reached, so the next connection has to
    // bridge the difference.
    ASSERT_EQ(source.FindPin("src")->Connect(*i420.FindPin("sink")), result::Ok);
    ASSERT_EQ(i420.FindPin("src")->Connect(*tap.FindPin("sink")), result::Ok);
    ASSERT_EQ(tap.FindPin("src")->Connect(*sink.FindPin("sink")), result::Ok);

    // Connect reported Ok for the two pins it was given, yet the tap's neighbour is the converter
    // put between them, which is now a named filter of the graph.
    auto between = tap.FindPin("sink")->ConnectedTo();
    ASSERT_TRUE(between);
    EXPECT_EQ(between->Owner()->Name(), "Video Converter");
    EXPECT_TRUE(FindFilter(*graph, "Video Converter"));
    // Two inputs are refused for their direction even though both are already connected; the next
    // line has proper directions and fails only because the output is taken.
    EXPECT_EQ(tap.FindPin("sink")->Connect(*sink.FindPin("sink")), result::InvalidArgument);
    EXPECT_EQ(i420.FindPin("src")->Connect(*sink.FindPin("sink")), result::AlreadyConnected);

    // Disconnecting from the output side frees the input at the other end too, and repeating it
    // reports NotConnected.
    EXPECT_EQ(tap.FindPin("src")->Disconnect(), result::Ok);
    EXPECT_FALSE(sink.FindPin("sink")->IsConnected());
    EXPECT_EQ(tap.FindPin("src")->Disconnect(), result::NotConnected);
}

TEST(Pins, ConnectFailsWhenNoConverterCanHelp) {
    auto graph = EngineGraph::Create();
    Filter source = *Filter::Make("audiotestsrc");
    // Sound in front of a tap that takes pictures: no converter can bridge the two, so the attempt
    // must fail.
    Filter audio = MakeCaps("audio/x-raw,format=S16LE");
    Filter tap = MakeTestTapFilter();
    for (auto* f : {&source, &audio, &tap}) graph->AddFilter(*f, "");
    ASSERT_EQ(source.FindPin("src")->Connect(*audio.FindPin("sink")), result::Ok);
    EXPECT_EQ(audio.FindPin("src")->Connect(*tap.FindPin("sink")), result::CannotConnect);
    EXPECT_FALSE(tap.FindPin("sink")->IsConnected());
    // The three filters added above are all that may remain; whatever Connect tried has to be
    // taken out again.
    EXPECT_EQ(graph->Filters().size(), 3u) << "a converter that did not help stayed behind";
}

TEST(Filters, PinsListAndLookUp) {
    // The tap is in no graph here, so listing pins, looking them up and stopping must work on a
    // filter standing alone.
    Filter tap = MakeTestTapFilter();
    auto pins = tap.Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(tap.Pins(PinDirection::Input).front().Name(), "sink");
    EXPECT_EQ(tap.Pins(PinDirection::Output).front().Name(), "src");
    EXPECT_FALSE(tap.FindPin("nothing"));
    EXPECT_EQ(tap.Stop(), result::Ok);
}
