// The shell's sign-in prompt as a window: a dialog modal to its parent that shows the prompt's
// text (sign_in_prompts/sign_in_text.hpp), a user name and a password field that a screen reader
// names by their labels, "Remember" only where it is offered, Sign In (Return) and Cancel
// (Escape). Drawn once for both GTK versions
// (sign_in_dialog.cpp, its few differing calls in compat/dialog_compat.hpp).
//
// Threads: main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include <functional>
#include <string>

#include "framework/core/sign_in_prompts/prompt_queue.hpp"

namespace kestrin::framework {

struct SignInDialogContent {
  SignInText text;
  bool offer_remember = false;
  std::string user;      // proposed by the platform (a remembered sign-in), or empty
  std::string password;
};

// Opens the prompt; done gets the user's answer (credentials, or null: cancelled or closed)
// exactly once, unless close_sign_in_dialog takes the prompt down first.
GtkWidget* open_sign_in_dialog(GtkWindow* parent, const SignInDialogContent& content,
                               std::function<void(const Credentials*)> done);

// Takes the prompt down without an answer.
void close_sign_in_dialog(GtkWidget* dialog);

}  // namespace kestrin::framework
