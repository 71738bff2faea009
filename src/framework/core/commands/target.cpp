#include "framework/core/commands/target.hpp"

namespace kestrin::framework::commands {

Result<std::string> target_label(const nlohmann::json& args, const std::string& caller) {
  if (!args.is_object()) return caller;
  auto given = args.find("label");
  if (given == args.end() || given->is_null()) return caller;
  if (!given->is_string()) return fail("invalid args: label must be a string");
  return given->get<std::string>();
}

std::string not_found(std::string_view kind, std::string_view label) {
  std::string text(kind);
  text += " not found: ";
  text += label;
  return text;
}

}  // namespace kestrin::framework::commands
