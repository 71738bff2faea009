#include "framework/backends/linux/portal/portal_shortcuts.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/backends/linux/glib_owners.hpp"

namespace kestrin::framework::portal {
namespace {

constexpr const char* bus_name = "org.freedesktop.portal.Desktop";
constexpr const char* object_path = "/org/freedesktop/portal/desktop";
constexpr const char* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
constexpr const char* session_interface = "org.freedesktop.portal.Session";
constexpr const char* fallback_text =
    "the Fn-role key and global shortcuts work only while a Kestrin window has the focus";

enum class Phase { probing, idle, creating, binding, bound, stopped };

// A signal subscription, unsubscribed with its owner.
class Subscription {
 public:
  Subscription() = default;
  Subscription(gtk::GObjectPtr<GDBusConnection> bus, guint id) : bus_(std::move(bus)), id_(id) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept
      : bus_(std::move(other.bus_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      bus_ = std::move(other.bus_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~Subscription() { reset(); }
  void reset() {
    if (id_ != 0 && bus_) g_dbus_connection_signal_unsubscribe(bus_.get(), id_);
    id_ = 0;
  }

 private:
  gtk::GObjectPtr<GDBusConnection> bus_;
  guint id_ = 0;
};

// A main-loop source (a timeout or an idle), removed with its owner.
class Source {
 public:
  Source() = default;
  explicit Source(guint id) : id_(id) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  Source(Source&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Source& operator=(Source&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~Source() { reset(); }
  void reset() {
    if (id_ != 0) g_source_remove(id_);
    id_ = 0;
  }
  // The source ran for the last time: GLib removes it itself.
  void finished() { id_ = 0; }
  explicit operator bool() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

struct State;
using StatePtr = std::shared_ptr<State>;
using WeakState = std::weak_ptr<State>;
using ResponseFn = void (*)(State&, guint32 code, GVariant* results);

struct State {
  WeakState self;  // for the Response handlers, which are handed the state itself
  Sinks sinks;
  Waits waits;
  gtk::GObjectPtr<GCancellable> cancellable = gtk::adopt(g_cancellable_new());
  gtk::GObjectPtr<GDBusConnection> bus;
  Phase phase = Phase::probing;
  bool told = false;

  std::vector<Shortcut> wanted;  // the set to bind
  std::vector<Shortcut> sent;    // the set of the session's binding
  std::vector<std::string> bound_ids;
  std::string session_path;      // once CreateSession answered
  std::vector<std::string> held;  // the session's ids pressed and not yet released
  std::vector<std::string> releasing;  // held by a session gone, released on the next idle
  Source release_idle;

  // The one request in flight: its Request object's path and what its Response does.
  std::string request_path;
  ResponseFn on_response = nullptr;
  bool waits_on_user = false;  // BindShortcuts: the desktop may show a dialog
  Subscription response;
  Source answer_timer;
  Subscription closed;  // the session's Closed
  Subscription activated;
  Subscription deactivated;
};

// Heap boxes of a weak reference: GDBus user data that outlives nothing it points to.
WeakState* box(const StatePtr& state) { return new WeakState(state); }
void free_box(gpointer data) { delete static_cast<WeakState*>(data); }
StatePtr unbox(gpointer data) { return static_cast<WeakState*>(data)->lock(); }

void tell(State& state, const std::string& what) {
  if (state.told) return;
  state.told = true;
  if (state.sinks.notice) state.sinks.notice("kestrin: " + what + "; " + fallback_text);
}

void stop(State& state, const std::string& what) {
  state.phase = Phase::stopped;
  state.response.reset();
  state.answer_timer.reset();
  state.on_response = nullptr;
  tell(state, what);
}

// A token for a Request or Session path: unique in this process and not guessable.
std::string new_token() {
  char text[32];
  g_snprintf(text, sizeof text, "kestrin_%08x%08x", g_random_int(), g_random_int());
  return text;
}

// The Request object's path the portal will use for `token`: the caller's unique name without
// its ':' and with '.' as '_'.
std::string request_path_for(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(object_path) + "/request/" + sender + "/" + token;
}

void on_response_signal(GDBusConnection*, const char*, const char* path, const char*, const char*,
                        GVariant* parameters, gpointer data) {
  StatePtr state = unbox(data);
  if (!state || path != state->request_path || !state->on_response) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 code = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  gtk::VariantPtr owned(results);
  ResponseFn done = std::exchange(state->on_response, nullptr);
  state->response.reset();
  state->answer_timer.reset();
  done(*state, code, results);
}

void listen_for_response(State& state, const StatePtr& self, const std::string& path) {
  state.request_path = path;
  state.response = Subscription(
      state.bus, g_dbus_connection_signal_subscribe(state.bus.get(), bus_name, request_interface, "Response",
                                                    path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                    on_response_signal, box(self), free_box));
}

std::string no_answer(const std::string& what, std::chrono::milliseconds waited) {
  const auto ms = waited.count();
  return "the desktop's shortcut portal did not answer " + what + " in " +
         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

struct CallData {
  WeakState state;
  std::string what;  // the method, for the error line
};

// The method's own reply carries the Request's path: a portal older than handle_token may have
// chosen another, which then is the one to listen on.
void on_request_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CallData> call(static_cast<CallData*>(data));
  gtk::ErrorSlot error;
  gtk::VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  StatePtr state = call->state.lock();
  if (!state) return;
  if (!reply) {
    if (g_cancellable_is_cancelled(state->cancellable.get())) return;
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      stop(*state, no_answer(call->what, state->waits.call));
    } else {
      stop(*state, "the desktop's shortcut portal failed " + call->what + " (" + error.message() + ")");
    }
    return;
  }
  const char* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  if (state->on_response && path && state->request_path != path) listen_for_response(*state, state, path);
}

int call_timeout(const State& state) { return static_cast<int>(state.waits.call.count()); }

struct AnswerWait {
  WeakState state;
  std::string what;
};

gboolean on_answer_overdue(gpointer data) {
  auto* wait = static_cast<AnswerWait*>(data);
  StatePtr state = wait->state.lock();
  if (!state) return G_SOURCE_REMOVE;
  state->answer_timer.finished();
  const std::string said = no_answer(wait->what, state->waits.answer);
  if (state->waits_on_user) {
    tell(*state, said + " (still listening)");  // the user may still be choosing in its dialog
  } else {
    stop(*state, said);
  }
  return G_SOURCE_REMOVE;
}

// Calls a portal method that answers through a Request: subscribed before the call, so the
// Response cannot come first.
void request(const StatePtr& state, const char* method, GVariant* parameters, const std::string& token,
             ResponseFn done, bool waits_on_user) {
  state->on_response = done;
  state->waits_on_user = waits_on_user;
  listen_for_response(*state, state, request_path_for(state->bus.get(), token));
  state->answer_timer = Source(g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(state->waits.answer.count()), on_answer_overdue,
      new AnswerWait{state, method}, [](gpointer data) { delete static_cast<AnswerWait*>(data); }));
  g_dbus_connection_call(state->bus.get(), bus_name, object_path, shortcuts_interface, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, call_timeout(*state),
                         state->cancellable.get(), on_request_reply, new CallData{state, method});
}

gboolean on_release_idle(gpointer data) {
  StatePtr state = unbox(data);
  if (!state) return G_SOURCE_REMOVE;
  state->release_idle.finished();
  std::vector<std::string> ids = std::exchange(state->releasing, {});
  auto sink = state->sinks.key;  // a sink may change the set, and with it the state
  if (sink) {
    for (const std::string& id : ids) sink(id, false, 0);
  }
  return G_SOURCE_REMOVE;
}

// The session's pressed ids will hear no Deactivated from it any more: their releases are
// reported on the next idle, outside whatever call ended the session, and before a new session
// can be bound (that takes two answers from the portal).
void release_held(State& state) {
  if (state.held.empty()) return;
  for (std::string& id : state.held) state.releasing.push_back(std::move(id));
  state.held.clear();
  if (state.release_idle) return;
  StatePtr self = state.self.lock();
  if (!self) return;
  state.release_idle = Source(g_idle_add_full(G_PRIORITY_DEFAULT, on_release_idle, box(self), free_box));
}

void close_session(State& state) {
  state.closed.reset();
  release_held(state);
  if (state.session_path.empty() || !state.bus) return;
  // Nobody waits for the answer: the session is gone for this side either way.
  g_dbus_connection_call(state.bus.get(), bus_name, state.session_path.c_str(), session_interface, "Close",
                         nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout(state), nullptr, nullptr,
                         nullptr);
  state.session_path.clear();
  state.bound_ids.clear();
  state.sent.clear();
}

void open_session(const StatePtr& state);

// After an answer: a set that changed meanwhile is bound on a new session.
void follow_wanted(const StatePtr& state) {
  if (state->phase != Phase::bound && state->phase != Phase::idle) return;
  if (state->phase == Phase::bound && state->wanted == state->sent) return;
  close_session(*state);
  state->phase = Phase::idle;
  if (!state->wanted.empty()) open_session(state);
}

void on_bound(State& state, guint32 code, GVariant* results) {
  if (code == 1) {
    stop(state, "the desktop's global shortcuts were declined");
    close_session(state);
    return;
  }
  if (code != 0) {
    stop(state, "the desktop's shortcut portal could not bind the shortcuts (response " +
                    std::to_string(code) + ")");
    close_session(state);
    return;
  }
  state.phase = Phase::bound;
  state.bound_ids.clear();
  gtk::VariantPtr list(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
  if (list) {
    GVariantIter iter;
    g_variant_iter_init(&iter, list.get());
    const char* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
      state.bound_ids.emplace_back(id);
      g_variant_unref(properties);
    }
  } else {
    for (const Shortcut& shortcut : state.sent) state.bound_ids.push_back(shortcut.id);
  }
}

void bind_set(const StatePtr& state) {
  state->phase = Phase::binding;
  state->sent = state->wanted;
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
  for (const Shortcut& shortcut : state->sent) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(shortcut.description.c_str()));
    if (!shortcut.preferred_trigger.empty()) {
      g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                            g_variant_new_string(shortcut.preferred_trigger.c_str()));
    }
    g_variant_builder_add(&list, "(sa{sv})", shortcut.id.c_str(), &properties);
  }
  const std::string token = new_token();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request(state, "BindShortcuts",
          g_variant_new("(oa(sa{sv})sa{sv})", state->session_path.c_str(), &list, "", &options), token,
          [](State& self, guint32 code, GVariant* results) {
            on_bound(self, code, results);
            // The state is alive while its own callback runs; follow_wanted needs its owner.
            if (self.phase == Phase::bound) {
              if (StatePtr owner = self.self.lock()) follow_wanted(owner);
            }
          },
          true);
}

void on_closed_signal(GDBusConnection*, const char*, const char* path, const char*, const char*, GVariant*,
                      gpointer data);

void listen_for_closed(const StatePtr& state) {
  state->closed = Subscription(
      state->bus, g_dbus_connection_signal_subscribe(state->bus.get(), bus_name, session_interface, "Closed",
                                                     state->session_path.c_str(), nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, on_closed_signal, box(state),
                                                     free_box));
}

void on_created(State& state, guint32 code, GVariant* results) {
  if (code != 0) {
    stop(state, code == 1 ? "the desktop's global shortcuts were declined"
                          : "the desktop's shortcut portal could not open a session (response " +
                                std::to_string(code) + ")");
    return;
  }
  // Sent as an object path by the portal's documentation, as a string by some of its versions.
  gtk::VariantPtr handle(g_variant_lookup_value(results, "session_handle", nullptr));
  if (!handle || !(g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_OBJECT_PATH) ||
                   g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_STRING))) {
    stop(state, "the desktop's shortcut portal opened a session without a handle");
    return;
  }
  state.session_path = g_variant_get_string(handle.get(), nullptr);
  StatePtr owner = state.self.lock();
  if (!owner) return;
  listen_for_closed(owner);
  if (owner->wanted.empty()) {
    close_session(*owner);
    owner->phase = Phase::idle;
    return;
  }
  bind_set(owner);
}

// The desktop ended the session (the user revoked it, the portal went away): its pressed ids are
// released, the line said, and nothing is asked again: the user's word stands until a restart.
void on_closed_signal(GDBusConnection*, const char*, const char* path, const char*, const char*, GVariant*,
                      gpointer data) {
  StatePtr state = unbox(data);
  if (!state || state->session_path.empty() || state->session_path != path) return;
  state->session_path.clear();  // already closed: no Close to send
  state->bound_ids.clear();
  state->sent.clear();
  state->closed.reset();
  release_held(*state);
  stop(*state, "the desktop closed the global-shortcut session");
}

void open_session(const StatePtr& state) {
  state->phase = Phase::creating;
  const std::string token = new_token();
  const std::string session_token = new_token();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(session_token.c_str()));
  request(state, "CreateSession", g_variant_new("(a{sv})", &options), token, on_created, false);
}

