// Spell checking: WebKit's enchant-based checker, in the languages of the user's locale.
#include <enchant.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/core/desktop/spell_languages.hpp"

namespace kestrin::framework {
namespace {

using Broker = gtk::Handle<EnchantBroker, enchant_broker_free>;

// The dictionaries enchant can open, through any of its providers (hunspell, aspell, ...).
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> out;
  Broker broker(enchant_broker_init());
  if (!broker) return out;
  enchant_broker_list_dicts(
      broker.get(),
      +[](const char* const tag, const char* const, const char* const, const char* const, void* data) {
        auto* list = static_cast<std::vector<std::string>*>(data);
        if (tag) list->emplace_back(tag);
      },
      &out);
  return out;
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

void enable_spell_checking(WebKitWebContext* context, const BuilderOptions& options) {
  LocaleVariables locale{variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
  std::vector<std::string> languages = spell_checking_languages(locale, installed_dictionaries());
  if (languages.empty()) {
    // No dictionary at all: fields stay unchecked rather than flag every word.
    if (options.spell_checking_set) options.spell_checking_set({});
    return;
  }
  std::vector<const char*> tags;
  for (const std::string& language : languages) tags.push_back(language.c_str());
  tags.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, tags.data());

  std::vector<std::string> in_force;
  if (const gchar* const* set = webkit_web_context_get_spell_checking_languages(context)) {
    for (; *set; ++set) in_force.emplace_back(*set);
  }
  if (options.spell_checking_set) options.spell_checking_set(in_force);
}

}  // namespace kestrin::framework
