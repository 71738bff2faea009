// Downloads as the core decides them: the window's download hook chooses a destination from the
// framework's proposal in the Downloads folder, and the chosen name is reserved before the
// backend lets the view write; the hook hears how it ended.
#include "framework/core/downloads/download_proposal.hpp"
#include "framework/core/app_core.hpp"

namespace kestrin::framework::core {

bool accepts_downloads(AppCore& core, std::string_view label) {
  WindowEntry* entry = find_entry(core, label);
  return entry && entry->download_hook;
}

Reservation reserve_for(const AppHandle& app, std::string_view label, const url::Url& address,
                        const std::string& suggested) {
  AppCore& core = core_of(app);
  if (!accepts_downloads(core, label)) return Reservation{};
  auto folder = core.backend->downloads_folder();
  const WebViewRef view{app, std::string(label)};
  return reserve_download([&]() -> std::optional<std::filesystem::path> {
    // Found again at every choice: the hook may end its own window.
    WindowEntry* entry = find_entry(core, label);
    if (!entry || !entry->download_hook) return std::nullopt;
    DownloadEvent event;
    event.kind = DownloadEventKind::requested;
    event.url = address;
    event.destination = folder ? propose_destination(*folder, suggested) : std::filesystem::path(suggested);
    if (!entry->download_hook(view, event)) return std::nullopt;
    return event.destination;
  });
}

void download_finished(const AppHandle& app, std::string_view label, const url::Url& address, bool success,
                       const std::optional<std::filesystem::path>& written) {
  WindowEntry* entry = find_entry(core_of(app), label);
  if (!entry || !entry->download_hook) return;
  DownloadEvent event;
  event.kind = DownloadEventKind::finished;
  event.url = address;
  event.success = success;
  event.written = written;
  // A copy: the hook may end its own window, and with it the entry.
  DownloadHook hook = entry->download_hook;
  hook(WebViewRef{app, std::string(label)}, event);
}

}  // namespace kestrin::framework::core
