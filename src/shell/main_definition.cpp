#include "shell/main_definition.hpp"

namespace kestrin {

const framework::WindowDefinition* find_main_definition(const std::vector<framework::WindowDefinition>& windows) {
  for (const auto& definition : windows) {
    if (definition.label == "main") return &definition;
  }
  return nullptr;
}

}  // namespace kestrin
