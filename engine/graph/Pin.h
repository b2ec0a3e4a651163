// A pin of a filter: a shared handle to one GstPad, with the connect and disconnect operations.
#pragma once

#include "engine/GstPtr.h"
#include "engine/results/ResultCodes.h"

#include <optional>
#include <string>

namespace engine {

class Filter;

enum class PinDirection { Input, Output };

class Pin {
public:
    // Shares the caller's pad (adds a reference).
    explicit Pin(GstPad* pad);
    Pin(const Pin& other);
    Pin& operator=(const Pin& other);
    Pin(Pin&&) noexcept = default;
    Pin& operator=(Pin&&) noexcept = default;
    ~Pin() = default;

    std::string Name() const;
    PinDirection Direction() const;
    std::optional<Pin> ConnectedTo() const;
    bool IsConnected() const;
    std::optional<Filter> Owner() const;

    HResult Disconnect() const;
    // Connects this output pin to an input pin. When their formats do not meet, a converter is put
    // between them (in the bin that holds this pin's filter); fails when no link can be made at all.
    HResult Connect(const Pin& input) const;

    GstPad* get() const { return pad_.get(); }
    bool operator==(const Pin& other) const { return pad_.get() == other.pad_.get(); }

private:
    PadPtr pad_;
};

}  // namespace engine
