// WebKit's `authenticate` requests become the prompts' queue's requests, and its answers
// WebKit's credentials. The queue and its dialogs belong to the run's web context, like the
// recovery's group; each request holds its WebKit request until it is answered or WebKit
// withdraws it.
#include "framework/backends/gtk/sign_in.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/backends/gtk/recovery.hpp"
#include "framework/backends/gtk/sign_in_dialog.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* prompts_key = "kestrin-sign-in-prompts";
constexpr const char* view_key = "kestrin-sign-in";

struct RunPrompts {
  std::weak_ptr<core::AppCore> app;
  std::string product;
  SignInPrompts prompts;
  std::map<PromptId, GtkWidget*> dialogs;  // the prompt shown, until it is answered or closed

  RunPrompts() = default;
  RunPrompts(const RunPrompts&) = delete;
  RunPrompts& operator=(const RunPrompts&) = delete;
  // The run's context goes: a prompt left open answers nobody.
  ~RunPrompts() {
    for (auto& [id, dialog] : std::exchange(dialogs, {})) close_sign_in_dialog(dialog);
  }
};

// What a view's handlers know: its run's prompts, its label, and whether its proxy's requests
// are shown.
struct ViewSignIn {
  RunPrompts* run = nullptr;  // owned by the web context, which outlives its views
  std::string label;
  // The user cancelled the proxy's prompt: the recovery's own attempts do not ask again (each
  // would put the prompt back a second later) until the user asks for the page.
  bool proxy_quiet = false;
  std::vector<gtk::SignalConnection> connections;
};

// One WebKit request, until it is answered or withdrawn.
struct PendingRequest {
  gtk::GObjectPtr<WebKitAuthenticationRequest> request;
  gtk::GObjectPtr<WebKitWebView> view;
  RunPrompts* run = nullptr;
  bool proxy = false;
  bool done = false;
  std::uint64_t id = 0;
  gtk::SignalConnection cancelled;
};

ViewSignIn* view_sign_in(WebKitWebView* view) {
  return static_cast<ViewSignIn*>(g_object_get_data(G_OBJECT(view), view_key));
}

SignInScheme scheme_of(WebKitAuthenticationScheme scheme) {
  switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC: return SignInScheme::basic;
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST: return SignInScheme::digest;
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM: return SignInScheme::ntlm;
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE: return SignInScheme::negotiate;
    default: return SignInScheme::other;
  }
}

// WebKit keeps a remembered password through libsecret, in the desktop's Secret Service; with
// none on the session bus (running or startable) a "Remember" would keep nothing.
bool secret_service_on_bus() {
  gtk::ErrorSlot error;
  auto bus = gtk::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) return false;
  auto call = [&](const char* method, GVariant* args, const GVariantType* type) {
    return gtk::VariantPtr(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", method, args, type,
                                                      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, error.out()));
  };
  constexpr const char* name = "org.freedesktop.secrets";
  if (auto owned = call("NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"))) {
    gboolean has = FALSE;
    g_variant_get(owned.get(), "(b)", &has);
    if (has) return true;
  }
  auto names = call("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
  if (!names) return false;
  gtk::VariantPtr list(g_variant_get_child_value(names.get(), 0));
  gsize count = 0;
  const gchar** strings = g_variant_get_strv(list.get(), &count);
  bool found = false;
  for (gsize i = 0; i < count; ++i) found = found || g_strcmp0(strings[i], name) == 0;
  g_free(strings);
  return found;
}

SignInRequest read_request(WebKitAuthenticationRequest* request) {
  SignInRequest out;
  out.by = webkit_authentication_request_is_for_proxy(request) ? AskedBy::proxy : AskedBy::site;
  if (const char* host = webkit_authentication_request_get_host(request)) out.host = host;
  out.port = static_cast<std::uint16_t>(webkit_authentication_request_get_port(request));
  if (const char* realm = webkit_authentication_request_get_realm(request)) out.realm = realm;
  out.scheme = scheme_of(webkit_authentication_request_get_scheme(request));
  // A proxy's credentials go to the proxy over its own connection, which is plain HTTP here
  // whatever the site's scheme is.
  if (out.by == AskedBy::site) {
    if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
      out.encrypted = g_strcmp0(webkit_security_origin_get_protocol(origin), "https") == 0;
      webkit_security_origin_unref(origin);
    }
  }
  out.retry = webkit_authentication_request_is_retry(request);
  out.can_remember = webkit_authentication_request_can_save_credentials(request) && secret_service_on_bus();
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    if (const char* user = webkit_credential_get_username(proposed)) out.proposed_user = user;
    if (webkit_credential_has_password(proposed)) {
      if (const char* password = webkit_credential_get_password(proposed)) out.proposed_password = password;
    }
    webkit_credential_free(proposed);
  }
  return out;
}

void give_answer(PendingRequest& pending, const Credentials* credentials) {
  if (pending.done) return;
  pending.done = true;
  pending.cancelled.disconnect();  // our own cancel below is no withdrawal
  if (credentials) {
    const WebKitCredentialPersistence persistence =
        credentials->remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION;
    WebKitCredential* credential =
        webkit_credential_new(credentials->user.c_str(), credentials->password.c_str(), persistence);
    webkit_authentication_request_authenticate(pending.request.get(), credential);
    webkit_credential_free(credential);
    return;
  }
  // Without credentials the load goes on to the answer that asked: a site's own page, or the
  // proxy's 407, which the recovery takes as a failed load. (WebKit's cancel would stop the load
  // and leave the view blank, and every later load of the run with it.)
  webkit_authentication_request_authenticate(pending.request.get(), nullptr);
}

