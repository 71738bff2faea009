// The front's quick way to the running shell (direct_activate.hpp).
#include "framework/backends/linux/front/direct_activate.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/backends/linux/glib_owners.hpp"

namespace kestrin::framework::front {
namespace {

using gtk::GObjectPtr;
using gtk::VariantPtr;

void free_bytes(guchar* p) { g_free(p); }
void unref_byte_array(GByteArray* p) { g_byte_array_unref(p); }
void free_error(GError* p) { g_error_free(p); }
using BlobPtr = gtk::Handle<guchar, free_bytes>;
using ByteArrayPtr = gtk::Handle<GByteArray, unref_byte_array>;
using ErrorPtr = gtk::Handle<GError, free_error>;

struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

// The socket named by the first unix:path= or unix:abstract= entry of the address; false when the
// address names none (another transport, or keys this way does not read).
bool socket_address(const char* address, sockaddr_un& out, socklen_t& length) {
  const char* entry = address;
  if (strncmp(entry, "unix:", 5) != 0) return false;
  entry += 5;
  bool abstract = false;
  if (strncmp(entry, "path=", 5) == 0) {
    entry += 5;
  } else if (strncmp(entry, "abstract=", 9) == 0) {
    abstract = true;
    entry += 9;
  } else {
    return false;
  }
  memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
  size_t at = abstract ? 1 : 0;  // an abstract name starts with a NUL byte
  for (const char* c = entry; *c && *c != ',' && *c != ';'; ++c) {
    char byte = *c;
    if (byte == '%') {  // the address's escaping: %XX
      int high = g_ascii_xdigit_value(c[1]);
      int low = high >= 0 ? g_ascii_xdigit_value(c[2]) : -1;
      if (low < 0) return false;
      byte = static_cast<char>(high * 16 + low);
      c += 2;
    }
    if (at >= sizeof out.sun_path - 1) return false;
    out.sun_path[at++] = byte;
  }
  if (at == (abstract ? 1u : 0u)) return false;
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at);
  return true;
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool send_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t sent = send(fd, p, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    p += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Reads what has arrived into `buffer` (at most its room), waiting until `deadline`.
ssize_t receive(int fd, GByteArray* buffer, long long deadline) {
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0) return -1;
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    guint8 chunk[4096];
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return -1;
    g_byte_array_append(buffer, chunk, static_cast<guint>(got));
    return got;
  }
}

GObjectPtr<GDBusMessage> method_call(const char* destination, const char* path, const char* interface,
                                     const char* method, GVariant* body, guint32 serial) {
  auto message = gtk::adopt(g_dbus_message_new_method_call(destination, path, interface, method));
  if (body) g_dbus_message_set_body(message.get(), body);
  g_dbus_message_set_serial(message.get(), serial);
  g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
  return message;
}

bool send_message(int fd, GDBusMessage* message) {
  gsize size = 0;
  BlobPtr blob(
      g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
  return blob && send_all(fd, blob.get(), size);
}

}  // namespace

Activation activate_directly(const char* address, const char* name, const char* object_path,
                             GVariant* platform_data, int timeout_ms) {
  VariantPtr data(g_variant_ref_sink(platform_data));
  sockaddr_un where{};
  socklen_t where_length = 0;
  if (!address || !socket_address(address, where, where_length)) return Activation::not_direct;

  Socket bus;
  bus.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bus.fd < 0) return Activation::none_answered;
  if (connect(bus.fd, reinterpret_cast<sockaddr*>(&where), where_length) != 0) return Activation::none_answered;
  const long long deadline = now_ms() + timeout_ms;

  // The bus's authentication: a NUL byte, then EXTERNAL with this process's user id (in hex
  // digits of its decimal form); the bus answers OK and its id.
  char uid[32];
  snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(getuid()));
  char auth[96] = "\0AUTH EXTERNAL ";
  size_t length = 1 + strlen(auth + 1);
  for (const char* c = uid; *c; ++c) length += static_cast<size_t>(snprintf(auth + length, sizeof auth - length, "%02x", *c));
  length += static_cast<size_t>(snprintf(auth + length, sizeof auth - length, "\r\n"));
  if (!send_all(bus.fd, auth, length)) return Activation::none_answered;

  ByteArrayPtr in(g_byte_array_new());
  const guint8* line_end = nullptr;
  while (!line_end) {
    if (receive(bus.fd, in.get(), deadline) < 0) return Activation::none_answered;
    line_end = static_cast<const guint8*>(memmem(in->data, in->len, "\r\n", 2));
  }
  if (in->len < 3 || memcmp(in->data, "OK ", 3) != 0) return Activation::none_answered;
  g_byte_array_remove_range(in.get(), 0, static_cast<guint>(line_end + 2 - in->data));

  // BEGIN, then Hello (the bus talks to no connection before it) and Activate, without waiting.
  static const char begin[] = "BEGIN\r\n";
  auto hello = method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello",
                           nullptr, 1);
  auto activate = method_call(name, object_path, "org.gtk.Application", "Activate",
                              g_variant_new("(@a{sv})", data.get()), 2);
  if (!send_all(bus.fd, begin, sizeof begin - 1) || !send_message(bus.fd, hello.get()) ||
      !send_message(bus.fd, activate.get())) {
    return Activation::none_answered;
  }

  // Messages until the answer to Activate (Hello's answer and the bus's NameAcquired come first).
  for (;;) {
    while (in->len >= 16) {
      GError* raw = nullptr;
      gssize needed = g_dbus_message_bytes_needed(in->data, in->len, &raw);
      ErrorPtr error(raw);
      if (needed <= 0) return Activation::none_answered;
      if (static_cast<gsize>(needed) > in->len) break;
      auto message = gtk::adopt(g_dbus_message_new_from_blob(in->data, static_cast<gsize>(needed),
                                                             G_DBUS_CAPABILITY_FLAGS_NONE, &raw));
      error.reset(raw);
      g_byte_array_remove_range(in.get(), 0, static_cast<guint>(needed));
      if (!message) return Activation::none_answered;
      GDBusMessageType type = g_dbus_message_get_message_type(message.get());
      bool answer = (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR);
      if (!answer) continue;
      guint32 to = g_dbus_message_get_reply_serial(message.get());
      if (to == 1 && type == G_DBUS_MESSAGE_TYPE_ERROR) return Activation::none_answered;
      if (to == 2) return type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN ? Activation::handed_over : Activation::none_answered;
    }
    if (receive(bus.fd, in.get(), deadline) < 0) return Activation::none_answered;
  }
}

}  // namespace kestrin::framework::front
