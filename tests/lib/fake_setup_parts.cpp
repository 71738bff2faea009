// Stand-ins for what the setup step calls besides the window functions: the configuration, the
// Downloads lookup, the main window's creation with its download hook, the Fn-key listener and
// the start failure. Each records itself in the same call log, so the order of the steps shows.
#include <stdexcept>
#include <string>

#include "fake_framework.hpp"
#include "fn_key/listen.hpp"
#include "framework/downloads_folder.hpp"
#include "lib/download_hook.hpp"
#include "lib/run.hpp"

namespace kestrin::framework {

const Context& context(const AppHandle&) { return testing::fake().context; }

Result<std::filesystem::path> downloads_folder() {
  testing::fake().calls.push_back("downloads lookup");
  if (testing::fake().failing.count("downloads")) return fail("unknown path");
  return testing::fake().downloads;
}

Result<Window> create_window(const AppHandle& app, const WindowDefinition& definition, DownloadHook hook) {
  testing::fake().calls.push_back("create " + definition.label + " from its definition" +
                                  (hook ? ", with its download hook" : ""));
  if (testing::fake().failing.count("create " + definition.label)) return fail("create failed");
  testing::fake().windows.insert(definition.label);
  return Window{app, definition.label};
}

}  // namespace kestrin::framework

namespace kestrin {

framework::DownloadHook download_hook(url::Url, std::filesystem::path downloads) {
  testing::fake().calls.push_back("download hook for " + downloads.string());
  return [](const framework::WebViewRef&, framework::DownloadEvent&) { return false; };
}

void stop(const std::string& message) {
  testing::fake().calls.push_back("stop: " + message);
  throw testing::Stopped{};
}

namespace fn_key {

void listen(const framework::AppHandle&) { testing::fake().calls.push_back("listen"); }

}  // namespace fn_key
}  // namespace kestrin
