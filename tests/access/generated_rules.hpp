// The access rules resolved from the real configuration, written by the build.
#pragma once

#include "framework/api/access_rules.hpp"

namespace access_test {

kestrin::framework::AccessRules default_rules();  // capability "default" alone
kestrin::framework::AccessRules shell_rules();    // the shell's: "default" and "quick-events"

}  // namespace access_test
