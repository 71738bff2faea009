// plugin:image|… and plugin:resources|…: images held as resources, answered by resource id.
//   new {rgba: [byte…], width, height}  → rid
//   from_bytes {bytes: [byte…]}         → rid   (PNG or JPEG data)
//   from_path {path}                    → rid   (a PNG or JPEG file)
//   rgba {rid}                          → [byte…] (RGBA, rows top to bottom)
//   size {rid}                          → {width, height}
//   resources close {rid}               → null
// The command tables, argument checks and answers are here, on an explicit resource table; the
// platform reads files and decodes image data. No platform type (from_path's file check is
// POSIX's). Main thread (the table has no lock).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/commands/image_resources.hpp"

namespace kestrin::framework::commands {

struct ImageOperations {
  std::function<Result<Image>(std::span<const std::uint8_t> bytes)> decode;  // PNG or JPEG data
  std::function<Result<std::vector<std::uint8_t>>(const std::string& path)> read_file;  // all of a regular file
};

Service image_service(ResourceTable& resources, ImageOperations operations);
Service resources_service(ResourceTable& resources);

// new {rgba, width, height}: the pixels as given (their count is checked when the image is made).
struct NewImageRequest {
  std::vector<std::uint8_t> rgba;
  std::uint64_t width = 0, height = 0;
};
Result<NewImageRequest> read_new_image(const nlohmann::json& args);

// from_path reads regular files only: devices and pipes could block the main thread or never
// end. The error names the path: "cannot read <path>: <reason>", "not a regular file: <path>".
Result<void> check_regular_file(const std::string& path);

// {rid} naming an image the table holds.
Result<const Image*> read_image(const ResourceTable& resources, const nlohmann::json& args);

}  // namespace kestrin::framework::commands
