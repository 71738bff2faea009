#include "framework/core/recovery/view_recovery.hpp"

#include <vector>

namespace kestrin::framework {
namespace {

using Drawing = ViewRecovery::Drawing;

void cancel_wakeup(ViewRecovery& rec) {
  if (rec.wakeup) rec.group.timers.cancel_timer(*rec.wakeup);
  rec.wakeup.reset();
}

void set_wakeup(ViewRecovery& rec, std::chrono::milliseconds after) {
  cancel_wakeup(rec);
  rec.wakeup = rec.group.timers.post_after(after, [&rec] {
    rec.wakeup.reset();
    on_timer_due(rec);
  });
}

// Makes the attempt: the schedule's plan is used up, and the attempt's outcome plans the next.
void load_again(ViewRecovery& rec) {
  cancel_wakeup(rec);
  rec.waiting_for_user = false;
  rec.schedule.retry_at.reset();
  if (rec.failed_address.empty()) return;
  rec.view.load(rec.failed_address);
}

// An attempt now, or, while the shell's page is being drawn, as soon as it has committed: a load
// asked for in between would replace it, and WebKit's events for the two could no longer be told
// apart (the page's commit read as the site's, the attempt's failure as the page's own).
void attempt(ViewRecovery& rec) {
  rec.waiting_for_user = false;
  if (rec.drawing != Drawing::none) {
    rec.schedule.retry_at = rec.group.now();
    cancel_wakeup(rec);
    return;
  }
  load_again(rec);
}

// Sets the wake-up for the attempt the schedule plans, replacing one already armed.
void arm_timer(ViewRecovery& rec) {
  cancel_wakeup(rec);
  if (rec.waiting_for_user) return;
  if (auto wait = time_to_retry(rec.schedule)) set_wakeup(rec, *wait);
}

void show_page(ViewRecovery& rec, const RecoveryPage& page) {
  rec.failed_address = page.address;
  rec.drawing = Drawing::requested;
  rec.view.show_shell_page(render_recovery_page(rec.group.page_template, page), page.address);
}

// The user asks for the page again. After repeated crashes every window lost its page to the
// same web process, and one Reload brings them all back.
void user_retry(ViewRecovery& rec) {
  if (rec.waiting_for_user) {
    for (ViewRecovery* other : rec.group.views) {
      if (other != &rec && other->waiting_for_user) attempt(*other);
    }
  }
  attempt(rec);
}

}  // namespace

ViewRecovery::ViewRecovery(RecoveryGroup& in, RecoveryView& of) : group(in), view(of) {
  schedule.now = [&in] { return in.now(); };
  group.views.push_back(this);
}

ViewRecovery::~ViewRecovery() {
  std::erase(group.views, this);
  cancel_wakeup(*this);
}

void on_load_failed(ViewRecovery& rec, const LoadFailure& failure) {
  switch (failure.end) {
    case LoadEnd::cancelled:
      // Replaced by another load, whose outcome plans what follows. With none under way the
      // shell's page is still there and its plan stands.
      if (rec.shell_page && rec.drawing == Drawing::none) arm_timer(rec);
      return;
    case LoadEnd::diverted:
      // The site answered with a download, or led where the guard refused: the site is there,
      // and trying again by itself would only do the same again.
      if (rec.shell_page) {
        note_success(rec.schedule);
        cancel_wakeup(rec);
      }
      return;
    case LoadEnd::failed:
      break;
  }
  // The shell's recovery page failing to show would only be shown again.
  if (rec.drawing == Drawing::loading) return;
  note_failure(rec.schedule);
  RecoveryPage page;
  page.problem = failure.problem;
  page.address = failure.address;
  page.detail = failure.detail;
  show_page(rec, page);
  // Asking again by itself would only ask the user for a certificate again and again: the user
  // tries again when the card is there.
  if (failure.problem == Problem::certificate_required) {
    cancel_wakeup(rec);
    rec.schedule.retry_at.reset();
    rec.waiting_for_user = true;
    return;
  }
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
      if (rec.drawing == Drawing::requested) {
        rec.drawing = Drawing::loading;
      } else {
        // Another load is under way: its outcome plans the next attempt. The plan stays, for
        // the shell's page to take up again if that load comes to nothing.
        rec.drawing = Drawing::none;
        cancel_wakeup(rec);
      }
      break;
    case LoadEvent::committed:
      if (rec.drawing == Drawing::loading) {
        rec.drawing = Drawing::none;
        rec.shell_page = true;
        // What came due while it was drawn runs now; the rest waits as planned.
        arm_timer(rec);
        break;
      }
      // The site answered (an HTTP error page included: that is the site's own answer).
      rec.drawing = Drawing::none;
      rec.shell_page = false;
      note_success(rec.schedule);
      rec.waiting_for_user = false;
      rec.failed_address.clear();
      cancel_wakeup(rec);
      break;
    case LoadEvent::finished:
      // A shell's page that failed to show is over too.
      if (rec.drawing == Drawing::loading) rec.drawing = Drawing::none;
      break;
  }
}

void on_web_process_ended(ViewRecovery& rec, ProcessEnd end, const std::string& shown) {
  // Only the shell may end a web process on purpose, and it never does.
  if (end == ProcessEnd::ended_by_shell) return;
  std::string address = rec.shell_page && !rec.failed_address.empty() ? rec.failed_address : shown;
  if (address.empty()) return;
  // Whatever was shown or being drawn went with the process.
  rec.shell_page = false;
  rec.drawing = Drawing::none;
  if (note_crash(rec.schedule) == CrashAnswer::reload) {
    rec.failed_address = address;
    load_again(rec);
    return;
  }
  cancel_wakeup(rec);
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
  // The plan decides, not the wake-up: none planned (a success, an attempt under way, the user
  // asked to reload) is nothing to do, and an early one waits for the rest.
  if (rec.waiting_for_user || !rec.schedule.retry_at) return;
  auto left = time_to_retry(rec.schedule);
  if (left && left->count() > 0) {
    set_wakeup(rec, *left);
    return;
  }
  // Due while the shell's page is being drawn: its commit takes the attempt up.
  if (rec.drawing != Drawing::none || !rec.shell_page) return;
  load_again(rec);
}

void on_network_changed(RecoveryGroup& group, bool available) {
  if (!available) return;
  for (ViewRecovery* rec : group.views) {
    if (!rec->shell_page || rec->waiting_for_user) continue;
    if (note_network_returned(rec->schedule)) attempt(*rec);
  }
}

bool showing_shell_page(const ViewRecovery& rec) { return rec.shell_page; }

}  // namespace kestrin::framework
