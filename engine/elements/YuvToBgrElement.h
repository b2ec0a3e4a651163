// The frame tap's colour step: decoded YUV of 8 to 16 bits to packed 24-bit BGR, in the stream's own matrix and range.
#pragma once

namespace engine {

// The factory name for Filter::Make; registered in this process by RegisterYuvToBgrElement. It takes the
// layouts that libyuv converts with a chosen matrix (its sink template lists them); others need videoconvert first.
inline constexpr const char* kYuvToBgrFactory = "bivorayuvtobgr";

// Registers the element's factory in this process once; later calls do nothing.
void RegisterYuvToBgrElement();

}  // namespace engine
