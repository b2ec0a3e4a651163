/*
 * Settles the output's range, primaries, transfer and matrix one at a time, so a single picture
 * can mix sources, such as a stated range with upstream's matrix. Both the output info and the
 * input state's caps must be set beforehand.
 */
#include "engine/decoding/StatedColour.h"

namespace engine {

void DescribeOutputColour(GstVideoInfo& info, const StatedColour& stated, const GstVideoCodecState* input) {
    // A scratch info, since gst_video_info_set_format clears whatever it is given: run on the
    // output info itself it would lose the frame rate and pixel aspect ratio.
    GstVideoInfo sized;
    gst_video_info_set_format(&sized, GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_INFO_WIDTH(&info),
                              GST_VIDEO_INFO_HEIGHT(&info));
    GstVideoColorimetry& colour = info.colorimetry;
    colour = sized.colorimetry;
    GstVideoColorimetry upstream{};
    const gchar* described = gst_structure_get_string(gst_caps_get_structure(input->caps, 0), "colorimetry");
    const bool hasUpstream = described && gst_video_colorimetry_from_string(&upstream, described);
    if (stated.range != GST_VIDEO_COLOR_RANGE_UNKNOWN)
        colour.range = stated.range;
    else if (hasUpstream && upstream.range != GST_VIDEO_COLOR_RANGE_UNKNOWN)
        colour.range = upstream.range;
    if (stated.primaries != kUnstatedColourCode)
        colour.primaries = gst_video_color_primaries_from_iso(stated.primaries);
    else if (hasUpstream && upstream.primaries != GST_VIDEO_COLOR_PRIMARIES_UNKNOWN)
        colour.primaries = upstream.primaries;
    if (stated.transfer != kUnstatedColourCode)
        colour.transfer = gst_video_transfer_function_from_iso(stated.transfer);
    else if (hasUpstream && upstream.transfer != GST_VIDEO_TRANSFER_UNKNOWN)
        colour.transfer = upstream.transfer;
    // Code 0 counts as unstated here: a stream stating matrix 0 under upstream caps of bt709 gets
    // the bt709 matrix.
    if (stated.matrix != kUnstatedColourCode && stated.matrix != kIdentityMatrixCode)
        colour.matrix = gst_video_color_matrix_from_iso(stated.matrix);
    else if (hasUpstream && upstream.matrix != GST_VIDEO_COLOR_MATRIX_UNKNOWN)
        colour.matrix = upstream.matrix;
}

}  // namespace engine
