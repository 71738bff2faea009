// What the shell puts into pages (the bridge script, the link hand-off) and its recovery page,
// embedded at build time from this folder. The same texts serve every backend. Any thread.
#pragma once

#include <string>

namespace kestrin::framework {

std::string embedded_bridge_script();
std::string embedded_link_script();
std::string embedded_recovery_page();  // the shell's recovery page, a template (core/recovery/recovery_page.hpp)

}  // namespace kestrin::framework
