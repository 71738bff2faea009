#include "oauth/settings.hpp"

#include <limits>

namespace kestrin::oauth {
namespace {

Error wrong_type(const std::string& what, const std::string& expected, const nlohmann::json& got) {
  return fail("invalid type: " + what + " must be " + expected + ", got " + got.type_name());
}

Result<std::uint16_t> port_number(const std::string& what, const nlohmann::json& value) {
  if (!value.is_number_integer()) return wrong_type(what, "a port number", value);
  constexpr auto kMax = std::numeric_limits<std::uint16_t>::max();
  // JSON text gives unsigned numbers; values built in code may hold signed ones.
  bool in_range = value.is_number_unsigned()
                      ? value.get<std::uint64_t>() <= kMax
                      : value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= kMax;
  if (!in_range) {
    return fail("invalid value: " + what + " is " + value.dump() +
                ", expected a port number from 0 to 65535");
  }
  return static_cast<std::uint16_t>(value.get<std::int64_t>());
}

Result<std::optional<std::string>> text_member(const nlohmann::json& config, const char* name) {
  auto member = config.find(name);
  if (member == config.end() || member->is_null()) return std::optional<std::string>{};
  if (!member->is_string()) return wrong_type(name, "a text", *member);
  return std::optional<std::string>{member->get<std::string>()};
}

}  // namespace

Result<RelaySettings> read_settings(const nlohmann::json& config) {
  RelaySettings settings;
  if (config.is_null()) return settings;
  if (!config.is_object()) return wrong_type("config", "an object", config);

  if (auto ports = config.find("ports"); ports != config.end() && !ports->is_null()) {
    if (!ports->is_array()) return wrong_type("ports", "an array of port numbers", *ports);
    std::vector<std::uint16_t> numbers;
    for (std::size_t i = 0; i < ports->size(); ++i) {
      auto port = port_number("ports[" + std::to_string(i) + "]", (*ports)[i]);
      if (!port) return fail(port.error());
      numbers.push_back(*port);
    }
    settings.ports = std::move(numbers);
  }

  auto response = text_member(config, "response");
  if (!response) return fail(response.error());
  settings.response = std::move(*response);

  auto redirect_uri = text_member(config, "redirect_uri");
  if (!redirect_uri) return fail(redirect_uri.error());
  if (*redirect_uri && redirect_uri->value().find_first_of(std::string_view("\r\n\0", 3)) !=
                           std::string::npos) {
    return fail("invalid value: redirect_uri must not contain a line break or a NUL character");
  }
  settings.redirect_uri = std::move(*redirect_uri);
  return settings;
}

Result<std::uint16_t> read_port(const nlohmann::json& value) { return port_number("port", value); }

}  // namespace kestrin::oauth
