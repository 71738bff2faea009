// The free-name search: the first of a path and its numbered variants "stem (n)suffix", in the
// same folder, that does not exist. The web view's download proposal and the shell's own
// placement number names differently (where the name splits, the first number, whether the
// parts are read as text), so the numbering is a parameter, not a second search.
//
// Threads: any. It only reads file-system metadata through `exists` and creates nothing, so the
// answer is free only at the moment of the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace kestrin {

enum class NameSplit {
  // At the name's first dot, the suffix keeping its dot: "archive.tar.gz" is "archive" and
  // ".tar.gz"; ".profile" is "" and ".profile"; a name without a dot is all stem.
  first_dot,
  // At the name's last dot, as file-name extensions go: "archive.tar.gz" is "archive.tar" and
  // ".gz"; a name that starts with its only dot (".profile"), "..", or one without a dot is all
  // stem; "name." has the suffix ".".
  last_dot,
};

struct Numbering {
  NameSplit split = NameSplit::last_dot;
  std::int32_t first = 2;  // the first number tried; the last is the largest 32-bit number
  bool as_text = false;    // stem and suffix decoded as UTF-8, each ill-formed sequence U+FFFD
};

// The web view's proposal for a download: "report (1).pdf" after "report.pdf".
inline constexpr Numbering proposal_numbering{NameSplit::first_dot, 1, false};
// The shell's placement of an accepted report: "report (2).pdf" after "report.pdf", never (1).
inline constexpr Numbering placement_numbering{NameSplit::last_dot, 2, true};

// `path` itself when `exists` says it does not exist, else the first numbered variant of its
// final name component that does not; none when every number up to the largest 32-bit one is
// taken (the counter never wraps round into names already tried).
std::optional<std::filesystem::path> free_name(const std::filesystem::path& path, const Numbering& numbering,
                                               const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace kestrin
