#include "framework/core/recovery/view_recovery.hpp"

#include <algorithm>

namespace kestrin::framework {
namespace {

void load_again(ViewRecovery& rec) {
  rec.timer.cancel();
  rec.waiting_for_user = false;
  if (rec.drawing == ViewRecovery::Drawing::requested) rec.drawing = ViewRecovery::Drawing::none;
  if (rec.failed_address.empty()) return;
  rec.view.load(rec.failed_address);
}

// Arms the timer for the attempt the schedule plans, replacing one already armed.
void arm_timer(ViewRecovery& rec) {
  rec.timer.cancel();
  auto wait = time_to_retry(rec.schedule);
  if (!wait) return;
  rec.timer.arm(*wait);
}

void show_page(ViewRecovery& rec, const RecoveryPage& page) {
  rec.failed_address = page.address;
  rec.drawing = ViewRecovery::Drawing::requested;
  rec.view.show_shell_page(render_recovery_page(rec.group.page_template, page), page.address);
}

// The user asks for the page again. After repeated crashes every window lost its page to the
// same web process, and one Reload brings them all back.
void user_retry(ViewRecovery& rec) {
  if (!rec.waiting_for_user) {
    load_again(rec);
    return;
  }
  for (ViewRecovery* other : rec.group.views) {
    if (other != &rec && other->waiting_for_user) load_again(*other);
  }
  load_again(rec);
}

}  // namespace

ViewRecovery::ViewRecovery(RecoveryGroup& in, RecoveryView& of, RecoveryTimer& by) : group(in), view(of), timer(by) {
  schedule.now = [&in] { return in.now(); };
  group.views.push_back(this);
}

ViewRecovery::~ViewRecovery() {
  std::erase(group.views, this);
  timer.cancel();
}

void on_load_failed(ViewRecovery& rec, const LoadFailure& failure) {
  if (failure.end != LoadEnd::failed) {
    // An attempt that the site answered with a download, or that led where the guard refused:
    // the site is there, and trying again by itself would only do the same again. (A cancelled
    // attempt was replaced by another load, whose outcome plans what follows.)
    if (rec.shell_page && failure.end == LoadEnd::diverted) {
      note_success(rec.schedule);
      rec.timer.cancel();
    }
    return;
  }
  // The shell's own page failing to show would only be shown again.
  if (rec.drawing == ViewRecovery::Drawing::loading) return;
  note_failure(rec.schedule);
  RecoveryPage page;
  page.problem = failure.problem;
  page.address = failure.address;
  page.detail = failure.detail;
  show_page(rec, page);
  arm_timer(rec);
}

void on_certificate_error(ViewRecovery& rec, const std::string& address, std::uint32_t flags) {
  note_failure(rec.schedule);
  RecoveryPage page;
  page.problem = Problem::not_private;
  page.address = address;
  page.certificate = flags;
  show_page(rec, page);
  arm_timer(rec);
}

void on_load_event(ViewRecovery& rec, LoadEvent event) {
  switch (event) {
    case LoadEvent::started:
      rec.drawing =
          rec.drawing == ViewRecovery::Drawing::requested ? ViewRecovery::Drawing::loading : ViewRecovery::Drawing::none;
      // An attempt is under way: its outcome plans the next one.
      if (rec.drawing != ViewRecovery::Drawing::loading) rec.timer.cancel();
      break;
    case LoadEvent::committed:
      rec.shell_page = rec.drawing == ViewRecovery::Drawing::loading;
      if (!rec.shell_page) {
        // The site answered (an HTTP error page included: that is the site's own answer).
        note_success(rec.schedule);
        rec.waiting_for_user = false;
        rec.failed_address.clear();
        rec.timer.cancel();
      }
      break;
    case LoadEvent::finished:
      break;
  }
}

void on_web_process_ended(ViewRecovery& rec, ProcessEnd end, const std::string& shown) {
  // Only the shell may end a web process on purpose, and it never does.
  if (end == ProcessEnd::ended_by_shell) return;
  std::string address = rec.shell_page && !rec.failed_address.empty() ? rec.failed_address : shown;
  if (address.empty()) return;
  rec.shell_page = false;
  if (rec.drawing == ViewRecovery::Drawing::loading) rec.drawing = ViewRecovery::Drawing::none;
  if (note_crash(rec.schedule) == CrashAnswer::reload) {
    rec.failed_address = address;
    load_again(rec);
    return;
  }
  rec.timer.cancel();
  rec.schedule.retry_at.reset();
  rec.waiting_for_user = true;
  RecoveryPage page;
  page.problem = end == ProcessEnd::exceeded_memory ? Problem::out_of_memory : Problem::crashed;
  page.address = address;
  show_page(rec, page);
}

void on_retry_pressed(ViewRecovery& rec) {
  // Site pages in this view can post here too; with no shell page showing it means nothing.
  if (!rec.shell_page) return;
  user_retry(rec);
}

void on_reload(ViewRecovery& rec) {
  if (rec.shell_page) {
    user_retry(rec);
    return;
  }
  rec.view.reload();
}

void on_timer_due(ViewRecovery& rec) {
  if (rec.shell_page && !rec.waiting_for_user) load_again(rec);
}

void on_network_changed(RecoveryGroup& group, bool available) {
  if (!available) return;
  for (ViewRecovery* rec : group.views) {
    if (!rec->shell_page || rec->waiting_for_user) continue;
    if (note_network_returned(rec->schedule)) load_again(*rec);
  }
}

bool showing_shell_page(const ViewRecovery& rec) { return rec.shell_page; }

}  // namespace kestrin::framework
