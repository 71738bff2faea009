#include "recording_options.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::testing {
namespace {

using framework::ContextMenuEntry;
using framework::FileChooserAsk;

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

Result<void> record_opened(const std::string& address) {
  if (address.find("kestrin-test-throw") != std::string::npos) throw std::runtime_error("the opener broke");
  line("opened " + address);
  return success();
}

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

}  // namespace

framework::BuilderOptions recording_options() {
  framework::BuilderOptions options;
  options.mock_capture_devices = true;
  options.open_address = record_opened;
  options.answer_file_chooser = answer_file_chooser;
  options.print_to_file = print_to_file;
  options.print_to_file_done = [](const std::string& path, const std::string& error) {
    line(error.empty() ? "printed " + path : "print failed " + path + ": " + error);
  };
  options.context_menu_shown = [](const std::vector<ContextMenuEntry>& entries) {
    std::vector<std::string> items;
    for (const ContextMenuEntry& entry : entries) items.push_back(entry.action + "=" + entry.label);
    line("context-menu " + joined(items, "|"));
  };
  if (const char* wait = std::getenv("KESTRIN_TEST_PORTAL_WAIT_MS")) {
    options.portal_wait = std::chrono::milliseconds(std::strtol(wait, nullptr, 10));
  }
  options.spell_checking_set = [](const std::vector<std::string>& languages) {
    line("spelling " + joined(languages, ","));
  };
  return options;
}

}  // namespace kestrin::testing
