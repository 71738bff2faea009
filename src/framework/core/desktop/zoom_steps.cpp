#include "framework/core/desktop/zoom_steps.hpp"

namespace kestrin::framework {

double zoomed(double current, ZoomChange change) {
  // Levels come back from the engine as floating point: a level this close to a step is on it.
  constexpr double on_step = 1e-3;
  switch (change) {
    case ZoomChange::in:
      for (double level : zoom_levels) {
        if (level > current + on_step) return level;
      }
      return current > zoom_levels.back() ? current : zoom_levels.back();
    case ZoomChange::out:
      for (auto it = zoom_levels.rbegin(); it != zoom_levels.rend(); ++it) {
        if (*it < current - on_step) return *it;
      }
      return current < zoom_levels.front() ? current : zoom_levels.front();
    case ZoomChange::actual_size:
      return 1.0;
  }
  return 1.0;
}

}  // namespace kestrin::framework
