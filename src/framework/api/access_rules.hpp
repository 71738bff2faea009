// The access rules for page calls, resolved at build time from the capabilities in config/.
// Read-only during the run.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrin::framework {

// Who may run one command.
struct Grant {
  std::vector<std::string> windows;   // label globs, whole label, case-sensitive
  std::vector<std::string> webviews;  // label globs; consulted before windows
  bool local = true;                  // origin condition: local, or remote with patterns
  std::vector<std::string> remote_urls;  // address globs when !local
  std::optional<std::size_t> scope;   // index into AccessRules::scopes
};

// Allowed and refused values of one scope, each a JSON object (for the opener: {"url": glob}).
struct ScopeList {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct AccessRules {
  std::map<std::string, std::vector<Grant>> grants;    // command name -> grants
  std::map<std::string, std::vector<Grant>> refusals;  // command name -> refusing grants
  std::map<std::size_t, ScopeList> scopes;             // scope id -> values
  std::map<std::string, ScopeList> service_scopes;     // service name -> values
  bool own_commands_checked = false;                   // shell commands subject to the tables
};

}  // namespace kestrin::framework
