// The setup step, run once on the main thread when the event loop is ready.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin {

// Main window with its download hook, then the quick panel, then the Fn-key listener.
Result<void> setup(const framework::AppHandle& app, const url::Url& site_for_downloads,
                   const url::Url& site_for_quick);

}  // namespace kestrin
