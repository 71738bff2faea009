// The run's web data on WebKitGTK 6.0: one network session (web_data.hpp).
#include "framework/backends/gtk/web_data.hpp"

namespace kestrin::framework {

gtk::GObjectPtr<gtk::WebSession> new_site_web_session(const std::string& identifier) {
  gtk::CharsPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  gtk::CharsPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  make_web_data_private(data_dir.get(), cache_dir.get());
  auto session = gtk::adopt(webkit_network_session_new(data_dir.get(), cache_dir.get()));
  keep_cookies(webkit_network_session_get_cookie_manager(session.get()), data_dir.get());
  return session;
}

}  // namespace kestrin::framework
