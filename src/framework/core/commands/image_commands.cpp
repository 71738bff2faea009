#include "framework/core/commands/image_commands.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "framework/core/commands/args.hpp"

namespace kestrin::framework::commands {
namespace {

CommandResult stored(ResourceTable& resources, Result<Image> image) {
  if (!image) return fail(image.error());
  return nlohmann::json(add_resource(resources, std::move(image).value()));
}

}  // namespace

Result<NewImageRequest> read_new_image(const nlohmann::json& args) {
  auto rgba = bytes_arg(args, "rgba");
  if (!rgba) return fail(rgba.error());
  auto width = natural_arg(args, "width");
  if (!width) return fail(width.error());
  auto height = natural_arg(args, "height");
  if (!height) return fail(height.error());
  return NewImageRequest{std::move(rgba).value(), *width, *height};
}

Result<void> check_regular_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail("cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file: " + path);
  return success();
}

Result<const Image*> read_image(const ResourceTable& resources, const nlohmann::json& args) {
  auto rid = natural_arg(args, "rid");
  if (!rid) return fail(rid.error());
  const Image* image = find_image(resources, *rid);
  if (!image) return fail("unknown resource id " + std::to_string(*rid));
  return image;
}

Service image_service(ResourceTable& resources, ImageOperations operations) {
  Service group;
  group.name = "image";
  ResourceTable* table = &resources;
  group.commands["new"] = [table](CommandCall& call) -> CommandResult {
    auto request = read_new_image(call.args);
    if (!request) return fail(request.error());
    return stored(*table, image_from_rgba(std::move(request->rgba), request->width, request->height));
  };
  group.commands["from_bytes"] = [table, decode = operations.decode](CommandCall& call) -> CommandResult {
    auto bytes = bytes_arg(call.args, "bytes");
    if (!bytes) return fail(bytes.error());
    return stored(*table, decode(*bytes));
  };
  group.commands["from_path"] = [table, operations](CommandCall& call) -> CommandResult {
    auto path = text_arg(call.args, "path");
    if (!path) return fail(path.error());
    auto regular = check_regular_file(*path);
    if (!regular) return fail(regular.error());
    auto bytes = operations.read_file(*path);
    if (!bytes) return fail(bytes.error());
    return stored(*table, operations.decode(*bytes));
  };
  group.commands["rgba"] = [table](CommandCall& call) -> CommandResult {
    auto image = read_image(*table, call.args);
    if (!image) return fail(image.error());
    return nlohmann::json((*image)->rgba);
  };
  group.commands["size"] = [table](CommandCall& call) -> CommandResult {
    auto image = read_image(*table, call.args);
    if (!image) return fail(image.error());
    return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
  };
  return group;
}

Service resources_service(ResourceTable& resources) {
  Service group;
  group.name = "resources";
  group.commands["close"] = [table = &resources](CommandCall& call) -> CommandResult {
    auto rid = natural_arg(call.args, "rid");
    if (!rid) return fail(rid.error());
    auto closed = close_resource(*table, *rid);
    if (!closed) return fail(closed.error());
    return nlohmann::json(nullptr);
  };
  return group;
}

}  // namespace kestrin::framework::commands
