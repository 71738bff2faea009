#include "fn_key/spawn.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace kestrin::fn_key {

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    // _Exit, not exit: the caller may hold FnState's lock and other threads still run, so
    // static destructors must not run under them.
    std::_Exit(101);
  }
}

}  // namespace kestrin::fn_key
