// The shell's entry: builds the context, registers services and hooks in their fixed order,
// builds the application and gives the main thread to the event loop. Never returns.
#pragma once

#include <string>

#include "framework/api/app.hpp"

namespace kestrin {

// `options`: a test build's stand-ins for the platform's parts; the product passes none.
[[noreturn]] void run(framework::BuilderOptions options = {});

// Writes one line to standard error and ends the process with status 101: the shell's start
// failures.
[[noreturn]] void stop(const std::string& message);

}  // namespace kestrin
