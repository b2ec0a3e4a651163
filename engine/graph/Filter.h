// A filter of the engine graph: a shared handle to one GstElement, with its pins.
#pragma once

#include "engine/GstPtr.h"
#include "engine/graph/Pin.h"
#include "engine/results/ResultCodes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Filter {
public:
    // Takes ownership of a newly made element (sinks its floating reference).
    static Filter Adopt(GstElement* element);
    // Shares an element someone else owns (adds a reference).
    static Filter Share(GstElement* element);
    // Makes an element from a factory; nullopt when the factory is not installed.
    static std::optional<Filter> Make(const char* factory, std::string_view name = {});

    Filter(const Filter& other);
    Filter& operator=(const Filter& other);
    Filter(Filter&&) noexcept = default;
    Filter& operator=(Filter&&) noexcept = default;
    ~Filter() = default;

    std::string Name() const;
    std::optional<Pin> FindPin(std::string_view name) const;
    std::vector<Pin> Pins() const;
    std::vector<Pin> Pins(PinDirection direction) const;
    // True when the filter passes data on (has or can have an output pin); a sink has none.
    bool HasOutputPins() const;
    bool IsConnected() const;

    // Takes the filter out of every state (GStreamer's NULL), whatever its graph does.
    HResult Stop() const;

    GstElement* get() const { return element_.get(); }
    bool operator==(const Filter& other) const { return element_.get() == other.element_.get(); }

private:
    explicit Filter(ElementPtr element) : element_(std::move(element)) {}
    ElementPtr element_;
};

}  // namespace engine
