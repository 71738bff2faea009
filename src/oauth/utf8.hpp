// Turning header bytes into text: valid UTF-8 is kept, every other byte sequence becomes U+FFFD.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrin::oauth {

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode Standard's recommended
// replacement, the one browsers' decoders use).
std::string utf8_lossy(std::string_view bytes);

}  // namespace kestrin::oauth
