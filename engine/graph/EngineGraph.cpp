#include "engine/graph/EngineGraph.h"

#include "engine/BinWalk.h"
#include "engine/events/BusForwarding.h"
#include "engine/graph/ElementNaming.h"
#include "engine/graph/ElementTakedown.h"
#include "engine/results/EngineError.h"
#include "engine/events/EngineMailbox.h"
#include "engine/events/InnerErrorWatch.h"

#include <malloc.h>

#include <algorithm>

namespace engine {

std::unique_ptr<EngineGraph> EngineGraph::Create() {
    std::unique_ptr<EngineGraph> graph(new EngineGraph());
    if (!graph->pipeline_) throw EDirectShowException(result::ComponentMissing);
    return graph;
}

EngineGraph::EngineGraph() : mailbox_(std::make_shared<EngineMailbox>()) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    if (!pipeline) return;
    pipeline_ = AdoptObject(pipeline);
    BusPtr bus(gst_element_get_bus(pipeline_.get()));
    ForwardBusMessages(bus.get(), mailbox_);
    WatchInnerErrors(pipeline_.get(), mailbox_);
}

EngineGraph::~EngineGraph() {
    if (!pipeline_) return;
    mailbox_->Close();
    ReleaseAll();
    pipeline_.reset();
    // The graph's streaming threads are gone, but the allocator keeps the pages they freed, in their
    // arenas and between live blocks of the main heap: some 30 KB more resident memory with each file
    // opened, though the heap in use stays flat. Hand them back while no frame is in flight.
    malloc_trim(0);
}

void EngineGraph::ReleaseAll() {
    for (auto& head : branches_) ReleaseHeldStream(head);
    // Downward changes complete before they return; a refusal leaves part of the graph running.
    if (gst_element_set_state(pipeline_.get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        TakeEveryElementDown(GST_BIN(pipeline_.get()));
    // Elements locked out of state changes keep theirs; take them down one by one.
    for (auto& entry : filters_) {
        gst_element_set_locked_state(entry.filter.get(), FALSE);
        gst_element_set_state(entry.filter.get(), GST_STATE_NULL);
    }
    probes_.clear();
    branches_.clear();
    for (auto& entry : filters_) gst_bin_remove(GST_BIN(pipeline_.get()), entry.filter.get());
    filters_.clear();
    // Last: a message queued on the bus holds its source, and so the pipeline that holds the bus.
    BusPtr bus(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_flushing(bus.get(), TRUE);
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    openedFiles_.clear();
}

HResult EngineGraph::AddFilter(const Filter& filter, std::string_view name) {
    if (!filter.get()) return result::Pointer;
    if (GST_OBJECT_PARENT(filter.get())) return result::InvalidArgument;
    HResult answer = result::Ok;
    std::string wanted = name.empty() ? filter.Name() : std::string(name);
    std::string unique = UniqueChildName(GST_BIN(pipeline_.get()), wanted);
    if (unique != wanted) answer = result::DuplicateName;
    gst_object_set_name(GST_OBJECT(filter.get()), unique.c_str());
    if (!gst_bin_add(GST_BIN(pipeline_.get()), filter.get())) return result::Failure;
    filters_.push_back({filter, false});
    return answer;
}

HResult EngineGraph::AddOwnElement(const Filter& filter, std::string_view name, AudioControl control) {
    gst_object_set_name(GST_OBJECT(filter.get()), UniqueChildName(GST_BIN(pipeline_.get()), name).c_str());
    if (!gst_bin_add(GST_BIN(pipeline_.get()), filter.get())) return result::Failure;
    filters_.push_back({filter, true, control});
    return result::Ok;
}

HResult EngineGraph::RemoveFilter(const Filter& filter) {
    if (!filter.get() || GST_OBJECT_PARENT(filter.get()) != GST_OBJECT(pipeline_.get())) return result::NotFound;
    DisconnectAll(filter);
    gst_element_set_locked_state(filter.get(), FALSE);
    gst_element_set_state(filter.get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline_.get()), filter.get());
    std::erase_if(filters_, [&](const FilterEntry& entry) { return entry.filter == filter; });
    return result::Ok;
}

std::vector<Filter> EngineGraph::Filters() const {
    std::vector<Filter> filters;
    // Converters that Pin::Connect put in on its own are in the bin but not in our list: add them last.
    for (const auto& entry : filters_) filters.push_back(entry.filter);
    std::vector<Filter> unlisted;
    for (const auto& element : ElementsOf(gst_bin_iterate_elements(GST_BIN(pipeline_.get()))))
        if (std::none_of(filters.begin(), filters.end(), [&](const Filter& f) { return f.get() == element.get(); }))
            unlisted.push_back(Filter::Share(element.get()));
    std::reverse(unlisted.begin(), unlisted.end());  // the bin lists its newest child first
    filters.insert(filters.end(), unlisted.begin(), unlisted.end());
    return filters;
}

HResult EngineGraph::DisconnectAll(const Filter& filter) {
    if (!filter.get() || GST_OBJECT_PARENT(filter.get()) != GST_OBJECT(pipeline_.get())) return result::NotFound;
    ForgetBranchesOf(filter);
    RemoveProbesOf(filter);
    for (const auto& pin : filter.Pins())
        if (pin.IsConnected()) pin.Disconnect();
    return result::Ok;
}

void EngineGraph::ForgetBranchesOf(const Filter& filter) {
    std::erase_if(branches_, [&](BranchHead& head) {
        if (!gst_object_has_as_parent(GST_OBJECT(head.pad.get()), GST_OBJECT(filter.get()))) return false;
        ReleaseHeldStream(head);
        return true;
    });
}

void EngineGraph::RemoveProbesOf(const Filter& filter) {
    // A pad's parent is read under its lock: decodebin takes pads off their elements on streaming threads.
    std::erase_if(probes_, [&](const PadProbe& probe) {
        return gst_object_has_as_parent(GST_OBJECT(probe.Pad()), GST_OBJECT(filter.get()));
    });
}

void EngineGraph::SetEventsEnabled(bool enabled) {
    mailbox_->SetEventsEnabled(enabled);
}
void EngineGraph::OnEventsWaiting(std::function<void()> handler) {
    mailbox_->SetWaitingHandler(std::move(handler));
}
std::optional<EngineEvent> EngineGraph::TakeEvent() {
    return mailbox_->TakeEvent();
}

}  // namespace engine
