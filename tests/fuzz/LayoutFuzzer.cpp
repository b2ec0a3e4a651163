// Any text given to the layout reader ends in a layout or an ELayoutError, and what it read writes
// back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Exception.h"
#include "platform/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::LayoutObject layout;
    try {
        layout = platform::ReadLayout(text);
    } catch (const platform::ELayoutError&) {
        return 0;
    }
    std::string written = platform::WriteLayout(layout);
    platform::LayoutObject again = platform::ReadLayout(written);
    if (platform::WriteLayout(again) != written) __builtin_trap();
    return 0;
}
