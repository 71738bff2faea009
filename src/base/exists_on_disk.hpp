// Whether a path names something on disk. Any thread.
#pragma once

#include <filesystem>

namespace kestrin {

// Whether the path's metadata can be read, following links: a link that points nowhere, or
// metadata that cannot be read for any reason, counts as nothing there (the callers that create
// files there do so exclusively, so a dangling link is refused at creation, not here).
bool exists_on_disk(const std::filesystem::path& path);

}  // namespace kestrin
