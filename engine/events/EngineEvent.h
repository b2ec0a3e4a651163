// An event the engine graph posts for the main thread (end of stream, error, clock or size change...).
#pragma once

#include <gst/gst.h>

#include <cstdint>

namespace engine {

struct EngineEvent {
    std::int32_t code;
    std::intptr_t param1;
    std::intptr_t param2;
};

namespace event_code {
inline constexpr std::int32_t Complete = 1;           // every stream reached its end
inline constexpr std::int32_t ErrorAbort = 3;         // playback stopped on an error; param1 is the HResult
inline constexpr std::int32_t PaletteChanged = 9;     // never with true-colour video
inline constexpr std::int32_t VideoSizeChanged = 10;  // param1 = width | height << 16
inline constexpr std::int32_t ClockChanged = 13;      // the graph took a new clock
inline constexpr std::int32_t Paused = 14;            // a pause request has completed (the frame is shown)
}  // namespace event_code

}  // namespace engine
