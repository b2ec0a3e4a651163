// Any bytes given as a stored media type end in a record or an ELayoutError, and a record written
// back reads as the same record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "video/MediaType.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    engine::MediaTypeRecord record;
    try {
        record = video::ReadMediaTypeData(bytes);
    } catch (const platform::ELayoutError&) {
        return 0;
    }
    if (video::ReadMediaTypeData(video::WriteMediaTypeData(record)) != record) __builtin_trap();
    return 0;
}
