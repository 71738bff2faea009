// The shell's sign-in prompts, one at a time: every request for credentials from any view (a
// proxy's 407, a site's 401) and every other turn that needs the user's answer in a prompt of the
// main window (a client certificate's choice or its token's PIN) waits in one queue, and only the
// first is shown. Requests for the same place (proxy or site, host, port, realm) are answered
// once: later ones join the one queued. The quick panel never shows a prompt of its own: its
// request is asked in the main window's prompt (WebKit asks once for a place across the whole
// network session, so a request cancelled in the panel would cancel the main window's too).
// Once the user has cancelled a place's prompt, the panel's further requests for it are
// cancelled at once, and the panel's page is loaded again when the main window has signed in.
//
// The backend turns the platform's requests into ask(), draws the prompt the queue asks for
// (show), and reports the user's answer (answer_prompt). Nothing here knows the platform.
//
// Threads: one thread (the one that owns the views) for a queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/sign_in_prompts/sign_in_text.hpp"

namespace kestrin::framework {

// The window a request came from: the main window shows prompts, the panel (a window that never
// takes the focus) never does.
enum class AskingWindow { main, panel };

struct Credentials {
  std::string user;
  std::string password;
  bool remember = false;  // kept by the desktop's Secret Service; only where it is offered
};

// The answer a request gets: the credentials, or none (cancelled).
using SignInAnswer = std::function<void(const Credentials*)>;

using PromptId = std::uint64_t;

struct SignInPrompts {
  // What the queue asks of the backend. show: draw the prompt for request (the queue's first);
  // close: its requests went away unanswered, take the prompt down; reload_panel: the panel's
  // page was cancelled for want of credentials that the main window has now given.
  std::function<void(PromptId, const SignInRequest&)> show;
  std::function<void(PromptId)> close;
  std::function<void()> reload_panel;

  struct Waiter {
    std::uint64_t id = 0;
    AskingWindow from = AskingWindow::main;
    SignInAnswer answer;
  };
  struct Entry {
    PromptId id = 0;
    bool turn = false;           // another prompt's turn (take_turn), not a sign-in
    std::function<void(PromptId)> start;  // turns only
    SignInRequest request;
    std::vector<Waiter> waiters;
    bool shown = false;
  };
  std::deque<Entry> entries;  // the first is the one shown
  std::uint64_t next_id = 1;
  std::vector<SignInRequest> declined;  // places whose prompt the user cancelled, until a sign-in
  std::vector<SignInRequest> panel_cancelled;  // places of panel requests cancelled since declined
  bool reload_on_commit = false;  // one of them got credentials: the main page's commit reloads the panel
};

// A request for credentials from a view. Answers the request's id (for withdraw); its answer
// comes through `answer` exactly once, unless it is withdrawn first. A panel request for a place
// the user declined is answered (cancelled) before ask returns.
std::uint64_t ask(SignInPrompts& prompts, const SignInRequest& request, AskingWindow from, SignInAnswer answer);

// The platform gave up a request (its load was stopped): it gets no answer. A prompt nobody
// waits for any more is closed and the next one shown.
void withdraw(SignInPrompts& prompts, std::uint64_t request);

// The user answered the prompt (credentials, or null: cancelled). Every request waiting for it
// gets the same answer, and the next prompt is shown. The password is not kept.
void answer_prompt(SignInPrompts& prompts, PromptId prompt, const Credentials* credentials);

// The main window's page committed: after an answer with credentials for a place whose panel
// request was cancelled, it is signed in, and the panel's page is loaded again.
void on_main_page_committed(SignInPrompts& prompts);

// For another prompt of the main window that must not stand beside a sign-in (a client
// certificate's choice, a token's PIN): start runs when it is its turn (at once if the queue is
// empty, else after the prompts before it), given the turn's id, and end_turn gives the turn
// back (from inside start too). Answers the turn's id.
PromptId take_turn(SignInPrompts& prompts, std::function<void(PromptId)> start);
void end_turn(SignInPrompts& prompts, PromptId turn);

// Whether a prompt or turn is shown or waiting.
bool prompt_pending(const SignInPrompts& prompts);

}  // namespace kestrin::framework
