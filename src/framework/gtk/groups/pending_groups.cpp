// Groups whose commands are filled in by their own files.
#include "framework/gtk/builtin_groups.hpp"

namespace kestrin::framework {

Service image_group() { return Service{"image", {}, {}, {}, {}}; }
Service resources_group() { return Service{"resources", {}, {}, {}, {}}; }
Service path_group() { return Service{"path", {}, {}, {}, {}}; }
Service webview_group() { return Service{"webview", {}, {}, {}, {}}; }
Service window_group() { return Service{"window", {}, {}, {}, {}}; }

}  // namespace kestrin::framework
