// Owners of GLib and GIO handles, for every Linux backend and what they share: adopt() a GObject
// reference you were given, ref() one you borrow; Handle<T, release> and its aliases for plain C
// resources that are not GObjects; SignalConnection for a handler owned by an object;
// connect_owned() for a handler that owns its data. The toolkit's own handles are added by each
// backend (gtk/gobject.hpp). Nothing here is used outside src/framework/backends. Threads: the
// thread that owns the objects (the main thread for GTK's).
#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <utility>

namespace kestrin::framework::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  GObjectPtr(const GObjectPtr& other) : p_(other.p_) {
    if (p_) g_object_ref(p_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~GObjectPtr() {
    if (p_) g_object_unref(p_);
  }

  // Takes over a transfer-full reference (a floating one is sunk).
  static GObjectPtr adopt(T* p) {
    GObjectPtr out;
    if (p && g_object_is_floating(p)) g_object_ref_sink(p);
    out.p_ = p;
    return out;
  }
  // Adds a reference to a borrowed (transfer-none) pointer.
  static GObjectPtr ref(T* p) {
    GObjectPtr out;
    if (p) out.p_ = static_cast<T*>(g_object_ref(p));
    return out;
  }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T>
GObjectPtr<T> adopt(T* p) { return GObjectPtr<T>::adopt(p); }
template <class T>
GObjectPtr<T> ref(T* p) { return GObjectPtr<T>::ref(p); }

// A unique owner for plain C resources released by a function.
template <class T, void (*release)(T*)>
struct Deleter {
  void operator()(T* p) const {
    if (p) release(p);
  }
};
template <class T, void (*release)(T*)>
using Handle = std::unique_ptr<T, Deleter<T, release>>;

inline void free_chars(char* p) { g_free(p); }
using CharsPtr = Handle<char, free_chars>;
// A NULL-ended array of strings, freed with its strings.
inline void free_strv(char** p) { g_strfreev(p); }
using StrvPtr = Handle<char*, free_strv>;

// A list whose items someone else owns ("transfer container").
using ListPtr = Handle<GList, g_list_free>;
// A list of strings that are freed with it ("transfer full").
inline void free_string_list(GSList* p) { g_slist_free_full(p, g_free); }
using StringSListPtr = Handle<GSList, free_string_list>;
using BytesPtr = Handle<GBytes, g_bytes_unref>;
using VariantPtr = Handle<GVariant, g_variant_unref>;
using VariantIterPtr = Handle<GVariantIter, g_variant_iter_free>;
inline void unref_node_info(GDBusNodeInfo* info) { g_dbus_node_info_unref(info); }
using NodeInfoPtr = Handle<GDBusNodeInfo, unref_node_info>;  // bus interface descriptions

// A GDestroyNotify that deletes a T made with new.
template <class T>
void delete_as(gpointer p) {
  delete static_cast<T*>(p);
}

// Attaches `data` to `object` under `key`, deleted with the object (or when the key is set
// again); answers the data for the caller's set-up.
template <class T>
T* attach_owned(gpointer object, const char* key, std::unique_ptr<T> data) {
  T* raw = data.get();
  g_object_set_data_full(static_cast<GObject*>(object), key, data.release(), delete_as<T>);
  return raw;
}

// Connects `handler` with `data` that the handler owns: the data is deleted when the handler
// goes (disconnected, or with its sender).
template <class Data>
gulong connect_owned(gpointer sender, const char* signal, GCallback handler, std::unique_ptr<Data> data,
                     GConnectFlags flags = GConnectFlags(0)) {
  return g_signal_connect_data(sender, signal, handler, data.release(),
                               +[](gpointer p, GClosure*) { delete static_cast<Data*>(p); }, flags);
}

// A signal handler owned by an object: disconnected when the connection goes, unless the sender
// went first (it holds the sender weakly).
class SignalConnection {
 public:
  SignalConnection() { g_weak_ref_init(&sender_, nullptr); }
  SignalConnection(gpointer sender, gulong id) : id_(id) { g_weak_ref_init(&sender_, sender); }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept : SignalConnection() { take(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      take(other);
    }
    return *this;
  }
  ~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&sender_);
  }

  void disconnect() {
    if (id_ == 0) return;
    if (gpointer sender = g_weak_ref_get(&sender_)) {
      if (g_signal_handler_is_connected(sender, id_)) g_signal_handler_disconnect(sender, id_);
      g_object_unref(sender);
    }
    id_ = 0;
    g_weak_ref_set(&sender_, nullptr);
  }
  explicit operator bool() const { return id_ != 0; }

 private:
  void take(SignalConnection& other) {
    gpointer sender = g_weak_ref_get(&other.sender_);
    g_weak_ref_set(&sender_, sender);
    if (sender) g_object_unref(sender);
    id_ = std::exchange(other.id_, 0);
    g_weak_ref_set(&other.sender_, nullptr);
  }

  GWeakRef sender_;
  gulong id_ = 0;
};

// GError out-parameter that frees on scope exit.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() { g_clear_error(&error_); }
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }
  const GError* get() const { return error_; }

 private:
  GError* error_ = nullptr;
};

}  // namespace kestrin::framework::gtk
