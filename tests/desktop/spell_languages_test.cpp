// Which dictionaries a locale asks for: the variables in gettext's order, tags as locales write
// them, the same-language and English fallbacks, and locales that name nothing usable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/desktop/spell_languages.hpp"

namespace kestrin::framework {
namespace {

using List = std::vector<std::string>;

TEST(SpellLanguages, LanguageTagOfALocale) {
  const struct {
    const char* locale;
    const char* tag;
  } cases[] = {
      {"en_GB.UTF-8", "en_GB"}, {"de_DE", "de_DE"},      {"de", "de"},           {"sr_RS@latin", "sr_RS"},
      {"ca_ES.UTF-8@valencia", "ca_ES"}, {"pt-BR", "pt_BR"}, {"C", ""},             {"C.UTF-8", ""},
      {"POSIX", ""},            {"", ""},                {".UTF-8", ""},         {"en_GB_x", ""},
      {"_GB", ""},              {"en_", ""},             {"../../etc", ""},      {"en GB", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(language_tag(c.locale), c.tag) << c.locale;
}

TEST(SpellLanguages, ChoosesInstalledDictionariesInTheLocalesOrder) {
  const List english{"en_GB", "en_US"};
  const List many{"de_AT", "de_CH", "de_DE", "en_GB", "en_US", "fr_FR", "nl"};
  const struct {
    const char* name;
    LocaleVariables locale;
    List installed;
    List expected;
  } cases[] = {
      {"British locale", {"", "", "", "en_GB.UTF-8"}, english, {"en_GB"}},
      {"American locale", {"", "", "", "en_US.UTF-8"}, english, {"en_US"}},
      {"LC_ALL before LANG", {"", "en_GB.UTF-8", "", "en_US.UTF-8"}, english, {"en_GB"}},
      {"LC_MESSAGES before LANG", {"", "", "en_GB.UTF-8", "en_US.UTF-8"}, english, {"en_GB"}},
      {"LC_ALL before LC_MESSAGES", {"", "en_US.UTF-8", "en_GB.UTF-8", ""}, english, {"en_US"}},
      {"LANGUAGE list first, then the locale", {"de_CH:fr", "", "", "en_GB.UTF-8"}, many, {"de_CH", "fr_FR", "en_GB"}},
      {"LANGUAGE ignored under the C locale", {"de_DE", "", "", "C.UTF-8"}, many, {"en_US"}},
      {"LANGUAGE ignored with nothing set", {"de_DE", "", "", ""}, many, {"en_US"}},
      {"duplicates once", {"en_GB:en", "", "", "en_GB.UTF-8"}, english, {"en_GB"}},
      {"bare language picks its home variant", {"", "", "", "de"}, many, {"de_DE"}},
      {"missing country picks another variant", {"", "", "", "de_LU.UTF-8"}, many, {"de_DE"}},
      {"missing country, no home variant", {"", "", "", "en_AU.UTF-8"}, english, {"en_GB"}},
      {"country variant of a bare dictionary", {"", "", "", "nl_BE.UTF-8"}, many, {"nl"}},
      {"tags compare without case", {"", "", "", "en_gb.utf8"}, english, {"en_GB"}},
      {"no dictionary for the locale: English", {"", "", "", "ja_JP.UTF-8"}, english, {"en_US"}},
      {"C locale: English", {"", "", "", "C.UTF-8"}, english, {"en_US"}},
      {"nothing set: English", {"", "", "", ""}, english, {"en_US"}},
      {"English fallback without American", {"", "", "", "ja_JP.UTF-8"}, {"en_GB", "fr_FR"}, {"en_GB"}},
      {"no English at all", {"", "", "", "ja_JP.UTF-8"}, {"fr_FR"}, {}},
      {"no dictionary at all", {"", "", "", "en_GB.UTF-8"}, {}, {}},
      {"garbage in LANGUAGE skipped", {"::x y:../de:en_GB", "", "", "en_US.UTF-8"}, english, {"en_GB", "en_US"}},
  };
  for (const auto& c : cases) EXPECT_EQ(spell_checking_languages(c.locale, c.installed), c.expected) << c.name;
}

}  // namespace
}  // namespace kestrin::framework
