// The opener's decision on an outside address, against the scope values of its grant.
#include <string>

#include "framework/access/access.hpp"

namespace kestrin::framework::access {
namespace {

bool value_matches(const nlohmann::json& value, std::string_view address,
                   const std::optional<std::string>& program) {
  if (program) return false;  // no value names a program, so none admits one
  if (!value.is_object()) return false;
  const auto it = value.find("url");
  return it != value.end() && it->is_string() &&
         glob_match(it->get_ref<const std::string&>(), address);
}

bool any_matches(const std::vector<nlohmann::json>& values, std::string_view address,
                 const std::optional<std::string>& program) {
  for (const nlohmann::json& value : values)
    if (value_matches(value, address, program)) return true;
  return false;
}

}  // namespace

Result<void> open_url_allowed(std::string_view address, const std::optional<std::string>& program,
                              const std::vector<ScopeList>& scopes) {
  bool refused = false, allowed = false;
  for (const ScopeList& scope : scopes)
    refused = refused || any_matches(scope.deny, address, program);
  for (const ScopeList& scope : scopes)
    allowed = allowed || any_matches(scope.allow, address, program);
  if (allowed && !refused) return success();
  std::string message = "Not allowed to open url " + std::string(address);
  if (program) message += " with " + *program;
  return fail(std::move(message));
}

}  // namespace kestrin::framework::access
