// WebKit's and GIO's load errors read as the recovery's terms: whether a failed load is a failure
// of the site at all, and if so which problem the shell's page names.
//
// Threads: any.
#pragma once

#include <glib.h>

#include "framework/core/recovery/view_recovery.hpp"

namespace kestrin::framework {

// The failure for error; address and detail are left to the caller.
LoadFailure read_load_error(const GError* error);

}  // namespace kestrin::framework
