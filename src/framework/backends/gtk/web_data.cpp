// The web data's folders and cookies (web_data.hpp).
#include "framework/backends/gtk/web_data.hpp"

#include <cstdio>
#include <string>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/core/web_data/private_folder.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* cookie_file = "cookies.sqlite";

void make_private(const char* folder, const char* what) {
  // Without a home folder (HOME set but empty) GLib names folders relative to wherever the shell
  // was started; nothing is created there on the web data's behalf.
  if (!g_path_is_absolute(folder)) return;
  auto made = make_private_folder(folder);
  if (made) return;
  std::fprintf(stderr, "kestrin: the %s is not made private: %s\n", what, made.error().c_str());
  std::fflush(stderr);
}

}  // namespace

void make_web_data_private(const char* data_folder, const char* cache_folder) {
  make_private(data_folder, "web data folder");
  make_private(cache_folder, "web cache folder");
}

void keep_cookies(WebKitCookieManager* cookies, const char* data_folder) {
  gtk::CharsPtr file(g_build_filename(data_folder, cookie_file, nullptr));
  webkit_cookie_manager_set_persistent_storage(cookies, file.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace kestrin::framework
