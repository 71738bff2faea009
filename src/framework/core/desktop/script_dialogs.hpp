// What a page's script dialog (alert, confirm, prompt, leaving a page) says and offers, and what
// it answers when nobody can be asked (its window never takes focus): the same on every platform.
#pragma once

#include <string>
#include <vector>

namespace kestrin::framework {

enum class ScriptDialogKind { alert, confirm, prompt, leaving };

struct ScriptDialogButton {
  std::string label;  // with its mnemonic
  bool accepts = false;
};

struct ScriptDialogText {
  bool question = false;   // asked of the user (leaving a page), not the page's own message
  std::string message;
  std::string secondary;   // under the message; empty for none
  std::vector<ScriptDialogButton> buttons;  // in order; the accepting one is the default
};

// The dialog for a page's dialog of this kind; page_message is what the page passed.
ScriptDialogText script_dialog_text(ScriptDialogKind kind, const std::string& page_message);

// What a confirmation nobody can be asked answers: a confirm is declined, and leaving a page is
// allowed (the page may go). Alerts and prompts answer nothing (prompt() gives null).
bool dismissed_confirmation(ScriptDialogKind kind);

}  // namespace kestrin::framework
