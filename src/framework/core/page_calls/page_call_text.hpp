// The texts of a page call as the bridge receives them from a page, made safe to use: byte
// sequences that are not UTF-8 become U+FFFD, and the arguments' JSON is checked for depth and
// lone surrogates before the JSON parser sees it. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestrin::framework {

// Deepest nesting of arrays and objects that a call's arguments may have. The shell's commands
// take a few levels; the limit keeps the recursive parts of JSON handling (copies, output) far
// from the end of the stack.
inline constexpr std::size_t deepest_call_arguments = 512;

// `bytes` with every byte sequence that is not UTF-8 replaced by U+FFFD, one per maximal invalid
// subpart (as the platform's string conversions do). A UTF-16 surrogate encoded in three bytes
// (what a lone surrogate becomes in a lenient conversion) is not UTF-8 and is replaced too.
std::string utf8_repaired(std::string_view bytes);

// Parses the JSON text of a call's arguments. Checked first, without recursion: nesting deeper
// than `deepest` is refused before anything is parsed. A \u escape of a lone surrogate is read
// as U+FFFD, and so is any byte sequence that is not UTF-8. The error says what is wrong.
Result<nlohmann::json> parse_call_arguments(std::string_view text,
                                            std::size_t deepest = deepest_call_arguments);

// The JSON text of `value` appended to `out`, as the page reads it back: texts that are not UTF-8
// are mended (U+FFFD), numbers that JSON cannot write (NaN, infinities) are null. Texts are
// written in runs rather than byte by byte, so big answers cost little more than their copy.
void append_json(std::string& out, const nlohmann::json& value);

// A page call as the bridge script posts it, one text:
//   {"key":"<the run's key>","cmd":<the name as JSON text>,"args":<the arguments as JSON text>}
// The key comes first and is read without parsing anything, so a call that does not carry the
// run's key costs nothing more; the arguments are parsed once, by parse_call_arguments.
struct FramedCall {
  std::string_view key;                     // empty: the text does not start as the script's do
  std::optional<std::string_view> command;  // the name's JSON text; none: the rest is malformed
  std::string_view args;                    // the arguments' JSON text, unchecked
};
FramedCall unframe_call(std::string_view text);

}  // namespace kestrin::framework
