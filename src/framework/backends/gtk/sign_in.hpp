// The shell's own sign-in prompts on GTK: WebKit's `authenticate` requests of every view (a
// proxy's or a site's request for a user name and password) go to the run's one queue of prompts
// (core/sign_in_prompts), shown one at a time in a dialog modal to the main window, never in the
// quick panel. A proxy's request that ends without credentials is a load failure of the view
// (the recovery page, its retries). Client-certificate requests are left to their own handler
// (certificate_requests.hpp), whose prompts take turns in the same queue.
//
// Threads: main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include <functional>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/core/sign_in_prompts/prompt_queue.hpp"

namespace kestrin::framework {

// Connects the view's `authenticate` signal; called once, when the view is made (after the
// recovery's watch).
void handle_sign_in_requests(const AppHandle& app, WindowRecord& record);

// The run's queue of prompts, for another prompt of the main window that takes its turn among
// the sign-ins (take_turn / end_turn in prompt_queue.hpp): a client certificate's choice, a
// token's PIN. Null before the first view is made.
SignInPrompts* sign_in_prompts_of(const AppHandle& app);

// The user asked for the view's page again (Try again, Reload): the next proxy request of the
// view is shown, even after a cancel.
void note_user_asked_again(WebKitWebView* view);

}  // namespace kestrin::framework
