// Test builds' seams: the opener records each address on standard output instead of launching a
// browser, and web views get WebKit's mock capture devices.
#include <cstdio>

#include "framework/opener.hpp"
#include "framework/seams.hpp"

namespace kestrin::framework {

bool mock_capture_devices() { return true; }

Result<void> open_with_default_handler(const std::string& address) {
  std::printf("opened %s\n", address.c_str());
  std::fflush(stdout);
  return success();
}

}  // namespace kestrin::framework
