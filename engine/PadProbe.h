// An owner for a probe on a pad: the probe comes off when the owner goes or is reset.
#pragma once

#include "engine/GstPtr.h"

#include <utility>

namespace engine {

// Installs a probe that nobody takes off: it lives as long as the pad (an element's own pad, which goes with its
// element), and its data goes with it. False if the pad refused it.
inline bool InstallForPadLifetime(GstPad* pad, GstPadProbeType type, GstPadProbeCallback callback,
                                  gpointer data = nullptr, GDestroyNotify destroyData = nullptr) {
    return gst_pad_add_probe(pad, type, callback, data, destroyData) != 0;
}

class PadProbe {
public:
    PadProbe() = default;
    // Installs the probe; an owner that holds nothing if the pad refused it.
    static PadProbe Install(GstPad* pad, GstPadProbeType type, GstPadProbeCallback callback, gpointer data = nullptr,
                            GDestroyNotify destroyData = nullptr) {
        PadProbe probe;
        probe.id_ = gst_pad_add_probe(pad, type, callback, data, destroyData);
        if (probe.id_) probe.pad_ = ShareObject(pad);
        return probe;
    }
    ~PadProbe() { reset(); }
    PadProbe(PadProbe&& other) noexcept : pad_(std::move(other.pad_)), id_(std::exchange(other.id_, 0)) {}
    PadProbe& operator=(PadProbe&& other) noexcept {
        if (this != &other) {
            reset();
            pad_ = std::move(other.pad_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    PadProbe(const PadProbe&) = delete;
    PadProbe& operator=(const PadProbe&) = delete;

    explicit operator bool() const { return id_ != 0; }
    GstPad* Pad() const { return pad_.get(); }

    void reset() {
        if (id_) gst_pad_remove_probe(pad_.get(), id_);
        id_ = 0;
        pad_.reset();
    }
    // Hands the probe over to whoever removes it; this owner holds nothing afterwards.
    gulong release() {
        pad_.reset();
        return std::exchange(id_, 0);
    }

private:
    PadPtr pad_;
    gulong id_ = 0;
};

}  // namespace engine
