// The run's client certificate requests. Their prompts take turns with the sign-in prompts in
// the run's one queue (take_turn in core/sign_in_prompts/prompt_queue.hpp), so a certificate's
// choice, a token's PIN and a proxy's or site's sign-in never show at once and come in the order
// asked. The prompt goes to the asking view's window when it takes focus, else to the first
// window that does (the quick panel never shows one). Requests that come while a turn is held
// wait here; one for a site whose choice was made meanwhile is answered with it, and the requests
// a prompt answers (the same site, the same question) are answered together.
//
// WebKit asks twice: CLIENT_CERTIFICATE_REQUESTED at the handshake (answered with a
// GTlsCertificate made from the pkcs11: addresses, which the network process signs with), then
// CLIENT_CERTIFICATE_PIN_REQUESTED when the token needs its PIN (answered with the PIN alone,
// never kept: WebKit is told not to persist it). The tokens are read on a worker thread, since a
// card reader may be slow to answer; everything else runs on the main thread.
#include "framework/backends/gtk/certificate_requests.hpp"

#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "framework/backends/gtk/certificate_prompts.hpp"
#include "framework/backends/gtk/recovery.hpp"
#include "framework/backends/gtk/sign_in.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/linux/token_certificates.hpp"
#include "framework/core/client_certificates/client_certificates.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {
namespace {

using RequestPtr = gtk::GObjectPtr<WebKitAuthenticationRequest>;

struct CertificateRequests;

struct Waiting {
  CertificateRequests* all = nullptr;
  RequestPtr request;
  std::string label;  // the asking view's window
  bool cancelled = false;
  gtk::SignalConnection on_cancelled;  // last: gone before the rest
};

struct CertificateRequests {
  AppHandle app;
  CertificateChoices choices;
  std::map<CertificatePlace, std::string> tokens;  // the chosen certificate's token, for the PIN prompt
  std::set<CertificatePlace> asked;               // the sites that asked for a certificate in this run
  std::set<CertificatePlace> pin_cancelled;       // the user cancelled the PIN; no attempt since
  std::deque<std::unique_ptr<Waiting>> waiting;   // the front one's prompt shows, in its turn
  // The turn in the run's queue of prompts, while one is held or waited for: the front request's
  // tokens being read, then its prompt. Nothing else is asked meanwhile.
  std::optional<PromptId> turn;
  GtkWindow* prompt = nullptr;
};

struct ViewLink {
  AppHandle app;
  std::string label;
};

CertificatePlace place_of(WebKitAuthenticationRequest* request) {
  const char* host = webkit_authentication_request_get_host(request);
  return CertificatePlace{host ? host : "", int(webkit_authentication_request_get_port(request))};
}

CertificateRequests& requests_of(const AppHandle& app) {
  GObject* context = G_OBJECT(gtk::backend_of(app).web_context.get());
  if (auto* found = static_cast<CertificateRequests*>(g_object_get_data(context, "kestrin-certificate-requests"))) {
    return *found;
  }
  auto* made = gtk::attach_owned(context, "kestrin-certificate-requests", std::make_unique<CertificateRequests>());
  made->app = app;
  return *made;
}

GtkWindow* owner_for(const AppHandle& app, const std::string& label) {
  if (WindowRecord* record = find_record(app, label); record && record->alive() && record->focusable) {
    return record->window;
  }
  for (WindowRecord* record : all_records(app)) {
    if (record->alive() && record->focusable) return record->window;
  }
  return nullptr;
}

// Answers with the choice: the certificate on its token, or none (the handshake goes on without
// one and the site decides). A certificate that cannot be made from its addresses any more (the
// card was taken out) goes as none too, and says why on standard error.
void answer_with(WebKitAuthenticationRequest* request, const CertificateChoice& choice) {
  if (!choice.certificate_uri) {
    webkit_authentication_request_authenticate(request, nullptr);
    return;
  }
  const std::string key_uri = gtk::key_uri_for(*choice.certificate_uri);
  gtk::ErrorSlot error;
  gtk::GObjectPtr<GTlsCertificate> certificate = gtk::adopt(
      g_tls_certificate_new_from_pkcs11_uris(choice.certificate_uri->c_str(), key_uri.c_str(), error.out()));
  if (!certificate) {
    std::fprintf(stderr, "kestrin: the chosen certificate cannot be used: %s\n", error.message());
    webkit_authentication_request_authenticate(request, nullptr);
    return;
  }
  WebKitCredential* credential =
      webkit_credential_new_for_certificate(certificate.get(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  webkit_authentication_request_authenticate(request, credential);
  webkit_credential_free(credential);
}

WebKitAuthenticationScheme scheme_of(const Waiting& waiting) {
  return webkit_authentication_request_get_scheme(waiting.request.get());
}

bool asks_pin(const Waiting& waiting) {
  return scheme_of(waiting) == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED;
}

// Whether a waiting request is one the prompt on show answers: the same site, the same question.
bool same_question(const Waiting& a, const Waiting& b) {
  return scheme_of(a) == scheme_of(b) && place_of(a.request.get()) == place_of(b.request.get());
}

void next(CertificateRequests& all);

// Gives the turn back to the run's queue of prompts: the next prompt there (a sign-in, or this
// code's next turn) may show.
void end_our_turn(CertificateRequests& all) {
  if (!all.turn) return;
  const PromptId turn = *all.turn;
  all.turn.reset();
  if (SignInPrompts* prompts = sign_in_prompts_of(all.app)) end_turn(*prompts, turn);
}

// The prompt on show was answered: answer(request) for the requests it answers (every waiting
// choice of a certificate for the site; one PIN request, the first still there, unless
// every_one), then the next request's turn.
void answered(CertificateRequests& all, const std::function<void(WebKitAuthenticationRequest*)>& answer,
              bool every_one = false) {
  all.prompt = nullptr;
  end_our_turn(all);
  if (all.waiting.empty()) return;
  const Waiting& asked = *all.waiting.front();
  const bool pin = asks_pin(asked);
  const CertificatePlace place = place_of(asked.request.get());
  const WebKitAuthenticationScheme scheme = scheme_of(asked);
  std::deque<std::unique_ptr<Waiting>> rest;
  bool done = false;
  for (auto& waiting : all.waiting) {
    const bool same = scheme_of(*waiting) == scheme && place_of(waiting->request.get()) == place;
    if (!waiting->cancelled && same && !(pin && done && !every_one)) {
      answer(waiting->request.get());
      done = true;
    } else if (!waiting->cancelled) {
      rest.push_back(std::move(waiting));
    }
  }
  all.waiting = std::move(rest);
  next(all);
}

void show_choice(CertificateRequests& all, std::shared_ptr<gtk::TokenListing> listing) {
  WebKitAuthenticationRequest* request = all.waiting.front()->request.get();
  const CertificatePlace place = place_of(request);
  if (!listing->error.empty()) std::fprintf(stderr, "kestrin: the smart card tokens cannot be read: %s\n", listing->error.c_str());
  std::vector<CertificateLine> lines;
  const std::int64_t now = std::int64_t(std::time(nullptr));
  for (const ClientCertificate& certificate : listing->certificates) lines.push_back(certificate_line(certificate, now));
  const std::string label = all.waiting.front()->label;
  all.prompt = show_certificate_prompt(
      owner_for(all.app, label), framework::context(all.app).product_name, certificate_prompt_text(place, lines.size()),
      lines, [&all, place, listing](std::optional<std::size_t> chosen) {
        CertificateChoice choice;
        if (chosen && *chosen < listing->certificates.size()) {
          const ClientCertificate& certificate = listing->certificates[*chosen];
          choice.certificate_uri = certificate.certificate_uri;
          all.tokens[place] = certificate.token;
        }
        hold_choice(all.choices, place, choice);
        answered(all, [&choice](WebKitAuthenticationRequest* each) { answer_with(each, choice); });
      });
}

// A reading of the tokens on a worker thread (a card reader may take its time), handed back to
// the main thread by GTask; it finds the run's requests through the web context, if it is still
// there.
struct Listing {
  Listing() { g_weak_ref_init(&context, nullptr); }
  ~Listing() { g_weak_ref_clear(&context); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  GWeakRef context;
  std::shared_ptr<gtk::TokenListing> result = std::make_shared<gtk::TokenListing>();
};

void read_tokens(GTask* task, gpointer, gpointer data, GCancellable*) {
  *static_cast<Listing*>(data)->result = gtk::list_token_certificates();
  g_task_return_boolean(task, TRUE);
}

void on_tokens_read(GObject*, GAsyncResult* result, gpointer) {
  gtk::guarded("the tokens' certificates", [&] {
    auto* listing = static_cast<Listing*>(g_task_get_task_data(G_TASK(result)));
    gtk::GObjectPtr<GObject> context = gtk::adopt(static_cast<GObject*>(g_weak_ref_get(&listing->context)));
    if (!context) return;
    auto* all = static_cast<CertificateRequests*>(g_object_get_data(context.get(), "kestrin-certificate-requests"));
    if (!all) return;
    if (all->waiting.empty() || all->waiting.front()->cancelled) {
      end_our_turn(*all);  // the request went away meanwhile
      next(*all);
      return;
    }
    show_choice(*all, listing->result);
  });
}

void ask_certificate(CertificateRequests& all) {
  auto listing = std::make_unique<Listing>();
  g_weak_ref_set(&listing->context, gtk::backend_of(all.app).web_context.get());
  gtk::GObjectPtr<GTask> task = gtk::adopt(g_task_new(nullptr, nullptr, on_tokens_read, nullptr));
  g_task_set_task_data(task.get(), listing.release(), gtk::delete_as<Listing>);
  g_task_run_in_thread(task.get(), read_tokens);
}

void ask_pin(CertificateRequests& all, WebKitAuthenticationRequest* request) {
  const CertificatePlace place = place_of(request);
  const GTlsPasswordFlags flags = webkit_authentication_request_get_certificate_pin_flags(request);
  auto token = all.tokens.find(place);
  const PinPromptText text = pin_prompt_text(place, token == all.tokens.end() ? "" : token->second,
                                             flags & G_TLS_PASSWORD_RETRY, flags & G_TLS_PASSWORD_FINAL_TRY);
  const std::string label = all.waiting.front()->label;
  all.prompt = show_pin_prompt(owner_for(all.app, label), framework::context(all.app).product_name, text,
                               [&all, place](const char* pin) {
                                 // Cancelled: every load that waits for the PIN ends (WebKit takes
                                 // an empty PIN for a wrong one and asks again), and the recovery
                                 // page says the site asked for the user's certificate.
                                 if (!pin) {
                                   all.pin_cancelled.insert(place);
                                   answered(all, [](WebKitAuthenticationRequest* each) { webkit_authentication_request_cancel(each); }, true);
                                   return;
                                 }
                                 all.pin_cancelled.erase(place);
                                 answered(all, [pin](WebKitAuthenticationRequest* each) {
                                   WebKitCredential* credential =
                                       webkit_credential_new_for_certificate_pin(pin, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
                                   webkit_authentication_request_authenticate(each, credential);
                                   webkit_credential_free(credential);
                                 });
                               });
}

// Answers the front requests that need no prompt (gone, or chosen for meanwhile): whether one
// that needs a prompt is left at the front.
bool front_needs_prompt(CertificateRequests& all) {
  while (!all.waiting.empty()) {
    Waiting& front = *all.waiting.front();
    if (front.cancelled) {
      all.waiting.pop_front();
      continue;
    }
    if (asks_pin(front)) return true;
    // Chosen while this one waited: the same answer, no prompt.
    if (auto held = held_choice(all.choices, place_of(front.request.get()))) {
      answer_with(front.request.get(), *held);
      all.waiting.pop_front();
      continue;
    }
    return true;
  }
  return false;
}

// The turn came: the front request's prompt (its tokens read first for a certificate's choice),
// or the turn given back when nothing is left to ask.
void start_turn(CertificateRequests& all) {
  if (!front_needs_prompt(all)) {
    end_our_turn(all);
    return;
  }
  Waiting& front = *all.waiting.front();
  if (asks_pin(front)) {
    ask_pin(all, front.request.get());
  } else {
    ask_certificate(all);
  }
}

void next(CertificateRequests& all) {
  if (all.turn || !front_needs_prompt(all)) return;
  SignInPrompts* prompts = sign_in_prompts_of(all.app);
  if (!prompts) {  // no queue of prompts (no view made it): a turn of our own
    all.turn = PromptId{0};
    start_turn(all);
    return;
  }
  // The turn may start at once, inside take_turn, and even end there: its id is kept only while
  // it is still held or waited for.
  constexpr PromptId taking = 0;  // the queue's ids start at 1
  all.turn = taking;
  const PromptId id = take_turn(*prompts, [&all](PromptId turn) {
    all.turn = turn;
    start_turn(all);
  });
  if (all.turn == taking) all.turn = id;
}

void on_request_cancelled(WebKitAuthenticationRequest*, gpointer data) {
  gtk::guarded("a certificate request's end", [&] {
    auto* waiting = static_cast<Waiting*>(data);
    CertificateRequests& all = *waiting->all;
    waiting->cancelled = true;
    if (all.waiting.empty() || all.waiting.front().get() != waiting || !all.prompt) return;
    // The prompt on show stays while another request waits for the same answer (WebKit may
    // drop one connection and ask again on another); else it is no longer wanted.
    for (auto& other : all.waiting) {
      if (!other->cancelled && same_question(*other, *waiting)) {
        std::swap(all.waiting.front(), other);
        return;
      }
    }
    close_prompt(all.prompt);
    all.prompt = nullptr;
    all.waiting.pop_front();
    end_our_turn(all);
    next(all);
  });
}

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
  return gtk::guarded("the certificate request handler", FALSE, [&]() -> gboolean {
    const WebKitAuthenticationScheme scheme = webkit_authentication_request_get_scheme(request);
    if (scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED &&
        scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED) {
      return FALSE;  // an HTTP sign-in: its own handler answers
    }
    const auto& link = *static_cast<ViewLink*>(data);
    CertificateRequests& all = requests_of(link.app);
    const CertificatePlace place = place_of(request);
    all.asked.insert(place);
    // After the user cancelled the PIN, every load that asks for it ends too (WebKit asks once
    // for each connection), until the user tries again from the recovery page.
    if (scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED && all.pin_cancelled.count(place)) {
      webkit_authentication_request_cancel(request);
      return TRUE;
    }
    // The choice holds for the run: a site that asks again gets it at once.
    if (scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED && all.waiting.empty()) {
      if (auto held = held_choice(all.choices, place)) {
        answer_with(request, *held);
        return TRUE;
      }
    }
    auto waiting = std::make_unique<Waiting>();
    waiting->all = &all;
    waiting->request = gtk::ref(request);
    waiting->label = link.label;
    waiting->on_cancelled = gtk::SignalConnection(
        request, g_signal_connect(request, "cancelled", G_CALLBACK(on_request_cancelled), waiting.get()));
    all.waiting.push_back(std::move(waiting));
    next(all);
    return TRUE;
  });
}

std::optional<CertificatePlace> place_of_uri(const char* address) {
  if (!address) return std::nullopt;
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri);
  const int port = g_uri_get_port(uri);
  CertificatePlace place{host ? host : "", port > 0 ? port : 443};
  g_uri_unref(uri);
  return place;
}

// Runs before the recovery's own handler, which takes every failure.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, const char* failing_uri, GError* error, gpointer data) {
  gtk::guarded("a certificate refusal", [&] {
    // The site's own refusal (not a PIN the user cancelled): trying again asks which certificate.
    if (!error || error->domain != G_TLS_ERROR || !refused_for_certificate(view, failing_uri, error)) return;
    if (auto place = place_of_uri(failing_uri)) forget_choice(requests_of(static_cast<ViewLink*>(data)->app).choices, *place);
  });
  return FALSE;
}

// A load that starts from the shell's recovery page is the user's Try again (or Reload): a PIN
// cancelled before is asked again.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  gtk::guarded("a certificate request's new attempt", [&] {
    if (event == WEBKIT_LOAD_STARTED && showing_recovery_page(view)) {
      requests_of(static_cast<ViewLink*>(data)->app).pin_cancelled.clear();
    }
  });
}

}  // namespace

