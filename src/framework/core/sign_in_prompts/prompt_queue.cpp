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
  if (from == AskingWindow::panel) {
    // Nothing of the main window's to wait for: the panel's page goes on without, and is
    // loaded again once the main window has signed in.
    prompts.panel_cancelled = true;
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
    // Only the main window's requests keep a prompt up: the panel's alone would be a prompt
    // for a page nobody sees.
    const bool main_waits = std::any_of(entry.waiters.begin(), entry.waiters.end(),
                                        [](const Waiter& w) { return w.from == AskingWindow::main; });
    if (main_waits) return;
    const PromptId id = entry.id;
    const bool shown = entry.shown;
    auto taken = take_out(prompts, id);
    if (shown && prompts.close) prompts.close(id);
    for (Waiter& left : taken->waiters) {
      prompts.panel_cancelled = true;
      left.answer(nullptr);
    }
    show_first(prompts);
    return;
  }
}

void answer_prompt(SignInPrompts& prompts, PromptId prompt, const Credentials* credentials) {
  if (prompts.entries.empty() || prompts.entries.front().id != prompt || prompts.entries.front().turn) return;
  auto taken = take_out(prompts, prompt);
  if (credentials) prompts.awaiting_main_page = true;
  for (Waiter& waiter : taken->waiters) waiter.answer(credentials);
  show_first(prompts);
}

void on_main_page_committed(SignInPrompts& prompts) {
  if (!prompts.awaiting_main_page) return;
  prompts.awaiting_main_page = false;
  if (!prompts.panel_cancelled) return;
  prompts.panel_cancelled = false;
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
