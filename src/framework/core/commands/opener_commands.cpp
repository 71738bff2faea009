#include "framework/core/commands/opener_commands.hpp"

#include "framework/access/access.hpp"
#include "framework/api/opener.hpp"
#include "framework/page/embedded.hpp"

namespace kestrin::framework::commands {
namespace {

CommandResult open_url(CommandCall& call) {
  const auto& args = call.args;
  if (!args.contains("url") || !args["url"].is_string()) return fail("invalid args: url must be a string");
  std::string address = args["url"].get<std::string>();
  std::optional<std::string> program;
  if (args.contains("with") && !args["with"].is_null()) {
    if (!args["with"].is_string()) return fail("invalid args: with must be a string");
    program = args["with"].get<std::string>();
  }
  Result<void> allowed = access::open_url_allowed(address, program, call.scope);
  if (!allowed) return fail(allowed.error());
  Result<void> opened = open_with_default_handler(call.app, address);
  if (!opened) return fail(opened.error());
  return nlohmann::json(nullptr);
}

}  // namespace

Service opener_service(bool intercept_links) {
  Service service;
  service.name = "opener";
  service.commands["open_url"] = open_url;
  if (intercept_links) service.page_scripts.push_back(embedded_link_script());
  return service;
}

}  // namespace kestrin::framework::commands
