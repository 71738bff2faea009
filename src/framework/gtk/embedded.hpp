// Page scripts embedded at build time from src/framework/gtk/*.js.
#pragma once

#include <string>

namespace kestrin::framework {

inline constexpr const char* own_page_scheme = "kestrin";

std::string embedded_bridge_script();
std::string embedded_link_script();

}  // namespace kestrin::framework
