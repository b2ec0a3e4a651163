// The max-threads property of our video decoders, which DecoderThreads.cpp sets to the cores the process may use.
#pragma once

#include <gst/gst.h>

namespace engine {

inline constexpr guint kMaxThreadsProperty = 1;

// Installs it on the class: 0 up to most, 0 (the library's own choice, which zeroMeans says) by default.
void InstallMaxThreadsProperty(GObjectClass* type, const char* zeroMeans, int most);

// The class's property handlers over the element's own count, which Threads finds.
template <int& (*Threads)(GObject*)>
void SetMaxThreads(GObject* object, guint id, const GValue* value, GParamSpec* paramSpec) {
    if (id == kMaxThreadsProperty)
        Threads(object) = g_value_get_int(value);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec);
}

template <int& (*Threads)(GObject*)>
void GetMaxThreads(GObject* object, guint id, GValue* value, GParamSpec* paramSpec) {
    if (id == kMaxThreadsProperty)
        g_value_set_int(value, Threads(object));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec);
}

}  // namespace engine
