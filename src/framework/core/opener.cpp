// The opener service as the shell asks for it (framework/api/opener.hpp); its command table is
// core/commands/opener_commands.hpp.
#include "framework/api/opener.hpp"

#include "framework/core/app_core.hpp"
#include "framework/core/commands/opener_commands.hpp"

namespace kestrin::framework {

Service opener_service(bool intercept_links) { return commands::opener_service(intercept_links); }

Result<void> open_with_default_handler(const AppHandle& app, const std::string& address) {
  const BuilderOptions& options = app.state->builder.options;
  if (options.open_address) return options.open_address(address);
  return app.state->backend->opener().open(address);
}

}  // namespace kestrin::framework
