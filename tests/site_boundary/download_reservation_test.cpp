// Reserving a download's file: exclusive creation, a new choice when a name is taken meanwhile,
// the Downloads folder (and the folders above it) created when missing, and a failure that names
// the file and the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/downloads/download_reservation.hpp"
#include "scratch_folder.hpp"

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::string content(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Hands out the given destinations in turn, then refuses.
struct Chooser {
  std::vector<fs::path> destinations;
  std::size_t asked = 0;
  std::optional<fs::path> operator()() {
    if (asked >= destinations.size()) return std::nullopt;
    return destinations[asked++];
  }
};

TEST(ReserveDownload, CreatesTheChosenFileAndNeverReplacesOne) {
  testing::ScratchFolder home;
  const fs::path taken = home.touch("report.pdf");
  Chooser chooser{{taken, home.path() / "report (1).pdf"}};
  Reservation reservation = reserve_download(std::ref(chooser));
  EXPECT_EQ(reservation.outcome, ReservationOutcome::reserved);
  EXPECT_EQ(reservation.path, home.path() / "report (1).pdf");
  EXPECT_EQ(chooser.asked, 2u) << "a name taken since it was chosen is chosen again";
  EXPECT_TRUE(fs::is_regular_file(reservation.path));
  EXPECT_EQ(fs::file_size(reservation.path), 0u);
  EXPECT_EQ(content(taken), "x");

  // A dangling symbolic link is a taken name too: nothing is created where it points.
  fs::create_symlink(home.path() / "elsewhere.pdf", home.path() / "link.pdf");
  Chooser link{{home.path() / "link.pdf"}};
  reservation = reserve_download(std::ref(link));
  EXPECT_EQ(reservation.outcome, ReservationOutcome::refused);
  EXPECT_FALSE(fs::exists(home.path() / "elsewhere.pdf"));

  Chooser none{{}};
  reservation = reserve_download(std::ref(none));
  EXPECT_EQ(reservation.outcome, ReservationOutcome::refused);

  // Every name taken: given up after the attempts, saying so.
  Chooser always{std::vector<fs::path>(10, taken)};
  reservation = reserve_download(std::ref(always), 4);
  EXPECT_EQ(reservation.outcome, ReservationOutcome::failed);
  EXPECT_EQ(always.asked, 4u);
  EXPECT_EQ(reservation.path, taken);
  EXPECT_EQ(content(taken), "x");
}

TEST(ReserveDownload, AMissingDownloadsFolderIsCreated) {
  testing::ScratchFolder scratch;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const struct {
    fs::path home;  // relative to the scratch folder; created unless it is "missing/..."
    bool home_exists;
  } cases[] = {
      {"home", true},
      {"missing/home", false},
  };
  for (const auto& c : cases) {
    const fs::path home = scratch.path() / c.home;
    if (c.home_exists) fs::create_directories(home);
    const fs::path file = home / "Downloads" / "report.pdf";
    Chooser chooser{{file, file}};
    Reservation reservation = reserve_download(std::ref(chooser));
    ASSERT_EQ(reservation.outcome, ReservationOutcome::reserved) << c.home << ": " << reservation.reason;
    EXPECT_EQ(reservation.path, file);
    EXPECT_TRUE(fs::is_regular_file(file)) << c.home;
    EXPECT_EQ(mode_of(home / "Downloads"), 0755 & ~mask) << c.home;
    if (!c.home_exists) {
      EXPECT_EQ(mode_of(home), 0700 & ~mask);
      EXPECT_EQ(mode_of(home.parent_path()), 0700 & ~mask);
    }
  }
}

TEST(ReserveDownload, AFailureNamesTheFileAndTheReason) {
  testing::ScratchFolder scratch;
  // A file where the Downloads folder should be.
  const fs::path blocked = scratch.touch("Downloads");
  Chooser chooser{{blocked / "report.pdf"}};
  Reservation reservation = reserve_download(std::ref(chooser));
  EXPECT_EQ(reservation.outcome, ReservationOutcome::failed);
  EXPECT_EQ(reservation.path, blocked / "report.pdf");
  EXPECT_EQ(reservation.reason, "Not a directory");
  EXPECT_EQ(content(blocked), "x");

  // A name the file system does not take.
  Chooser long_name{{scratch.path() / (std::string(300, 'r') + ".pdf")}};
  reservation = reserve_download(std::ref(long_name));
  EXPECT_EQ(reservation.outcome, ReservationOutcome::failed);
  EXPECT_EQ(reservation.reason, "File name too long");
}

TEST(MakeFolder, LeavesExistingFoldersAsTheyAre) {
  testing::ScratchFolder scratch;
  const fs::path existing = scratch.path() / "kept";
  fs::create_directory(existing);
  ::chmod(existing.c_str(), 0711);
  ASSERT_TRUE(make_folder(existing).ok());
  ASSERT_TRUE(make_folder(existing / "new" / "").ok());  // a trailing "/" names the same folder
  EXPECT_EQ(mode_of(existing), 0711u);
  EXPECT_TRUE(fs::is_directory(existing / "new"));
  const fs::path file = scratch.touch("file");
  const auto blocked = make_folder(file / "sub");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "cannot create the folder " + file.string() + ": a file of that name is in the way");
  const auto in_the_way = make_folder(file);
  ASSERT_FALSE(in_the_way.ok());
  EXPECT_EQ(in_the_way.error(), "cannot create the folder " + file.string() + ": a file of that name is in the way");
}

}  // namespace
}  // namespace kestrin::framework
