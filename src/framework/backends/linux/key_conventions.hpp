// How accelerator texts read on Linux desktops, whatever the toolkit: Control is the primary
// modifier (CmdOrCtrl), and modifiers are named as the desktops' accelerator labels name them.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/core/menus/accelerator.hpp"

namespace kestrin::framework::gtk {

struct LinuxKeyConventions final : KeyConventions {
  std::uint32_t primary_modifier() const override { return modifier_control; }
  std::string_view modifier_name(std::uint32_t modifier) const override {
    switch (modifier) {
      case modifier_shift: return "Shift";
      case modifier_control: return "Control";
      case modifier_alt: return "Alt";
      case modifier_super: return "Super";
      default: return "";
    }
  }
};

}  // namespace kestrin::framework::gtk
