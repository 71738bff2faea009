// Test builds' desktop seams. Test shells only: the test names the files a page's file chooser
// gets (KESTRIN_TEST_CHOOSER_FILES, one path per line; unset: the real chooser opens) and the
// PDF a page's print request writes (KESTRIN_TEST_PRINT_TO; unset: the print dialog opens).
// What the shell did goes to standard output, one line each, for the test to read.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/api/desktop_seams.hpp"

namespace kestrin::framework {
namespace {

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

void line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

std::optional<std::vector<std::string>> answer_file_chooser(const FileChooserAsk& ask) {
  line(std::string("file-chooser multiple=") + (ask.multiple ? "1" : "0") + " filter=" + joined(ask.filter, ","));
  const char* files = std::getenv("KESTRIN_TEST_CHOOSER_FILES");
  if (!files) return std::nullopt;
  std::vector<std::string> out;
  std::string list = files;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<std::string> print_to_file() {
  const char* path = std::getenv("KESTRIN_TEST_PRINT_TO");
  if (!path) return std::nullopt;
  return std::string(path);
}

void print_to_file_done(const std::string& path, const std::string& error) {
  line(error.empty() ? "printed " + path : "print failed " + path + ": " + error);
}

void context_menu_shown(const std::vector<ContextMenuEntry>& entries) {
  std::vector<std::string> items;
  for (const ContextMenuEntry& entry : entries) items.push_back(entry.action + "=" + entry.label);
  line("context-menu " + joined(items, "|"));
}

void spell_checking_set(const std::vector<std::string>& languages) {
  line("spelling " + joined(languages, ","));
}

}  // namespace kestrin::framework
