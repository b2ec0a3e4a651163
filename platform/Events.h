// The event types that layouts bind handlers to.
#pragma once

#include <functional>

namespace platform {

class TObject;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

}  // namespace platform
