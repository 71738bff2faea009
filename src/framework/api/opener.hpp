// The opener service: plugin:opener|open_url opens an address in the system's default
// application, within the scope the access rules hand it; with link interception on, a script
// in every page hands qualifying link clicks to open_url.
#pragma once

#include <optional>
#include <string>

#include "framework/api/app.hpp"

namespace kestrin::framework {

Service opener_service(bool intercept_links);

// Opens `address` with the system's default handler (GIO on Linux, never a shell). A link-time
// seam: a test build links a recording definition instead.
Result<void> open_with_default_handler(const std::string& address);

}  // namespace kestrin::framework
