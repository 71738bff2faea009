// The shell's stop() ends the process; here it throws instead, so a test sees the message.
#include "headless_app.hpp"
#include "shell/run.hpp"

namespace kestrin {

void stop(const std::string& message) { throw testing::Stopped{message}; }

}  // namespace kestrin
