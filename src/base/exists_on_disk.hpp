// Whether a path names something on disk. Any thread.
#pragma once

#include <filesystem>

namespace kestrin {

// A name is taken when anything is there, a link that points nowhere included: a file created
// there would be written through that link.
bool exists_on_disk(const std::filesystem::path& path);

}  // namespace kestrin
