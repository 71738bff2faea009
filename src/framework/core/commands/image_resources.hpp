// Images that pages hold as resources: 8-bit RGBA pixels kept in a table under resource ids that
// pages pass back; menus and tray icons draw their ids from the same table. No platform type
// (decoding PNG and JPEG data is the platform's: gtk/groups/image_files.hpp). The application's
// table is in its record (core/menus/menu_state.hpp). Main thread: a table has no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace kestrin::framework {

struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, no padding
};

// Resource ids start at 1 and are never reused within a run, so a stale id never names a newer
// resource.
struct ResourceTable {
  std::map<std::uint64_t, Image> images;
  std::uint64_t next_id = 1;
  // The other kinds of resource that draw their ids from this table (menus, tray icons): each
  // closer frees the resource if it holds the id, and says whether it did.
  std::vector<std::function<bool(std::uint64_t)>> closers;
};

std::uint64_t add_resource(ResourceTable& table, Image image);
// null for an id the table does not hold
const Image* find_image(const ResourceTable& table, std::uint64_t rid);
// Frees the resource, of whatever kind; an unknown id is the error "unknown resource id <rid>".
Result<void> close_resource(ResourceTable& table, std::uint64_t rid);

// Checks that `rgba` holds exactly width × height pixels.
Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height);

}  // namespace kestrin::framework
