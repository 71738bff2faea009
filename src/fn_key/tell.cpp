#include "fn_key/tell.hpp"

#include <nlohmann/json.hpp>

namespace kestrin::fn_key {

void tell(const framework::AppHandle& app, std::string_view event) {
  // Show first, so the panel is up when its page reacts to the event.
  if (auto window = framework::get_window(app, "quick")) {
    (void)framework::show(*window);
  }
  (void)framework::emit_to(app, "quick", event, nullptr);
}

}  // namespace kestrin::fn_key
