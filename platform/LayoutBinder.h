// Gives components what a layout refers to by name: handlers of the form and other components.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Exception.h"

namespace platform {

class LayoutBinder {
public:
    // Finds a component by a reference as written in a layout: "PopupMenu1" within the form
    // being loaded, "FormPlaySnap.PopupMenu1" in another form.
    using Resolver = std::function<TComponent*(const std::string& reference)>;

    LayoutBinder(const std::map<std::string, std::any>& handlers, Resolver resolve)
        : handlers_(handlers), resolve_(std::move(resolve)) {}

    // Every handler call is announced to the trace, if any, by the handler's name.
    void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

    // The handler bound by name; Event is the std::function type the event expects. Handlers that
    // run off the main thread at frame rate pass traced = false.
    template <typename Event>
    Event Handler(const LayoutProperty& property, bool traced = true) const {
        auto found = Published(property);
        if (const Event* event = std::any_cast<Event>(&found->second)) {
            if (!traced || !trace_) return *event;
            return [event = *event, trace = trace_, line = "handler " + property.value.text](auto&&... args) {
                trace(line);
                event(std::forward<decltype(args)>(args)...);
            };
        }
        throw ELayoutError("layout line " + std::to_string(property.line) + ": handler '" + property.value.text +
                           "' does not fit the event " + property.name);
    }

    // For an event that is never raised: the handler it names must still be published.
    void CheckHandlerExists(const LayoutProperty& property) const { Published(property); }

    // Resolves a reference once every component of the form exists.
    template <typename Target>
    void Reference(const LayoutProperty& property, std::function<void(Target&)> assign) {
        if (property.value.kind != LayoutValue::Kind::Identifier)
            throw ELayoutError("layout line " + std::to_string(property.line) + ": " + property.name +
                               " needs a component name");
        pending_.push_back([this, property, assign = std::move(assign)] {
            auto* target = dynamic_cast<Target*>(resolve_(property.value.text));
            if (!target)
                throw ELayoutError("layout line " + std::to_string(property.line) + ": " + property.value.text +
                                   " is not a component that fits " + property.name);
            assign(*target);
        });
    }

    void ResolveReferences() {
        for (auto& resolve : pending_) resolve();
        pending_.clear();
    }

private:
    std::map<std::string, std::any>::const_iterator Published(const LayoutProperty& property) const {
        auto found = handlers_.find(property.value.text);
        if (property.value.kind != LayoutValue::Kind::Identifier || found == handlers_.end())
            throw ELayoutError("layout line " + std::to_string(property.line) + ": no handler '" + property.value.text +
                               "' for " + property.name);
        return found;
    }

    const std::map<std::string, std::any>& handlers_;
    Resolver resolve_;
    std::function<void(const std::string&)> trace_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace platform
