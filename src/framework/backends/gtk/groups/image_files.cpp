#include "framework/backends/gtk/groups/image_files.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/core/commands/image_pixels.hpp"

namespace kestrin::framework {
namespace {

// Pixbufs pad their rows and may have no alpha channel; resources are tight RGBA.
Result<Image> rgba_of(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return fail("unsupported pixel format");
  return commands::tight_rgba({std::uint32_t(gdk_pixbuf_get_width(pixbuf)), std::uint32_t(gdk_pixbuf_get_height(pixbuf)),
                               std::size_t(gdk_pixbuf_get_rowstride(pixbuf)), gdk_pixbuf_get_n_channels(pixbuf),
                               gdk_pixbuf_read_pixels(pixbuf)});
}

}  // namespace

Result<Image> decode_image(std::span<const std::uint8_t> bytes) {
  std::optional<commands::ImageFormat> format = commands::image_format(bytes);
  if (!format) return fail("unsupported image format: expected PNG or JPEG");
  gtk::ErrorSlot error;
  const std::string type(commands::format_name(*format));
  auto loader = gtk::adopt(gdk_pixbuf_loader_new_with_type(type.c_str(), error.out()));
  if (!loader) return fail(std::string("cannot decode image: ") + error.message());
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
  std::string message = written ? "" : error.message();
  // A loader must be closed even after a failed write; closing is also what reports truncated data.
  bool closed = gdk_pixbuf_loader_close(loader.get(), error.out());
  if (written && !closed) message = error.message();
  if (!written || !closed) return fail("cannot decode image: " + message);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return fail("cannot decode image: no image in the data");
  return rgba_of(pixbuf);
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  gtk::ErrorSlot error;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, error.out()))
    return fail(error.message());
  gtk::CharsPtr owned(contents);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(owned.get());
  return std::vector<std::uint8_t>(bytes, bytes + length);
}

gtk::GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
  if (image.width == 0 || image.height == 0) return {};
  // The pixbuf holds its own reference to the copied bytes.
  gtk::BytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return gtk::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, int(image.width),
                                              int(image.height), int(image.width) * 4));
}

}  // namespace kestrin::framework
