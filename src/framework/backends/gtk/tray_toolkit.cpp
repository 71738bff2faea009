// The GTK backend's part of the tray (backends/linux/tray exports the icons over GIO): the icon's
// menu popped up as this toolkit pops menus up, and menu item icons encoded as PNG with
// gdk-pixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/groups/image_files.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"

namespace kestrin::framework {

namespace {

std::vector<std::uint8_t> png_of(const Image& image) {
  auto pixbuf = pixbuf_of(image);
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) return {};
  gtk::CharsPtr owned(buffer);
  return std::vector<std::uint8_t>(owned.get(), owned.get() + size);
}

}  // namespace

namespace gtk {

TrayToolkit gtk_tray_toolkit() {
  return TrayToolkit{popup_tray_menu, png_of};
}

}  // namespace gtk

void tray_menus_changed(const AppHandle& app, std::uint64_t root) { gtk::backend_of(app).sni_tray.menus_changed(app, root); }

}  // namespace kestrin::framework