void on_key_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                   GVariant* parameters, gpointer data) {
  StatePtr state = unbox(data);
  if (!state || state->phase != Phase::bound) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char* session = nullptr;
  const char* id = nullptr;
  guint64 timestamp = 0;
  g_variant_get(parameters, "(&o&sta{sv})", &session, &id, &timestamp, nullptr);
  if (state->session_path != session || !state->sinks.key) return;
  const bool pressed = std::strcmp(signal, "Activated") == 0;
  const auto at = std::find(state->held.begin(), state->held.end(), id);
  if (pressed && at == state->held.end()) state->held.emplace_back(id);
  if (!pressed && at != state->held.end()) state->held.erase(at);
  auto sink = state->sinks.key;  // a sink may change the set, and with it the state
  sink(id, pressed, timestamp);
}

Subscription subscribe_key(const StatePtr& state, const char* signal) {
  return Subscription(state->bus, g_dbus_connection_signal_subscribe(
                                      state->bus.get(), bus_name, shortcuts_interface, signal, object_path,
                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_key_signal, box(state), free_box));
}

void on_version(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<WeakState> weak(static_cast<WeakState*>(data));
  gtk::ErrorSlot error;
  gtk::VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  StatePtr state = weak->lock();
  if (!state || g_cancellable_is_cancelled(state->cancellable.get())) return;
  guint32 version = 0;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    gtk::VariantPtr owned(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) version = g_variant_get_uint32(value);
  }
  if (version == 0) {
    stop(*state, std::string("the desktop offers no global-shortcut portal") +
                     (reply ? "" : std::string(" (") + error.message() + ")"));
    return;
  }
  state->activated = subscribe_key(state, "Activated");
  state->deactivated = subscribe_key(state, "Deactivated");
  state->phase = Phase::idle;
  follow_wanted(state);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<WeakState> weak(static_cast<WeakState*>(data));
  gtk::ErrorSlot error;
  auto bus = gtk::adopt(g_bus_get_finish(result, error.out()));
  StatePtr state = weak->lock();
  if (!state || g_cancellable_is_cancelled(state->cancellable.get())) return;
  if (!bus) {
    stop(*state, std::string("no session bus for the desktop's shortcut portal (") + error.message() + ")");
    return;
  }
  state->bus = std::move(bus);
  g_dbus_connection_call(state->bus.get(), bus_name, object_path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", shortcuts_interface, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, call_timeout(*state), state->cancellable.get(), on_version,
                         box(state));
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

