// plugin:image|… and plugin:resources|… on GTK: the portable command tables
// (framework/commands/image_commands.hpp) on the process's resource table, decoding with
// gdk-pixbuf.
#include "framework/commands/image_commands.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/groups/image_files.hpp"

namespace kestrin::framework {

Service image_group() {
  return commands::image_service(resource_table(), {decode_image, read_file});
}

Service resources_group() { return commands::resources_service(resource_table()); }

}  // namespace kestrin::framework