// A handshake that failed after the site asked for the user's certificate is the site's refusal
// for want of one it takes: servers say so in different alerts (TLS 1.3's "certificate required",
// TLS 1.2's handshake failure), and GIO names only its own side's error.
bool refused_for_certificate(WebKitWebView* view, const char* failing_uri, const GError* error) {
  if (!error) return false;
  if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED)) return true;
  auto* link = static_cast<ViewLink*>(g_object_get_data(G_OBJECT(view), "kestrin-certificate-link"));
  auto place = place_of_uri(failing_uri);
  if (!link || !place) return false;
  const CertificateRequests& all = requests_of(link->app);
  if (error->domain == G_TLS_ERROR) return all.asked.count(*place) > 0;
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) && all.pin_cancelled.count(*place) > 0;
}

void answer_certificate_requests(const AppHandle& app, WindowRecord& record) {
  gtk::connect_owned(record.web_view, "authenticate", G_CALLBACK(on_authenticate),
                     std::make_unique<ViewLink>(ViewLink{app, record.label}));
  gtk::connect_owned(record.web_view, "load-failed", G_CALLBACK(on_load_failed),
                     std::make_unique<ViewLink>(ViewLink{app, record.label}));
  gtk::connect_owned(record.web_view, "load-changed", G_CALLBACK(on_load_changed),
                     std::make_unique<ViewLink>(ViewLink{app, record.label}));
  gtk::attach_owned(record.web_view, "kestrin-certificate-link", std::make_unique<ViewLink>(ViewLink{app, record.label}));
}

}  // namespace kestrin::framework
