/*
 * Builds two small filters from stock GStreamer elements: a tap that lets only BGR video through,
 * and a sink that discards what it gets. An element that cannot be made surfaces as a
 * ComponentMissing exception.
 */
#include "TestProviders.h"

#include "engine/results/EngineError.h"

namespace engine {

namespace {
Filter MakeOrThrow(const char* factory) {
    auto filter = Filter::Make(factory);
    if (!filter) throw EDirectShowException(result::ComponentMissing);
    return *filter;
}
}  // namespace

Filter MakeTestTapFilter() {
    Filter bin = Filter::Adopt(gst_bin_new(nullptr));
    Filter format = MakeOrThrow("capsfilter");
    Filter pass = MakeOrThrow("identity");
    // Named before they join the bin, since GStreamer refuses to rename an object that has a
    // parent.
    gst_object_set_name(GST_OBJECT(format.get()), "Tap Format");
    gst_object_set_name(GST_OBJECT(pass.get()), "Tap Pass");
    CapsPtr bgr(gst_caps_from_string("video/x-raw,format=BGR"));
    g_object_set(format.get(), "caps", bgr.get(), nullptr);
    // Both must be in the same bin before they can be linked.
    gst_bin_add_many(GST_BIN(bin.get()), format.get(), pass.get(), nullptr);
    gst_element_link(format.get(), pass.get());
    PadPtr input(gst_element_get_static_pad(format.get(), "sink"));
    PadPtr output(gst_element_get_static_pad(pass.get(), "src"));
    // Ghost pads expose the inner ends, so the bin links like a single element.
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", input.get()));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", output.get()));
    return bin;
}

Filter MakeTestRendererFilter() {
    Filter sink = MakeOrThrow("fakesink");
    // fakesink does not sync by default and would swallow frames as fast as they arrive.
    g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

}  // namespace engine
