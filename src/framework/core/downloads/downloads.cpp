// Downloads as the core decides them: the window's download hook chooses a destination from the
// framework's proposal in the Downloads folder, and the chosen name is reserved before the
// backend lets the view write; a download that will not be finished takes that file, and only
// that file, with it; the hook hears how it ended.
#include "framework/core/downloads/downloads.hpp"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/core/app_core.hpp"
#include "framework/core/main_thread_check.hpp"
#include "framework/core/downloads/download_proposal.hpp"
#include "framework/core/downloads/download_reservation.hpp"

namespace kestrin::framework::core {
namespace {

// Writes all of `size` bytes to standard error, whatever signals interrupt it.
void write_all(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// One line on standard error. The path in it comes from a page's suggestion, so control
// characters are shown as "?" to keep it one line. The web processes write to the same standard
// error at the same moments (a network process's death makes each of them say so): the line goes
// out in one write, which a pipe keeps whole up to its atomic size, not byte by byte as unbuffered
// stdio would. Writes without allocating: it never throws.
void say(std::initializer_list<std::string_view> parts) noexcept {
  char line[PIPE_BUF];
  std::size_t used = 0;
  auto put = [&](char c) {
    if (used == sizeof line) write_all(line, std::exchange(used, 0));
    line[used++] = c;
  };
  for (char c : std::string_view("kestrin: ")) put(c);
  for (std::string_view part : parts)
    for (char c : part) put(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  put('\n');
  // Whatever the shell's stdio holds for standard error goes first, to keep the lines in order.
  std::fflush(stderr);
  write_all(line, used);
}

DownloadRecord* find_download(AppCore& core, DownloadId id) {
  auto found = core.downloads.unfinished.find(id);
  return found == core.downloads.unfinished.end() ? nullptr : &found->second;
}

WindowEntry* hook_window(AppCore& core, std::string_view label) {
  WindowEntry* entry = find_entry(core, label);
  return entry && entry->download_hook ? entry : nullptr;
}

// The hook's choice for a download of `address` that the page names `suggested`, created empty
// (reserved), or refused, or failed with the reason.
Reservation reserve_for(const AppHandle& app, std::string_view label, const url::Url& address,
                        const std::string& suggested) {
  AppCore& core = *app.state;
  auto folder = core.backend->folders().downloads();
  const WebViewRef view{app, std::string(label)};
  return reserve_download([&]() -> std::optional<std::filesystem::path> {
    // Found again at every choice: the hook may end its own window.
    WindowEntry* entry = hook_window(core, label);
    if (!entry) return std::nullopt;
    DownloadEvent event;
    event.kind = DownloadEventKind::requested;
    event.url = address;
    event.destination = folder ? propose_destination(*folder, suggested) : std::filesystem::path(suggested);
    if (!entry->download_hook(view, event)) return std::nullopt;
    return event.destination;
  });
}

// Removes the reserved file of a report that will not be finished, and says so.
void cut_off(DownloadRecord& download, std::string_view how) noexcept {
  const std::string path = std::exchange(download.reserved, std::string());
  if (path.empty()) return;
  ::unlink(path.c_str());
  say({"the report \"", path, "\" ", how, "; its partial file is removed"});
}

}  // namespace

std::optional<DownloadId> download_started(const AppHandle& app, std::string_view label, std::string_view uri,
                                           std::function<void()> cancel) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  // Windows without a download hook accept no download.
  if (!hook_window(core, label)) return std::nullopt;
  DownloadRecord download;
  download.label = std::string(label);
  if (auto parsed = url::parse(uri)) download.address = std::move(parsed).value();
  download.cancel = std::move(cancel);
  const DownloadId id = core.downloads.next_id++;
  core.downloads.unfinished.emplace(id, std::move(download));
  return id;
}

std::optional<std::filesystem::path> download_destination(const AppHandle& app, DownloadId id,
                                                          const std::string& suggested) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  DownloadRecord* download = find_download(core, id);
  if (!download || !download->address) return std::nullopt;
  // Copies: the hook may end its own window, or quit, and the record with them.
  const std::string label = download->label;
  const url::Url address = *download->address;
  Reservation reservation = reserve_for(app, label, address, suggested);
  if (reservation.outcome == ReservationOutcome::failed)
    say({"could not save the report \"", reservation.path.native(), "\": ", reservation.reason});
  if (reservation.outcome != ReservationOutcome::reserved) return std::nullopt;
  download = find_download(core, id);
  if (!download) {
    // Ended while its hook chose: the file made for it is nobody's.
    ::unlink(reservation.path.c_str());
    return std::nullopt;
  }
  download->reserved = reservation.path.native();
  return reservation.path;
}

void download_failed(const AppHandle& app, DownloadId id, std::string_view reason) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  DownloadRecord* download = find_download(core, id);
  if (!download) return;
  download->failed = true;
  if (download->reserved.empty()) return;  // refused, or cut off already
  // Only the file this shell reserved goes; nothing that existed before is touched.
  const std::string path = std::exchange(download->reserved, std::string());
  ::unlink(path.c_str());
  say({"could not save the report \"", path, "\": ", reason.empty() ? std::string_view("failed") : reason});
}

void download_finished(const AppHandle& app, DownloadId id) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  auto found = core.downloads.unfinished.find(id);
  if (found == core.downloads.unfinished.end()) return;
  const DownloadRecord download = std::move(found->second);
  core.downloads.unfinished.erase(found);
  WindowEntry* entry = hook_window(core, download.label);
  if (!download.address || !entry) return;
  DownloadEvent event;
  event.kind = DownloadEventKind::finished;
  event.url = *download.address;
  event.success = !download.failed;
  if (!download.failed && !download.reserved.empty()) event.written = download.reserved;
  // A copy: the hook may end its own window, and with it the entry.
  DownloadHook hook = entry->download_hook;
  hook(WebViewRef{app, download.label}, event);
}

void download_dropped(const AppHandle& app, DownloadId id) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  auto found = core.downloads.unfinished.find(id);
  if (found == core.downloads.unfinished.end()) return;  // finished
  DownloadRecord download = std::move(found->second);
  core.downloads.unfinished.erase(found);
  cut_off(download, "was cut off before it was finished");
}

void end_downloads(const AppHandle& app) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  std::vector<DownloadId> open;
  for (const auto& [id, download] : core.downloads.unfinished) open.push_back(id);
  for (DownloadId id : open) {
    DownloadRecord* download = find_download(core, id);
    if (!download) continue;  // ended by another one's cancel
    cut_off(*download, "was not finished when the shell quit");
    // A copy: the cancel's own failed and finished end the record.
    const std::function<void()> cancel = download->cancel;
    if (cancel) cancel();
  }
}

}  // namespace kestrin::framework::core
