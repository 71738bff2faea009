#include "framework/core/desktop/script_dialogs.hpp"

namespace kestrin::framework {

ScriptDialogText script_dialog_text(ScriptDialogKind kind, const std::string& page_message) {
  switch (kind) {
    case ScriptDialogKind::leaving:
      return {true, "Leave this page?", "Changes you made may not be saved.", {{"_Stay", false}, {"_Leave", true}}};
    case ScriptDialogKind::alert:
      return {false, page_message, "", {{"_OK", true}}};
    case ScriptDialogKind::confirm:
    case ScriptDialogKind::prompt:
      break;
  }
  return {false, page_message, "", {{"_Cancel", false}, {"_OK", true}}};
}

bool dismissed_confirmation(ScriptDialogKind kind) { return kind == ScriptDialogKind::leaving; }

}  // namespace kestrin::framework
