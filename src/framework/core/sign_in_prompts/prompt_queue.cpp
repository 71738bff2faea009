#include "framework/core/sign_in_prompts/prompt_queue.hpp"

#include <algorithm>
#include <utility>

namespace kestrin::framework {
namespace {

using Entry = SignInPrompts::Entry;
using Waiter = SignInPrompts::Waiter;

bool same_place(const SignInRequest& a, const SignInRequest& b) {
  return a.by == b.by && a.host == b.host && a.port == b.port && a.realm == b.realm;
}

Entry* entry_for(SignInPrompts& prompts, const SignInRequest& request) {
  for (Entry& entry : prompts.entries) {
    if (!entry.turn && same_place(entry.request, request)) return &entry;
  }
  return nullptr;
}

bool declined(const SignInPrompts& prompts, const SignInRequest& request) {
  return std::any_of(prompts.declined.begin(), prompts.declined.end(),
                     [&](const SignInRequest& place) { return same_place(place, request); });
}

// Shows the first entry if it is not shown yet. Called after every change to the queue's head.
void show_first(SignInPrompts& prompts) {
  if (prompts.entries.empty()) return;
  Entry& first = prompts.entries.front();
  if (first.shown) return;
  first.shown = true;
  if (first.turn) {
    // The turn's owner may end it at once, from inside start.
    auto start = first.start;
    if (start) start(first.id);
  } else if (prompts.show) {
    prompts.show(first.id, first.request);
  }
}

// Takes the entry out of the queue, then shows the next: whatever the entry's answers do after
// (the platform may ask again at once) finds the queue in order.
std::optional<Entry> take_out(SignInPrompts& prompts, PromptId id) {
  auto it = std::find_if(prompts.entries.begin(), prompts.entries.end(), [id](const Entry& e) { return e.id == id; });
  if (it == prompts.entries.end()) return std::nullopt;
  Entry entry = std::move(*it);
  prompts.entries.erase(it);
  return entry;
}

}  // namespace

std::uint64_t ask(SignInPrompts& prompts, const SignInRequest& request, AskingWindow from, SignInAnswer answer) {
  const std::uint64_t id = prompts.next_id++;
  if (Entry* entry = entry_for(prompts, request)) {
    // A retry waiting to be shown says so; one already shown keeps what it says.
    if (request.retry && !entry->shown) entry->request.retry = true;
    entry->waiters.push_back(Waiter{id, from, std::move(answer)});
    return id;
  }
  if (from == AskingWindow::panel && declined(prompts, request)) {
    // The user said no to this place: the panel's page goes on without, and is loaded again
    // once the main window has signed in.
    if (!std::any_of(prompts.panel_cancelled.begin(), prompts.panel_cancelled.end(),
                     [&](const SignInRequest& place) { return same_place(place, request); })) {
      prompts.panel_cancelled.push_back(request);
    }
    answer(nullptr);
    return id;
  }
  Entry entry;
  entry.id = prompts.next_id++;
  entry.request = request;
  entry.waiters.push_back(Waiter{id, from, std::move(answer)});
  prompts.entries.push_back(std::move(entry));
  show_first(prompts);
  return id;
}

void withdraw(SignInPrompts& prompts, std::uint64_t request) {
  for (Entry& entry : prompts.entries) {
    auto gone = std::remove_if(entry.waiters.begin(), entry.waiters.end(),
                               [request](const Waiter& w) { return w.id == request; });
    if (gone == entry.waiters.end()) continue;
    entry.waiters.erase(gone, entry.waiters.end());
    if (!entry.waiters.empty()) return;
    const PromptId id = entry.id;
    const bool shown = entry.shown;
    take_out(prompts, id);
    if (shown && prompts.close) prompts.close(id);
    show_first(prompts);
    return;
  }
}

void answer_prompt(SignInPrompts& prompts, PromptId prompt, const Credentials* credentials) {
  if (prompts.entries.empty() || prompts.entries.front().id != prompt || prompts.entries.front().turn) return;
  auto taken = take_out(prompts, prompt);
  std::erase_if(prompts.declined, [&](const SignInRequest& place) { return same_place(place, taken->request); });
  if (!credentials) {
    prompts.declined.push_back(taken->request);
  } else if (std::erase_if(prompts.panel_cancelled,
                           [&](const SignInRequest& place) { return same_place(place, taken->request); })) {
    prompts.reload_on_commit = true;
  }
  for (Waiter& waiter : taken->waiters) waiter.answer(credentials);
  show_first(prompts);
}

void on_main_page_committed(SignInPrompts& prompts) {
  if (!prompts.reload_on_commit) return;
  prompts.reload_on_commit = false;
  if (prompts.reload_panel) prompts.reload_panel();
}

PromptId take_turn(SignInPrompts& prompts, std::function<void(PromptId)> start) {
  Entry entry;
  entry.id = prompts.next_id++;
  entry.turn = true;
  entry.start = std::move(start);
  const PromptId id = entry.id;
  prompts.entries.push_back(std::move(entry));
  show_first(prompts);
  return id;
}

void end_turn(SignInPrompts& prompts, PromptId turn) {
  auto it = std::find_if(prompts.entries.begin(), prompts.entries.end(),
                         [turn](const Entry& e) { return e.id == turn && e.turn; });
  if (it == prompts.entries.end()) return;
  prompts.entries.erase(it);
  show_first(prompts);
}

bool prompt_pending(const SignInPrompts& prompts) { return !prompts.entries.empty(); }

}  // namespace kestrin::framework
