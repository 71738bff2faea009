#include "base/fatal_exit.hpp"

#include <cstdio>
#include <cstdlib>

namespace kestrin {

void fatal_exit(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace kestrin
