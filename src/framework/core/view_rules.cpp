#include "framework/core/view_rules.hpp"

#include <cctype>

#include "framework/core/app_core.hpp"

namespace kestrin::framework::core {
namespace {

// "attachment" as the value's first ten letters, in any case (an HTTP token).
bool is_attachment(std::string_view disposition) {
  constexpr std::string_view attachment = "attachment";
  if (disposition.size() < attachment.size()) return false;
  for (std::size_t i = 0; i < attachment.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(disposition[i])) != attachment[i]) return false;
  return true;
}

bool own_site(const AppCore& core, std::string_view uri) {
  if (!core.site) return false;
  auto page = url::parse(uri);
  if (!page) return false;
  return url::same_origin(url::origin(page.value()), url::origin(*core.site));
}

}  // namespace

bool navigation_allowed(const AppHandle& app, std::string_view label, std::string_view uri) {
  auto target = url::parse(uri);
  // Targets that do not parse never load.
  if (!target) return false;
  const WebViewRef caller{app, std::string(label)};
  for (const Service& service : app.state->builder.services) {
    if (service.navigation && !service.navigation(caller, target.value())) return false;
  }
  return true;
}

bool new_window_allowed(std::string_view) { return false; }

ResponseAnswer response_answer(const ResponseFacts& response) {
  if (!response.main_document) return ResponseAnswer::as_the_view_decides;
  if (is_attachment(response.content_disposition) || !response.view_can_show) return ResponseAnswer::download;
  return ResponseAnswer::as_the_view_decides;
}

bool permission_granted(const AppCore& core, const PermissionRequest& request) {
  const bool audio_only = request.audio && !request.video && !request.display;
  return request.kind == PermissionRequest::Kind::capture && audio_only && own_site(core, request.page_uri);
}

}  // namespace kestrin::framework::core
