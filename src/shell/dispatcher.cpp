#include "shell/dispatcher.hpp"

#include "shell/main_window.hpp"
#include "shell/quick_panel.hpp"

namespace kestrin {

std::optional<framework::CommandResult> dispatch(framework::CommandCall& call) {
  if (call.name == "show_main") {
    show_main(call.app);
    return framework::CommandResult(nlohmann::json(nullptr));
  }
  if (call.name == "hide_quick") {
    hide_quick(call.app);
    return framework::CommandResult(nlohmann::json(nullptr));
  }
  return std::nullopt;
}

}  // namespace kestrin
