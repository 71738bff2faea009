// plugin:image|… on GTK: the portable command table (framework/commands/image_commands.hpp) on
// the application's resource table, decoding with gdk-pixbuf.
#include "framework/commands/image_commands.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/groups/image_files.hpp"

namespace kestrin::framework {

Service image_group(ResourceTable& resources) { return commands::image_service(resources, {decode_image, read_file}); }

}  // namespace kestrin::framework
