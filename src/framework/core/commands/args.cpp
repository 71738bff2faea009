#include "framework/core/commands/args.hpp"

namespace kestrin::framework::commands {
namespace {

Error invalid(const char* name, const char* must_be) {
  return fail(std::string("invalid args: ") + name + " must be " + must_be);
}

// The argument, or null when the call has no such argument.
const nlohmann::json* find(const nlohmann::json& args, const char* name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

bool is_natural(const nlohmann::json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

Result<std::uint64_t> natural_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || !is_natural(*value)) return invalid(name, "a non-negative integer");
  return value->get<std::uint64_t>();
}

Result<bool> bool_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || !value->is_boolean()) return invalid(name, "a boolean");
  return value->get<bool>();
}

Result<std::string> text_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || !value->is_string()) return invalid(name, "a string");
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_text_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return invalid(name, "a string");
  return std::optional<std::string>{value->get<std::string>()};
}

Result<std::vector<std::string>> texts_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || !value->is_array()) return invalid(name, "an array of strings");
  std::vector<std::string> out;
  out.reserve(value->size());
  for (const nlohmann::json& item : *value) {
    if (!item.is_string()) return invalid(name, "an array of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, const char* name) {
  const nlohmann::json* value = find(args, name);
  if (!value || !value->is_array()) return invalid(name, "an array of bytes");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value->size());
  for (const nlohmann::json& item : *value) {
    if (!is_natural(item) || item.get<std::uint64_t>() > 255) return invalid(name, "an array of bytes");
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

}  // namespace kestrin::framework::commands
