#include "fn_key/spawn.hpp"

#include "base/fatal_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace kestrin::fn_key {

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    // The caller may hold FnState's lock: fatal_exit runs no static destructor under it.
    fatal_exit("failed to spawn thread");
  }
}

}  // namespace kestrin::fn_key
