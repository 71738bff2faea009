// The opener service: plugin:opener|open_url opens an address in the system's default
// application, within the scope the access rules hand it; with link interception on, a script
// in every page hands qualifying link clicks to open_url.
#pragma once

#include <optional>
#include <string>

#include "framework/api/app.hpp"

namespace kestrin::framework {

Service opener_service(bool intercept_links);

// Opens `address` with the desktop's default handler, as the backend's opener does it (GIO on
// Linux, never a shell), or with the stand-in of the builder's options.
Result<void> open_with_default_handler(const AppHandle& app, const std::string& address);

}  // namespace kestrin::framework
