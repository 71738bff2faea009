#include "framework/core/web_data/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;

constexpr mode_t owner_only = 0700;
constexpr mode_t group_and_other = 0077;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string os_text(int error) { return std::strerror(error); }

// Parent folders that are missing are made as XDG asks for a user's data folders: 0700. A name
// that is there, whatever it is, is left to the creation below to report.
Result<void> make_missing_parents(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path at = folder.parent_path(); !at.empty(); at = at.parent_path()) {
    struct stat seen {};
    if (::lstat(at.c_str(), &seen) == 0 || errno != ENOENT) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (::mkdir(at->c_str(), owner_only) != 0 && errno != EEXIST) {
      return fail("cannot create " + quoted(*at) + ": " + os_text(errno));
    }
  }
  return {};
}

// A symbolic link in the folder's place: the shell uses what it leads to when that is already a
// private folder of this account, and otherwise changes nothing (the target is the user's).
Result<PrivateFolderOutcome> through_link(const fs::path& folder) {
  struct stat target {};
  if (::stat(folder.c_str(), &target) != 0) {
    return fail(quoted(folder) + " is a symbolic link that leads nowhere");
  }
  if (!S_ISDIR(target.st_mode)) return fail(quoted(folder) + " is a symbolic link to something other than a folder");
  if (target.st_uid != ::geteuid()) return fail(quoted(folder) + " is a symbolic link to a folder of another account");
  if ((target.st_mode & group_and_other) != 0) {
    return fail(quoted(folder) + " is a symbolic link to a folder other accounts may open; it is left as it is");
  }
  return PrivateFolderOutcome::kept;
}

}  // namespace

Result<PrivateFolderOutcome> make_private_folder(const fs::path& folder) {
  if (auto parents = make_missing_parents(folder); !parents) return fail(parents.error());
  const bool created = ::mkdir(folder.c_str(), owner_only) == 0;
  if (!created && errno != EEXIST) return fail("cannot create " + quoted(folder) + ": " + os_text(errno));

  // Opened without following a link, so the mode is changed on the folder itself and nowhere else
  // even if the name is swapped meanwhile.
  Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened) {
    const int error = errno;
    struct stat seen {};
    if (::lstat(folder.c_str(), &seen) == 0 && S_ISLNK(seen.st_mode)) return through_link(folder);
    if (error == ENOTDIR) return fail(quoted(folder) + " is not a folder");
    return fail("cannot open " + quoted(folder) + ": " + os_text(error));
  }
  struct stat seen {};
  if (::fstat(opened.get(), &seen) != 0) return fail("cannot read " + quoted(folder) + ": " + os_text(errno));
  if (seen.st_uid != ::geteuid()) return fail(quoted(folder) + " belongs to another account; it is left as it is");

  // A folder made here is exactly 0700, whatever the umask took away from its owner.
  const mode_t mode = seen.st_mode & 07777;
  const mode_t wanted = created ? owner_only : (mode & ~group_and_other);
  if (mode == wanted) return created ? PrivateFolderOutcome::created : PrivateFolderOutcome::kept;
  if (::fchmod(opened.get(), wanted) != 0) {
    return fail("cannot take group and other access away from " + quoted(folder) + ": " + os_text(errno));
  }
  return created ? PrivateFolderOutcome::created : PrivateFolderOutcome::tightened;
}

}  // namespace kestrin::framework
