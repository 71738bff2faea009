// Page scripts and the shell's own page, embedded at build time from src/framework/gtk.
#pragma once

#include <string>

namespace kestrin::framework {

std::string embedded_bridge_script();
std::string embedded_link_script();
std::string embedded_recovery_page();  // the shell's own page, a template (recovery_page.hpp)

}  // namespace kestrin::framework