struct Shortcuts {
  StatePtr state;
};

void ShortcutsDeleter::operator()(Shortcuts* shortcuts) const {
  if (!shortcuts) return;
  State& state = *shortcuts->state;
  g_cancellable_cancel(state.cancellable.get());
  state.held.clear();  // nobody to tell at the end
  close_session(state);
  state.response.reset();
  state.answer_timer.reset();
  state.release_idle.reset();
  state.closed.reset();
  state.activated.reset();
  state.deactivated.reset();
  delete shortcuts;
}

bool wayland_session() {
  if (is_set("WAYLAND_DISPLAY")) return true;
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return type && std::strcmp(type, "wayland") == 0;
}

std::string trigger(std::uint32_t modifiers, std::string_view key_name) {
  // The modifier_* bits: shift 1, control 2, alt 4, super 8.
  static constexpr std::pair<std::uint32_t, const char*> names[] = {
      {2, "CTRL"}, {4, "ALT"}, {1, "SHIFT"}, {8, "LOGO"}};
  std::string out;
  for (const auto& [bit, name] : names) {
    if (modifiers & bit) {
      out += name;
      out += '+';
    }
  }
  out += key_name;
  return out;
}

ShortcutsPtr start(Sinks sinks, Waits waits) {
  auto state = std::make_shared<State>();
  state->sinks = std::move(sinks);
  state->waits = waits;
  state->self = state;
  g_bus_get(G_BUS_TYPE_SESSION, state->cancellable.get(), on_bus, box(state));
  return ShortcutsPtr(new Shortcuts{std::move(state)});
}

void set_shortcuts(Shortcuts& shortcuts, std::vector<Shortcut> set) {
  StatePtr& state = shortcuts.state;
  if (set == state->wanted) return;
  state->wanted = std::move(set);
  follow_wanted(state);
}

bool is_bound(const Shortcuts& shortcuts, std::string_view id) {
  const State& state = *shortcuts.state;
  if (state.phase != Phase::bound) return false;
  for (const std::string& bound : state.bound_ids) {
    if (bound == id) return true;
  }
  return false;
}

}  // namespace kestrin::framework::portal
