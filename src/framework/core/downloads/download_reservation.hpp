// Reserving the file an accepted download will write: the chosen name is created exclusively, so
// no file that exists, or that appears while the name is chosen, is ever replaced; a missing
// Downloads folder is created on the way. Pure file-system logic, no platform type.
//
// Threads: any; the web-view framework calls it on the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace kestrin::framework {

enum class ReservationOutcome {
  reserved,  // `path` was created, empty, by this call
  refused,   // the chooser refused the download; nothing was created
  failed,    // nothing was reserved; `path` is the file that could not be made, `reason` why
};

struct Reservation {
  ReservationOutcome outcome = ReservationOutcome::refused;
  std::filesystem::path path;
  std::string reason;
};

// Most choices made for one download before it is given up: each lost race for a name costs one.
inline constexpr int reservation_attempts = 64;

// Asks `choose` for a destination (none: refused) and creates it with O_CREAT | O_EXCL. A name
// that exists by then is chosen again; a missing folder is created (see make_folder) and the
// name tried again. Any other error ends the reservation as failed.
Reservation reserve_download(const std::function<std::optional<std::filesystem::path>()>& choose,
                             int attempts = reservation_attempts);

// Creates `folder` with mode 0755 and each missing folder above it with mode 0700 (a home that
// did not exist stays private), as browsers create a missing Downloads folder. A folder that
// exists is left as it is; a path part that is not a folder is an error.
Result<void> make_folder(const std::filesystem::path& folder);

}  // namespace kestrin::framework
