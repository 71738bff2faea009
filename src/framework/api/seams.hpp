// Build-time seams: each shell binary links one definition of these. The product links
// gtk/seams_product.cpp; test builds link their own from tests/support.
#pragma once

namespace kestrin::framework {

// Whether web views use WebKit's mock capture devices instead of real microphones.
bool mock_capture_devices();

}  // namespace kestrin::framework
