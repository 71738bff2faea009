// plugin:event|…: events between pages.
//   listen {event, handler, target?} → listener id (of the calling view; target: a label,
//     {kind: "Any"} or {kind, label}: only events sent to that label, or to all, reach it)
//   unlisten {eventId} → null; emit {event, payload?} → null; emit_to {event, target, payload?} → null
// Main thread.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin::framework::commands {

Service event_service();

}  // namespace kestrin::framework::commands
