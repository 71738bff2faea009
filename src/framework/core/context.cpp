// The application context's lookups (framework/api/context.hpp); the context itself is generated
// at build time (make_context).
#include "framework/api/context.hpp"

namespace kestrin::framework {

const Asset* find_asset(const Context& context, const std::string& path) {
  for (const Asset& asset : context.assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace kestrin::framework
