// Build-time seams of the desktop behaviour (spelling, printing, files, context menus). The
// product links gtk/desktop_seams_product.cpp, which leaves every request to the system's own
// dialogs; test builds link tests/support/desktop_seams_recording.cpp, which answers them
// without a dialog and writes what the shell did on standard output. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin::framework {

// What a page's <input type=file> asks for.
struct FileChooserAsk {
  bool multiple = false;
  // The filter the chooser offers, from the input's accept attribute: patterns ("*.pdf") and
  // types ("image/png"); empty: any file.
  std::vector<std::string> filter;
};

// The files to answer a page's file chooser with, or nothing to show the system's chooser.
std::optional<std::vector<std::string>> answer_file_chooser(const FileChooserAsk& ask);

// The file to write a page's print request to as PDF, or nothing to show the print dialog.
std::optional<std::string> print_to_file();
// A print to a file has ended; `error` is empty when the file is written.
void print_to_file_done(const std::string& path, const std::string& error);

// One item of a context menu a web view is about to show.
struct ContextMenuEntry {
  std::string action;  // the engine's name for it, e.g. "spelling-guess", "ignore-spelling"
  std::string label;
};
void context_menu_shown(const std::vector<ContextMenuEntry>& entries);

// The spell-checking languages in force once they are set (empty: spell checking is off).
void spell_checking_set(const std::vector<std::string>& languages);

}  // namespace kestrin::framework