void on_request_withdrawn(WebKitAuthenticationRequest*, gpointer data) {
  gtk::guarded("a withdrawn sign-in request", [&] {
    auto& pending = *static_cast<PendingRequest*>(data);
    if (pending.done) return;
    pending.done = true;
    withdraw(pending.run->prompts, pending.id);
  });
}

WindowRecord* record_of(RunPrompts& run, const std::string& label) {
  auto app = run.app.lock();
  return app ? find_record(AppHandle{app}, label) : nullptr;
}

void show_prompt(RunPrompts& run, PromptId id, const SignInRequest& request) {
  WindowRecord* main = record_of(run, std::string(main_window_label));
  SignInDialogContent content;
  content.text = sign_in_text(request, run.product);
  content.offer_remember = request.can_remember;
  content.user = request.proposed_user;
  content.password = request.proposed_password;
  RunPrompts* owner = &run;
  GtkWidget* dialog = open_sign_in_dialog(main && main->alive() ? main->window : nullptr, content,
                                          [owner, id](const Credentials* credentials) {
                                            owner->dialogs.erase(id);
                                            answer_prompt(owner->prompts, id, credentials);
                                          });
  run.dialogs[id] = dialog;
}

void close_prompt(RunPrompts& run, PromptId id) {
  auto it = run.dialogs.find(id);
  if (it == run.dialogs.end()) return;
  GtkWidget* dialog = it->second;
  run.dialogs.erase(it);
  close_sign_in_dialog(dialog);
}

void reload_panels(RunPrompts& run) {
  auto app = run.app.lock();
  if (!app) return;
  for (WindowRecord* record : all_records(AppHandle{app})) {
    if (record->alive() && !record->focusable) reload_page(record->web_view);
  }
}

RunPrompts& run_prompts(const AppHandle& app) {
  GObject* context = G_OBJECT(gtk::backend_of(app).web_context.get());
  if (auto* run = static_cast<RunPrompts*>(g_object_get_data(context, prompts_key))) return *run;
  auto* run = gtk::attach_owned(context, prompts_key, std::make_unique<RunPrompts>());
  run->app = gtk::backend_of(app).self;
  run->product = framework::context(app).product_name;
  run->prompts.show = [run](PromptId id, const SignInRequest& request) { show_prompt(*run, id, request); };
  run->prompts.close = [run](PromptId id) { close_prompt(*run, id); };
  run->prompts.reload_panel = [run] { reload_panels(*run); };
  return *run;
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer data) {
  return gtk::guarded("the sign-in request handler", FALSE, [&]() -> gboolean {
    auto& sign_in = *static_cast<ViewSignIn*>(data);
    switch (webkit_authentication_request_get_scheme(request)) {
      case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
      case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
        return FALSE;  // the client certificates' own handler (certificate_requests.hpp)
      case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
        // The shell never makes an exception for a site's certificate.
        webkit_authentication_request_cancel(request);
        return TRUE;
      default: break;
    }
    RunPrompts& run = *sign_in.run;
    WindowRecord* record = record_of(run, sign_in.label);
    const AskingWindow from = record && record->focusable ? AskingWindow::main : AskingWindow::panel;
    auto pending = std::make_shared<PendingRequest>();
    pending->request = gtk::ref(request);
    pending->view = gtk::ref(view);
    pending->run = &run;
    pending->proxy = webkit_authentication_request_is_for_proxy(request);
    if (pending->proxy && sign_in.proxy_quiet && from == AskingWindow::main) {
      give_answer(*pending, nullptr);
      return TRUE;
    }
    pending->cancelled = gtk::SignalConnection(
        request, g_signal_connect(request, "cancelled", G_CALLBACK(on_request_withdrawn), pending.get()));
    const SignInRequest asked = read_request(request);
    pending->id = ask(run.prompts, asked, from, [pending, from](const Credentials* credentials) {
      // A cancel in the main window keeps the recovery's own attempts from asking again.
      if (!credentials && pending->proxy && from == AskingWindow::main) {
        if (ViewSignIn* asking = view_sign_in(pending->view.get())) asking->proxy_quiet = true;
      }
      give_answer(*pending, credentials);
    });
    return TRUE;
  });
}

void on_main_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  gtk::guarded("the main page's commit", [&] { on_main_page_committed(static_cast<ViewSignIn*>(data)->run->prompts); });
}

}  // namespace

void handle_sign_in_requests(const AppHandle& app, WindowRecord& record) {
  WebKitWebView* view = record.web_view;
  auto* sign_in = gtk::attach_owned(view, view_key, std::make_unique<ViewSignIn>());
  sign_in->run = &run_prompts(app);
  sign_in->label = record.label;
  sign_in->connections.emplace_back(view, g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), sign_in));
  if (record.label == main_window_label) {
    sign_in->connections.emplace_back(view,
                                      g_signal_connect(view, "load-changed", G_CALLBACK(on_main_load_changed), sign_in));
  }
}

SignInPrompts* sign_in_prompts_of(const AppHandle& app) {
  GObject* context = G_OBJECT(gtk::backend_of(app).web_context.get());
  if (!context) return nullptr;
  auto* run = static_cast<RunPrompts*>(g_object_get_data(context, prompts_key));
  return run ? &run->prompts : nullptr;
}

void note_user_asked_again(WebKitWebView* view) {
  if (ViewSignIn* sign_in = view ? view_sign_in(view) : nullptr) sign_in->proxy_quiet = false;
}

}  // namespace kestrin::framework
