// Finding the main window's configured definition.
#pragma once

#include <vector>

#include "framework/api/context.hpp"

namespace kestrin {

// The first definition labelled exactly "main" (case-sensitive), or none.
const framework::WindowDefinition* find_main_definition(const std::vector<framework::WindowDefinition>& windows);

}  // namespace kestrin
