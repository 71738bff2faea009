// Image files read with GLib and PNG and JPEG data decoded with gdk-pixbuf into the RGBA images
// that pages hold as resources, and resources drawn back into pixbufs for menus and tray icons.
// Needs gdk-pixbuf only, no display. Main thread.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/core/commands/image_resources.hpp"

namespace kestrin::framework {

// PNG or JPEG data, told by its signature; other formats are refused rather than handed to
// whichever loader the system happens to have.
Result<Image> decode_image(std::span<const std::uint8_t> bytes);
// All of the file's bytes (the image group checks that it is a regular file first).
Result<std::vector<std::uint8_t>> read_file(const std::string& path);

// The image as a pixbuf sharing nothing with it; null for an empty image.
gtk::GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image);

}  // namespace kestrin::framework
