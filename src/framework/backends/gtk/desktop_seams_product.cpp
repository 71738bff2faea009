// The product's desktop seams: the system's own file chooser and print dialog; nothing recorded.
#include "framework/api/desktop_seams.hpp"

namespace kestrin::framework {

std::optional<std::vector<std::string>> answer_file_chooser(const FileChooserAsk&) { return std::nullopt; }
std::optional<std::string> print_to_file() { return std::nullopt; }
void print_to_file_done(const std::string&, const std::string&) {}
void context_menu_shown(const std::vector<ContextMenuEntry>&) {}
void spell_checking_set(const std::vector<std::string>&) {}

}  // namespace kestrin::framework
