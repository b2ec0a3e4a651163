#include "engine/decoding/UnwantedDecoders.h"

#include "engine/GstPtr.h"

#include <gst/gst.h>

#include <string>

namespace engine {

const std::vector<std::string_view>& UnwantedDecoderNames() {
    // Game-console and tracker music: never a stream of a video file, yet their typefinders claim
    // short byte patterns ("GBS", "NESM", "PSID", module signatures) found in damaged or foreign
    // data, and the libraries behind them parse it with little checking.
    static const std::vector<std::string_view> names = {
        "gmedec",      // libgme (GBS, NSF, SPC, VGM, AY, ...): segfaults on a 129-byte GBS header
        "siddec",      // libsidplay (C64 SID): runs the 6510 code that the file itself carries
        "modplug",     // libmodplug (MOD, XM, IT, S3M): out-of-bounds reads on crafted modules, fixed late
        "openmptdec",  // libopenmpt: the same module formats, ranked above modplug
    };
    return names;
}

void RankOutUnwantedDecoders() {
    GstRegistry* registry = gst_registry_get();
    for (std::string_view name : UnwantedDecoderNames()) {
        GstObjectPtr<GstPluginFeature> feature(
            gst_registry_find_feature(registry, std::string(name).c_str(), GST_TYPE_ELEMENT_FACTORY));
        if (feature) gst_plugin_feature_set_rank(feature.get(), GST_RANK_NONE);
    }
}

}  // namespace engine
