// Downloads in the shell's web views as the core runs them, from the backend's events: a
// download is taken only by a window with a download hook; the hook chooses from the proposal in
// the Downloads folder and the chosen name is reserved before the view writes; a download that
// fails, is let go of unfinished (its network process died) or is cut off by quitting takes its
// reserved file with it, and nothing else; the hook hears how it ended.
//
// The backend maps its platform's download signals to the functions below and carries out their
// answers (a destination to write to, or a cancel). Threads: main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/api/app.hpp"
#include "url/url.hpp"

namespace kestrin::framework::core {

using DownloadId = std::uint64_t;

// A download started and not yet finished or let go of.
struct DownloadRecord {
  std::string label;                // the window whose view started it
  std::optional<url::Url> address;  // none when its address does not parse: then it is refused
  std::string reserved;             // the file this shell created for it, while it is the download's
  bool failed = false;
  std::function<void()> cancel;     // the backend's: ends the download (its failed and finished follow)
};

// The application's downloads in flight, so that quitting can end them.
struct Downloads {
  std::map<DownloadId, DownloadRecord> unfinished;
  DownloadId next_id = 1;
};

// The view of window `label` starts a download of `uri`; `cancel` ends it. None when the window
// takes no downloads: the backend cancels it then, and nothing more is heard of it.
std::optional<DownloadId> download_started(const AppHandle& app, std::string_view label, std::string_view uri,
                                           std::function<void()> cancel);

// The view asks where to write the download it names `suggested`: the reserved file, which the
// view may overwrite, or none when the hook refused it or it could not be reserved (said on
// standard error): the backend cancels it then.
std::optional<std::filesystem::path> download_destination(const AppHandle& app, DownloadId id,
                                                          const std::string& suggested);

// The download failed (a cancel included) for `reason`: its reserved file goes, and the failure
// is said on standard error.
void download_failed(const AppHandle& app, DownloadId id, std::string_view reason);

// The download ended, after a failure or not: the hook hears it, with the file written when it
// succeeded.
void download_finished(const AppHandle& app, DownloadId id);

// The backend let go of the download: unfinished, what was written under its reserved name is a
// partial report, so the file goes, and that is said.
void download_dropped(const AppHandle& app, DownloadId id);

// The shell quits: every unfinished download loses its reserved file (said) and is cancelled.
void end_downloads(const AppHandle& app);

}  // namespace kestrin::framework::core
