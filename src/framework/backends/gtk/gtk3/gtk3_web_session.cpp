// The run's web data on WebKitGTK 4.1: the web context on a website data manager (web_data.hpp).
#include "framework/backends/gtk/web_data.hpp"

#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"

namespace kestrin::framework {

gtk::GObjectPtr<gtk::WebSession> new_site_web_session(const std::string& identifier) {
  gtk::CharsPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  gtk::CharsPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  make_web_data_private(data_dir.get(), cache_dir.get());
  auto manager = gtk::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  keep_cookies(webkit_website_data_manager_get_cookie_manager(manager.get()), data_dir.get());
  auto web_context = new_site_web_context(manager.get());
  start_sandbox_check(web_context.get());
  return web_context;
}

}  // namespace kestrin::framework
