#include "shell/setup.hpp"

#include "fn_key/listen.hpp"
#include "framework/api/app.hpp"
#include "shell/download_hook.hpp"
#include "shell/main_definition.hpp"
#include "shell/quick_panel.hpp"
#include "shell/run.hpp"

namespace kestrin {

Result<void> setup(const framework::AppHandle& app, const url::Url& site_for_downloads,
                   const url::Url& site_for_quick) {
  const framework::WindowDefinition* found = find_main_definition(framework::context(app).windows);
  if (!found) stop("a main window (label \"main\") is expected in the configuration");
  framework::WindowDefinition definition = *found;

  auto downloads = framework::downloads_folder(app);
  if (!downloads) return fail(downloads.error());

  auto main = framework::create_window(app, definition, download_hook(site_for_downloads, *downloads));
  if (!main) return fail(main.error());

  Result<void> panel = create_quick_panel(app, site_for_quick);
  if (!panel) return panel;

  fn_key::listen(app);
  return success();
}

}  // namespace kestrin
