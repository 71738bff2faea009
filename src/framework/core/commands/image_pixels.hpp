// What the image group decides about image data before and after a platform's decoder: which
// formats it takes (told by their signatures, never by whichever loaders the system happens to
// have), and the decoder's rows (padded, with or without alpha) packed as a resource's RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "framework/core/commands/image_resources.hpp"

namespace kestrin::framework::commands {

enum class ImageFormat { png, jpeg };

// The format the data's signature names; none for anything but PNG and JPEG.
std::optional<ImageFormat> image_format(std::span<const std::uint8_t> bytes);
std::string_view format_name(ImageFormat format);  // "png", "jpeg"

// A decoded image as a decoder lays it out: 8-bit RGB or RGBA rows, `stride` bytes apart.
struct PixelRows {
  std::uint32_t width = 0, height = 0;
  std::size_t stride = 0;
  int channels = 0;
  const std::uint8_t* pixels = nullptr;
};

// The rows as tight RGBA, opaque where they had no alpha; an error for any other layout.
Result<Image> tight_rgba(const PixelRows& rows);

}  // namespace kestrin::framework::commands
