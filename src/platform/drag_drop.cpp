/*
 * Motion and drop emit at once and clear any pending leave; leave only sets a flag, which
 * flush_leave turns into one payload.
 */
#include "platform/drag_drop.hpp"

namespace velk {

namespace {
Json position(double x, double y) { return Json{{"x", x}, {"y", y}}; }
}  // namespace

void DragDropTracker::motion(double x, double y) {
  leave_pending_ = false;
  emit_(Json{{"type", "over"}, {"position", position(x, y)}});
}

bool DragDropTracker::leave() {
  leave_pending_ = true;
  return true;
}

void DragDropTracker::flush_leave() {
  if (!leave_pending_) return;
  leave_pending_ = false;
  emit_(Json{{"type", "leave"}});
}

void DragDropTracker::drop(const std::vector<std::string>& paths, double x, double y) {
  leave_pending_ = false;
  // Paths are recorded before the emit, so they are in DroppedFiles before any payload announces
  // them.
  dropped_.record(paths);
  emit_(Json{{"type", "drop"}, {"paths", paths}, {"position", position(x, y)}});
}

}  // namespace velk
