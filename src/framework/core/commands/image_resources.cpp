#include "framework/core/commands/image_resources.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace kestrin::framework {

std::uint64_t add_resource(ResourceTable& table, Image image) {
  std::uint64_t rid = table.next_id++;
  table.images.emplace(rid, std::move(image));
  return rid;
}

const Image* find_image(const ResourceTable& table, std::uint64_t rid) {
  auto it = table.images.find(rid);
  return it == table.images.end() ? nullptr : &it->second;
}

Result<void> close_resource(ResourceTable& table, std::uint64_t rid) {
  if (table.images.erase(rid) != 0) return success();
  for (const auto& closer : table.closers) {
    if (closer(rid)) return success();
  }
  return fail("unknown resource id " + std::to_string(rid));
}

Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height) {
  if (width > UINT32_MAX || height > UINT32_MAX) return fail("image too large");
  // Both factors fit in 32 bits, so the product and its fourfold fit in 64.
  std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected)
    return fail("invalid rgba: " + std::to_string(rgba.size()) + " bytes for a " + std::to_string(width) + "x" +
                std::to_string(height) + " image, expected " + std::to_string(expected));
  Image image;
  image.width = std::uint32_t(width);
  image.height = std::uint32_t(height);
  image.rgba = std::move(rgba);
  return image;
}

}  // namespace kestrin::framework
