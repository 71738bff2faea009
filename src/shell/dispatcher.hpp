// The shell's commands for its pages, show_main and hide_quick. Main thread.
#pragma once

#include <optional>

#include "framework/api/app.hpp"

namespace kestrin {

// Runs a command of the table and answers null; none for any other name (exact, case-sensitive).
std::optional<framework::CommandResult> dispatch(framework::CommandCall& call);

}  // namespace kestrin
