// plugin:image|… and plugin:resources|…: images held as resources, answered by resource id.
//   new {rgba: [byte…], width, height}  → rid
//   from_bytes {bytes: [byte…]}         → rid   (PNG or JPEG data)
//   from_path {path}                    → rid   (a PNG or JPEG file)
//   rgba {rid}                          → [byte…] (RGBA, rows top to bottom)
//   size {rid}                          → {width, height}
//   resources close {rid}               → null
#include <string>

#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/groups/image_resources.hpp"

namespace kestrin::framework {
namespace {

// A whole number ≥ 0, however the JSON value holds it (parsed text gives unsigned, code signed).
bool is_natural(const nlohmann::json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

Result<std::uint64_t> unsigned_arg(const nlohmann::json& args, const char* name) {
  if (!args.contains(name) || !is_natural(args[name]))
    return fail(std::string("invalid args: ") + name + " must be a non-negative integer");
  return args[name].get<std::uint64_t>();
}

// Byte arrays arrive as JSON arrays of numbers (a page sends Array.from(uint8Array)).
Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, const char* name) {
  std::string invalid = std::string("invalid args: ") + name + " must be an array of bytes";
  if (!args.contains(name) || !args[name].is_array()) return fail(invalid);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(args[name].size());
  for (const nlohmann::json& item : args[name]) {
    if (!is_natural(item) || item.get<std::uint64_t>() > 255) return fail(invalid);
    bytes.push_back(std::uint8_t(item.get<std::uint64_t>()));
  }
  return bytes;
}

CommandResult stored(Result<Image> image) {
  if (!image) return fail(image.error());
  return nlohmann::json(add_resource(resource_table(), std::move(image).value()));
}

Result<const Image*> image_arg(const nlohmann::json& args) {
  auto rid = unsigned_arg(args, "rid");
  if (!rid) return fail(rid.error());
  const Image* image = find_image(resource_table(), *rid);
  if (!image) return fail("unknown resource id " + std::to_string(*rid));
  return image;
}

CommandResult new_image(CommandCall& call) {
  auto rgba = bytes_arg(call.args, "rgba");
  if (!rgba) return fail(rgba.error());
  auto width = unsigned_arg(call.args, "width");
  if (!width) return fail(width.error());
  auto height = unsigned_arg(call.args, "height");
  if (!height) return fail(height.error());
  return stored(image_from_rgba(std::move(rgba).value(), *width, *height));
}

CommandResult from_bytes(CommandCall& call) {
  auto bytes = bytes_arg(call.args, "bytes");
  if (!bytes) return fail(bytes.error());
  return stored(decode_image(*bytes));
}

CommandResult from_path(CommandCall& call) {
  if (!call.args.contains("path") || !call.args["path"].is_string())
    return fail("invalid args: path must be a string");
  return stored(read_image_file(call.args["path"].get<std::string>()));
}

CommandResult rgba(CommandCall& call) {
  auto image = image_arg(call.args);
  if (!image) return fail(image.error());
  return nlohmann::json((*image)->rgba);
}

CommandResult size(CommandCall& call) {
  auto image = image_arg(call.args);
  if (!image) return fail(image.error());
  return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
}

CommandResult close(CommandCall& call) {
  auto rid = unsigned_arg(call.args, "rid");
  if (!rid) return fail(rid.error());
  auto closed = close_resource(resource_table(), *rid);
  if (!closed) return fail(closed.error());
  return nlohmann::json(nullptr);
}

}  // namespace

Service image_group() {
  Service group;
  group.name = "image";
  group.commands["new"] = new_image;
  group.commands["from_bytes"] = from_bytes;
  group.commands["from_path"] = from_path;
  group.commands["rgba"] = rgba;
  group.commands["size"] = size;
  return group;
}

Service resources_group() {
  Service group;
  group.name = "resources";
  group.commands["close"] = close;
  return group;
}

}  // namespace kestrin::framework
