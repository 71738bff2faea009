// tell: shows the quick panel and sends one event, with a null payload, to its page.
// Threads: the main thread, where the gesture queue (gesture_queue.hpp) delivers; the detector
// never calls it directly. It takes no lock of its own.
#pragma once

#include <string_view>

#include "framework/api/app.hpp"

namespace kestrin::fn_key {

// The event is emitted to the label "quick" even when no such window exists; failures to show
// or to emit are dropped.
void tell(const framework::AppHandle& app, std::string_view event);

}  // namespace kestrin::fn_key
