// The relay's settings, read from the `config` argument of `start`, and the `port` argument of
// `cancel`. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestrin::oauth {

struct RelaySettings {
  std::optional<std::vector<std::uint16_t>> ports;  // tried in order; absent: the system picks
  std::optional<std::string> response;              // the page served in page mode
  std::optional<std::string> redirect_uri;          // present: redirect mode
};

// `config` is null (all absent) or an object; unknown members are ignored and a member that is
// null counts as absent. A member of the wrong type is an error text starting "invalid type: ",
// a port outside 0..65535 one starting "invalid value: ", and a redirect address with a line
// break, which would end the Location header early, one starting "invalid value: ".
Result<RelaySettings> read_settings(const nlohmann::json& config);

// The port number argument of `cancel`: an integer from 0 to 65535.
Result<std::uint16_t> read_port(const nlohmann::json& value);

}  // namespace kestrin::oauth
