// Reading bytes as UTF-8 text the way browsers' decoders do: well-formed sequences are kept and
// each maximal ill-formed subsequence (the longest start of a sequence that could still have
// been well formed, or else one byte) becomes one U+FFFD, as the Unicode Standard recommends.
// Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// The length of the longest well-formed beginning of `bytes`; ASCII is checked eight bytes at a
// time, so text that is all UTF-8 costs one quick pass.
std::size_t valid_utf8_prefix(std::string_view bytes);

inline bool is_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

// Appends `bytes` to `out` as UTF-8 text; returns whether anything had to be replaced. Valid runs
// are copied whole.
bool append_utf8_lossy(std::string_view bytes, std::string& out);

// `bytes` as UTF-8 text.
std::string utf8_lossy(std::string_view bytes);

}  // namespace kestrin
