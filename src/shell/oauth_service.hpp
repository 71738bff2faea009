// The "oauth" service: the loopback sign-in relay's page commands start and cancel, whose
// events go to every listening page.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin {

framework::Service oauth_service();

}  // namespace kestrin
