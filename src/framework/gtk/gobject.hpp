// Owning wrappers for GLib/GObject handles: adopt() a reference you were given, ref() one you
// borrow. Nothing here is used outside src/framework/gtk.
#pragma once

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

 private:
  GError* error_ = nullptr;
};

}  // namespace kestrin::framework::gtk
