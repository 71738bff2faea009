// Which window or web view a call of the window and webview groups is about: the one named by
// the optional arg `label`, else the caller's own. No platform type; any thread.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestrin::framework::commands {

// `label` when given and not null, else `caller`; a label that is not a string is refused.
Result<std::string> target_label(const nlohmann::json& args, const std::string& caller);

// The page's error for a label with no window: "<kind> not found: <label>".
std::string not_found(std::string_view kind, std::string_view label);

}  // namespace kestrin::framework::commands
