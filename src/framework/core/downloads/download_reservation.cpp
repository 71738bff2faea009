#include "framework/core/downloads/download_reservation.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrin::framework {
namespace {

std::string reason_of(int error) { return std::strerror(error); }

// Creates one folder; one that is already there counts when it is a folder.
Result<void> make_one(const std::filesystem::path& folder, mode_t mode) {
  if (::mkdir(folder.c_str(), mode) == 0) return success();
  const int error = errno;
  struct stat info;
  if (error == EEXIST && ::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return success();
    return fail("cannot create the folder " + folder.string() + ": a file of that name is in the way");
  }
  return fail("cannot create the folder " + folder.string() + ": " + reason_of(error));
}

}  // namespace

Result<void> make_folder(const std::filesystem::path& folder) {
  std::filesystem::path target = folder.lexically_normal();
  if (!target.has_filename() && target.has_relative_path()) target = target.parent_path();  // "a/b/"
  std::filesystem::path prefix;
  for (const auto& part : target) {
    prefix /= part;
    if (prefix == target.root_path()) continue;
    auto made = make_one(prefix, prefix == target ? 0755 : 0700);
    if (!made) return made;
  }
  return success();
}

Reservation reserve_download(const std::function<std::optional<std::filesystem::path>()>& choose,
                             int attempts) {
  Reservation last;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::optional<std::filesystem::path> destination = choose();
    if (!destination) return {ReservationOutcome::refused, {}, {}};
    int fd;
    do {
      fd = ::open(destination->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      ::close(fd);
      return {ReservationOutcome::reserved, *destination, {}};
    }
    const int error = errno;
    last = {ReservationOutcome::failed, *destination, reason_of(error)};
    if (error == EEXIST) {
      last.reason = "every name chosen for it was taken";
      continue;  // the name was taken since it was chosen: choose again
    }
    if (error == ENOENT) {
      // A fresh account may have no Downloads folder yet.
      Result<void> made = make_folder(destination->parent_path());
      if (!made) return {ReservationOutcome::failed, *destination, made.error()};
      continue;
    }
    return last;
  }
  return last;
}

}  // namespace kestrin::framework
