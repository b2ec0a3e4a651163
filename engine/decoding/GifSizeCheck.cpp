#include "engine/decoding/GifSizeCheck.h"

#include <cstring>
#include <string>

#include "engine/PadProbe.h"

namespace engine {

namespace {

// 64 megapixels (8192 x 8192): a canvas of 256 MB. The format allows 65535 x 65535, 17 GB, from a header of
// 13 bytes; a damaged one asked GdkPixbuf for 8 GB, and the process went with it.
constexpr std::uint64_t kMostPixels = 8192ull * 8192ull;
constexpr std::size_t kHeaderSize = 10;  // signature, version, logical screen width and height

struct GifCheck {
    MailboxLink mailbox;
    bool checked = false;
};

// Empty when the size is one the player shows (or the bytes are no GIF header), else the size.
std::string OversizeIn(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    std::string oversize;
    if (map.size >= kHeaderSize && std::memcmp(map.data, "GIF", 3) == 0) {
        const unsigned width = GST_READ_UINT16_LE(map.data + 6);
        const unsigned height = GST_READ_UINT16_LE(map.data + 8);
        if (std::uint64_t(width) * height > kMostPixels)
            oversize = std::to_string(width) + "x" + std::to_string(height);
    }
    gst_buffer_unmap(buffer, &map);
    return oversize;
}

GstPadProbeReturn OnPictureData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& check = *static_cast<GifCheck*>(data);
    if (IsRefused(pad)) return GST_PAD_PROBE_DROP;
    if (check.checked) return GST_PAD_PROBE_OK;
    check.checked = true;
    const std::string oversize = OversizeIn(GST_PAD_PROBE_INFO_BUFFER(info));
    if (oversize.empty()) return GST_PAD_PROBE_OK;
    RefuseStream(pad, "The picture is too large to be shown.", "refused a GIF of " + oversize + " pixels",
                 check.mailbox);
    return GST_PAD_PROBE_DROP;
}

}  // namespace

void CheckGifSize(GstPad* decoderInput, const MailboxLink& mailbox) {
    InstallForPadLifetime(decoderInput, GST_PAD_PROBE_TYPE_BUFFER, &OnPictureData, new GifCheck{mailbox},
                          [](gpointer data) { delete static_cast<GifCheck*>(data); });
}

}  // namespace engine
