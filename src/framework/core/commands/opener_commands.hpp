// plugin:opener|…: open_url {url, with?} → null: opens an address in the system's default
// application, within the scope the access rules handed the call; with link interception on, a
// script in every page hands qualifying link clicks to open_url. Main thread.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin::framework::commands {

Service opener_service(bool intercept_links);

}  // namespace kestrin::framework::commands
