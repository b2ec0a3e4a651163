// The frame tap's accepted media type as a layout stores it: a 72-byte record, then cbFormat bytes of format block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/MediaTypeRecord.h"
#include "platform/Layout.h"

namespace video {

inline constexpr std::size_t kMediaTypeRecordSize = 72;

// Throws platform::ELayoutError when the bytes are shorter than the record and the format block it announces.
engine::MediaTypeRecord ReadMediaTypeData(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> WriteMediaTypeData(const engine::MediaTypeRecord& type);

// The layout property "MediaType.data" that stores the type.
platform::LayoutProperty MediaTypeDataProperty(const engine::MediaTypeRecord& type);

}  // namespace video
