#include "framework/core/desktop/spell_languages.hpp"

#include <algorithm>
#include <cctype>

namespace kestrin::framework {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view language_part(std::string_view tag) { return tag.substr(0, tag.find('_')); }

bool same_tag(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// The installed dictionary for a wanted tag: the exact one, else one of the same language (the
// language's home variant first, so "de" picks de_DE before de_AT), else "".
std::string dictionary_for(const std::string& wanted, const std::vector<std::string>& installed) {
  for (const std::string& dict : installed) {
    if (same_tag(dict, wanted)) return dict;
  }
  std::string language = lower(language_part(wanted));
  std::string home = language + "_" + language;
  std::vector<std::string> variants;
  for (const std::string& dict : installed) {
    if (lower(language_part(dict)) == language) variants.push_back(dict);
  }
  if (variants.empty()) return "";
  for (const std::string& dict : variants) {
    if (lower(dict) == home) return dict;
  }
  return *std::min_element(variants.begin(), variants.end());
}

}  // namespace

std::string language_tag(std::string_view locale) {
  std::size_t end = locale.find_first_of(".@");
  std::string tag(locale.substr(0, end));
  std::replace(tag.begin(), tag.end(), '-', '_');
  if (tag == "C" || tag == "POSIX") return "";
  // A tag is letters with at most one separator; anything else is no language.
  const auto separators = std::count(tag.begin(), tag.end(), '_');
  bool letters = std::all_of(tag.begin(), tag.end(), [](char c) {
    return c == '_' || std::isalpha(static_cast<unsigned char>(c));
  });
  if (!letters || separators > 1 || tag.empty() || tag.front() == '_' || tag.back() == '_') return "";
  return tag;
}

std::vector<std::string> spell_checking_languages(const LocaleVariables& locale,
                                                  const std::vector<std::string>& installed) {
  const std::string& messages = !locale.lc_all.empty()        ? locale.lc_all
                                : !locale.lc_messages.empty() ? locale.lc_messages
                                                              : locale.lang;
  std::vector<std::string> wanted;
  // gettext ignores LANGUAGE under the C locale; so does this.
  std::string messages_tag = language_tag(messages);
  if (!messages_tag.empty()) {
    std::string_view list = locale.language;
    while (!list.empty()) {
      std::size_t colon = list.find(':');
      wanted.push_back(language_tag(list.substr(0, colon)));
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    wanted.push_back(messages_tag);
  }

  std::vector<std::string> chosen;
  auto add = [&](const std::string& dict) {
    if (!dict.empty() && std::find(chosen.begin(), chosen.end(), dict) == chosen.end()) chosen.push_back(dict);
  };
  for (const std::string& tag : wanted) {
    if (!tag.empty()) add(dictionary_for(tag, installed));
  }
  if (chosen.empty()) add(dictionary_for("en_US", installed));
  return chosen;
}

}  // namespace kestrin::framework
