// The web context's memory settings (web_memory.hpp).
#include "framework/backends/gtk/web_memory.hpp"

namespace kestrin::framework {
namespace {

// The web processes inherit the environment. JavaScriptCore starts a marker thread per core (8 on
// a large machine); on one site's small heap the extra ones mostly spin while the collector waits
// for them, several times the collection's own work. Two keep marking parallel for a large heap.
constexpr const char* collector_markers_variable = "JSC_numberOfGCMarkers";
constexpr const char* collector_markers = "2";

// Every poll reads the web process's whole memory map (about 9 ms of CPU for one site's process);
// the default polls every 30 s all day. The machine's own memory pressure still reaches the web
// processes at once through the UI process's monitor; only the process's own limit is looked at
// less often.
constexpr double footprint_poll_seconds = 120.0;

bool collector_markers_set = false;

using MemoryPressureSettingsPtr = gtk::Handle<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

}  // namespace

void size_web_collectors() {
  if (g_getenv(collector_markers_variable)) return;
  collector_markers_set = g_setenv(collector_markers_variable, collector_markers, TRUE);
}

const char* collector_variable_set_by_shell() {
  return collector_markers_set ? collector_markers_variable : nullptr;
}

#if KESTRIN_GTK4
gtk::GObjectPtr<WebKitWebContext> new_site_web_context() {
  MemoryPressureSettingsPtr pressure(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(pressure.get(), footprint_poll_seconds);
  // The network process keeps WebKit's default: no periodic check of its own footprint.
  auto context = gtk::adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure.get(), nullptr)));
#else
gtk::GObjectPtr<WebKitWebContext> new_site_web_context(WebKitWebsiteDataManager* manager) {
  MemoryPressureSettingsPtr pressure(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(pressure.get(), footprint_poll_seconds);
  auto context = gtk::adopt(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                            "memory-pressure-settings", pressure.get(), nullptr)));
#endif
  // The document browser's smaller memory cache, with the disk cache behind it, still serves the
  // site's repeat loads of its scripts and images; the web browser's keeps far more decoded
  // resources alive over a day of pages (the document viewer's none, nor a disk cache).
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  return context;
}

}  // namespace kestrin::framework
