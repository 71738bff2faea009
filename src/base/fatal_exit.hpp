// The one way the shell ends itself on a failure it cannot go on from: the message and a newline
// on standard error, then status 101 at once. Any thread.
#pragma once

#include <string_view>

namespace kestrin {

// _Exit, not exit: the caller may hold a lock that other running threads wait on, so static
// destructors must not run under them.
[[noreturn]] void fatal_exit(std::string_view message);

}  // namespace kestrin
