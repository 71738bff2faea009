#include "framework/core/commands/image_pixels.hpp"

#include <algorithm>
#include <array>

namespace kestrin::framework::commands {
namespace {

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 3> jpeg_signature{0xff, 0xd8, 0xff};

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

std::optional<ImageFormat> image_format(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, png_signature)) return ImageFormat::png;
  if (starts_with(bytes, jpeg_signature)) return ImageFormat::jpeg;
  return std::nullopt;
}

std::string_view format_name(ImageFormat format) { return format == ImageFormat::png ? "png" : "jpeg"; }

Result<Image> tight_rgba(const PixelRows& rows) {
  if (rows.channels != 3 && rows.channels != 4) return fail("unsupported pixel format");
  const std::size_t channels = std::size_t(rows.channels);
  if (rows.height > 0 && (!rows.pixels || rows.stride < std::size_t(rows.width) * channels))
    return fail("unsupported pixel format");
  Image image;
  image.width = rows.width;
  image.height = rows.height;
  image.rgba.reserve(std::size_t(image.width) * image.height * 4);
  for (std::size_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = rows.pixels + y * rows.stride;
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::uint8_t* pixel = row + x * channels;
      image.rgba.insert(image.rgba.end(), pixel, pixel + 3);
      image.rgba.push_back(channels == 4 ? pixel[3] : 0xff);
    }
  }
  return image;
}

}  // namespace kestrin::framework::commands
