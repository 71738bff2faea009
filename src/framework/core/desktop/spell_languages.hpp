// Which spell-checking dictionaries a user's locale asks for. Pure logic, no platform calls: the
// caller passes the locale variables and the dictionaries the system has. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin::framework {

// The locale variables as the environment has them ("" when unset).
struct LocaleVariables {
  std::string language;     // LANGUAGE: a colon-separated list of preferences
  std::string lc_all;       // LC_ALL
  std::string lc_messages;  // LC_MESSAGES
  std::string lang;         // LANG
};

// "en_GB.UTF-8@euro" -> "en_GB", "de" -> "de", "pt-BR" -> "pt_BR"; "" for C, POSIX and nothing.
std::string language_tag(std::string_view locale);

// The dictionaries to check with, in the user's order of preference: each language the locale
// names (LANGUAGE first, then LC_ALL, LC_MESSAGES or LANG, as gettext reads them) for which a
// dictionary is installed, the exact one or another of the same language; English when none is.
// Empty only when no usable dictionary is installed at all.
std::vector<std::string> spell_checking_languages(const LocaleVariables& locale,
                                                  const std::vector<std::string>& installed);

}  // namespace kestrin::framework
