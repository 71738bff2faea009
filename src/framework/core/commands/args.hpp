// Readers of the arguments pages send with their calls, shared by the command groups. Each turns
// one named argument into a value or the page's error text, "invalid args: <name> must be …".
// No platform type; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestrin::framework::commands {

// A whole number ≥ 0, however the JSON value holds it (parsed text gives unsigned, code signed).
bool is_natural(const nlohmann::json& value);

Result<std::uint64_t> natural_arg(const nlohmann::json& args, const char* name);  // "… a non-negative integer"
Result<bool> bool_arg(const nlohmann::json& args, const char* name);              // "… a boolean"
Result<std::string> text_arg(const nlohmann::json& args, const char* name);       // "… a string"
// The argument when given and not null, else none.
Result<std::optional<std::string>> optional_text_arg(const nlohmann::json& args, const char* name);
Result<std::vector<std::string>> texts_arg(const nlohmann::json& args, const char* name);  // "… an array of strings"
// Byte arrays arrive as JSON arrays of numbers (a page sends Array.from(uint8Array)).
Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, const char* name);  // "… an array of bytes"

}  // namespace kestrin::framework::commands
