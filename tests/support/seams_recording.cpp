// Test builds' seams: the opener records each address on standard output instead of launching a
// browser (and throws for an address that asks it to, as a command that breaks would), and web
// views get WebKit's mock capture devices.
#include <cstdio>
#include <stdexcept>

#include "framework/api/opener.hpp"
#include "framework/api/seams.hpp"

namespace kestrin::framework {

bool mock_capture_devices() { return true; }

Result<void> open_with_default_handler(const std::string& address) {
  if (address.find("kestrin-test-throw") != std::string::npos) throw std::runtime_error("the opener broke");
  std::printf("opened %s\n", address.c_str());
  std::fflush(stdout);
  return success();
}

}  // namespace kestrin::framework
