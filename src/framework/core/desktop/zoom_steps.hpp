// The page zoom levels the View menu steps through, as browsers offer them. Pure logic.
#pragma once

#include <array>

namespace kestrin::framework {

inline constexpr std::array<double, 13> zoom_levels{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                                    1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

enum class ZoomChange { in, out, actual_size };

// The level after a change: the next step above or below the current level (a level between
// steps goes to the nearest step in that direction; the ends stay where they are), or 1.
double zoomed(double current, ZoomChange change);

}  // namespace kestrin::framework
