// A folder only its owner may open: the shell's web data and web cache folders, which hold what
// the site left behind (its cookies, storage and cached pages). Any thread.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace kestrin::framework {

enum class PrivateFolderOutcome {
  created,    // made 0700, with any missing parent folders (0700 too, as for a user's data folders)
  kept,       // there already, with no access for the group or others
  tightened,  // there already with group or other access, which is taken away
};

// Makes the folder private to the running user: created when missing, its group and other access
// taken away when it has any. Only the folder itself changes; parents that exist are left as they
// are. Refused, with the reason as a sentence about the folder: a path that is not a folder, a
// symbolic link to a folder that others may open (the link's target is not the shell's to change),
// a folder of another account, or one that cannot be created or changed.
Result<PrivateFolderOutcome> make_private_folder(const std::filesystem::path& folder);

}  // namespace kestrin::framework
