#pragma once
// File drag-and-drop on a window, delivered to the interface as one event,
// kDragDropEvent, whose payload's "type" is "over" (with the pointer
// position), "drop" (with the dropped paths and the position) or "leave".
// Positions are in the web view's CSS pixels, origin at its top left.
//
// Toolkits report a leave right before a drop, and the dropped paths arrive
// a moment later; the tracker holds a leave back until flush_leave() and
// forgets it at begin_drop(), so that a drop is never preceded by one.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dropped_files.hpp"
#include "platform/platform.hpp"

namespace velk {

inline constexpr std::string_view kDragDropEvent = "velk://drag-drop";

class DragDropTracker {
 public:
  using Emit = std::function<void(const Json& payload)>;
  DragDropTracker(Emit emit, DroppedFiles& dropped) : emit_(std::move(emit)), dropped_(dropped) {}

  void motion(double x, double y);
  // Returns true when a leave is now pending; the caller runs flush_leave()
  // once the current toolkit event is done.
  bool leave();
  void flush_leave();
  // The user released the files over the window; their paths follow. A
  // pending leave is dropped.
  void begin_drop() { leave_pending_ = false; }
  // Records the paths as dropped in this run and emits the drop.
  void drop(const std::vector<std::string>& paths, double x, double y);

 private:
  Emit emit_;
  DroppedFiles& dropped_;
  bool leave_pending_ = false;
};

}  // namespace velk
