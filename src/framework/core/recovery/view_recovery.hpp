// Recovery of a window's page: when the site cannot be reached, its certificate cannot be
// trusted, or the web process is lost, the view shows the shell's recovery page in place of the site
// page (keeping the site's address) and loads the site again by itself: after the back-off's
// waits, at once when the network comes back, and whenever the user asks. After repeated crashes
// it stops and leaves it to the user, and one Reload brings back every window that lost its page.
//
// The backend turns the platform's signals into the events below and carries out what the
// recovery asks of its view (RecoveryView); the recovery wakes itself with the backend's timers
// (Backend::post_after), the one timer mechanism every backend has. Nothing here knows the
// platform. The schedule's plan is what counts: a wake-up only makes the recovery check the
// plan, so one that comes early, late or at a bad moment never loses an attempt.
//
// Threads: one thread (the one that owns the views) for a group and all its views.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/backend/backend.hpp"
#include "framework/core/recovery/recovery_page.hpp"
#include "framework/core/recovery/recovery_schedule.hpp"

namespace kestrin::framework {

// What the recovery asks of its view.
struct RecoveryView {
  virtual ~RecoveryView() = default;
  // Loads the site page at this address.
  virtual void load(const std::string& address) = 0;
  // Shows the shell's recovery page (html) as the alternate content for address, so the view's
  // address stays the site's.
  virtual void show_shell_page(const std::string& html, const std::string& address) = 0;
  // Reloads the site page the view shows, asking its beforeunload handler first.
  virtual void reload() = 0;
};

// How a load ended without the site's page: the backend's reading of the platform's error.
enum class LoadEnd {
  cancelled,  // replaced by another load, or taken over (a plug-in, a download): not a failure
  diverted,   // the site answered with a download, or led where the navigation guard refused
  failed,     // the site could not be shown: problem says why
};

struct LoadFailure {
  LoadEnd end = LoadEnd::failed;
  Problem problem = Problem::other;
  std::string address;  // the address that failed
  std::string detail;   // the platform's error text
};

enum class LoadEvent { started, committed, finished };

enum class ProcessEnd {
  crashed,
  exceeded_memory,
  ended_by_shell,  // the shell ended it on purpose (it never does): nothing to recover
};

struct ViewRecovery;

// The views of one application: the network coming back and a Reload after repeated crashes
// reach all of them. Their wake-ups are timers of the application's backend.
struct RecoveryGroup {
  explicit RecoveryGroup(Backend& timers_of) : timers(timers_of) {}
  Backend& timers;
  std::string page_template;  // the shell's recovery page (render_recovery_page)
  std::function<RecoveryTime()> now = [] { return RecoveryClock::now(); };
  std::vector<ViewRecovery*> views;  // joined and left by ViewRecovery itself
};

// The recovery of one view. Joins its group while it lives; the group, its backend and the view
// outlive it.
struct ViewRecovery {
  ViewRecovery(RecoveryGroup& in, RecoveryView& of);
  ~ViewRecovery();
  ViewRecovery(const ViewRecovery&) = delete;
  ViewRecovery& operator=(const ViewRecovery&) = delete;

  // Where the shell's recovery page is in being drawn: asked for, then under way until it commits.
  enum class Drawing { none, requested, loading };

  RecoveryGroup& group;
  RecoveryView& view;
  // The one wake-up pending (on_timer_due when due): setting one replaces it.
  std::optional<Backend::TimerId> wakeup;
  Recovery schedule;
  std::string failed_address;    // what the shell's page stands for
  Drawing drawing = Drawing::none;
  bool shell_page = false;        // the shell's page is what the view shows
  bool waiting_for_user = false;  // reloading stopped: repeated crashes, or the site wants a certificate
};

// A load of the view ended without a page.
void on_load_failed(ViewRecovery& recovery, const LoadFailure& failure);

// The site's certificate could not be trusted (flags: CertificateFlag bits). It is never given an
// exception: the next attempts ask again with the same rules.
void on_certificate_error(ViewRecovery& recovery, const std::string& address, std::uint32_t flags);

// A load of the view started, committed or finished.
void on_load_event(ViewRecovery& recovery, LoadEvent event);

// The view's web process ended; address is the one the view showed.
void on_web_process_ended(ViewRecovery& recovery, ProcessEnd end, const std::string& address);

// The shell's page's button was pressed (the message may come from any page of the view).
void on_retry_pressed(ViewRecovery& recovery);

// The Reload command: the site page is reloaded; in place of the shell's recovery page, the page it
// stands for is loaded again.
void on_reload(ViewRecovery& recovery);

// The view's wake-up is due (the recovery's own timer calls it; a stray call only checks the
// plan).
void on_timer_due(ViewRecovery& recovery);

// The platform's network monitor changed; available: the network can be reached.
void on_network_changed(RecoveryGroup& group, bool available);

// Whether the view shows the shell's recovery page instead of a site page.
bool showing_shell_page(const ViewRecovery& recovery);

}  // namespace kestrin::framework
