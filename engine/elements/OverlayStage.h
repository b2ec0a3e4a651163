// The overlay stage "Overlay Mixer": sits before the renderer, reports the native video's size and
// picture aspect ratio, keeps its key colour, and carries the colour controls on to the output.
#pragma once

#include "engine/elements/ColorBalance.h"
#include "engine/graph/Filter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

struct NativeVideo {
    int width = 0;
    int height = 0;
    int aspectX = 0;  // picture aspect ratio, reduced (width * pixel width : height * pixel height)
    int aspectY = 0;
};

inline constexpr std::uint32_t kDefaultKeyColour = 0x100010;  // 0xRRGGBB: red 16, green 0, blue 16

class OverlayStage {
public:
    // Runs on a streaming thread of the engine's choosing.
    using VideoReport = std::function<void(const NativeVideo&)>;

    // A bin with the input pin "Input0" and the output pin "Output"; nullopt when it cannot be made.
    static std::optional<OverlayStage> Make();
    // The stage behind a filter of a graph, if the filter is one.
    static std::optional<OverlayStage> Of(const Filter& filter);

    const Filter& AsFilter() const { return bin_; }
    std::optional<Pin> FreeInput() const;
    std::optional<Pin> Output() const { return bin_.FindPin("Output"); }

    // From now on every new native format is reported; false if already linked.
    bool LinkReports(VideoReport video) const;
    // Once this returns, no report runs any more.
    void UnlinkReports() const;
    bool ReportsLinked() const;

    // Never changes here (the output shows the picture over the whole rectangle), so it is read, not reported.
    std::uint32_t KeyColour() const;
    // The format of the last frame's caps that passed, if any did.
    std::optional<NativeVideo> Video() const;
    // The output is whatever the "Output" pin feeds: its colour balance, if it has one.
    std::optional<ColorControls> ReadColorControls() const;
    bool WriteColorControls(const ColorControls& controls) const;

    struct Shared;

private:
    OverlayStage(Filter bin, std::shared_ptr<Shared> shared) : bin_(std::move(bin)), shared_(std::move(shared)) {}
    ElementPtr OutputElement() const;

    Filter bin_;
    std::shared_ptr<Shared> shared_;
};

// The aspect ratio of a frame width x height whose pixels are parN:parD, reduced; 0:0 for no frame.
NativeVideo NativeVideoOf(int width, int height, int parN, int parD);

}  // namespace engine
