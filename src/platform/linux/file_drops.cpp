// File drops: drags of files from other programs go to the interface as
// events instead of into the page.
#include "platform/linux/gtk_platform.hpp"

namespace velk::gtk {

namespace {

bool is_file_drag_from_outside(GdkDragContext* context) {
  // A drag with a source widget started inside this program. Only drags from elsewhere that offer
  // a "text/uri-list" target count as file drops.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  }
  return false;
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  // Returning FALSE leaves other drags to the web view; TRUE with a copy status claims this one.
  if (!is_file_drag_from_outside(context)) return FALSE;
  static_cast<WebWindow*>(data)->drag->motion(x, y);
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  if (!is_file_drag_from_outside(context)) return;
  auto* win = static_cast<WebWindow*>(data);
  // Stops the web view's own handler, so the page never sees this leave.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // The toolkit also reports a leave right before a drop: deliver it only
  // when no drop follows within the same round of events.
  if (win->drag->leave() && !win->leave_flush_scheduled) {
    win->leave_flush_scheduled = true;
    auto self = win->owner->window(win->label);
    // The callback holds a weak pointer, so a window destroyed before it runs is skipped. The
    // destroy notifier frees that heap-held pointer whether or not the callback ran.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer p) -> gboolean {
          auto* weak = static_cast<std::weak_ptr<WebWindow>*>(p);
          if (auto w = weak->lock()) {
            w->leave_flush_scheduled = false;
            w->drag->flush_leave();
          }
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<WebWindow>(self),
        +[](gpointer p) { delete static_cast<std::weak_ptr<WebWindow>*>(p); });
  }
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!is_file_drag_from_outside(context)) return FALSE;
  auto* win = static_cast<WebWindow*>(data);
  // Marks the data that arrives next as belonging to this drop. The position is kept because the
  // data handler ignores the coordinates it receives.
  win->drop_pending = true;
  win->drag->begin_drop();
  win->drop_x = x;
  win->drop_y = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  // Data that arrives without a pending drop is left to the web view.
  if (!win->drop_pending) return;
  win->drop_pending = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u; ++u) {
      // URIs that are not local file URIs give no path and are skipped, so paths may be empty.
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  win->drag->drop(paths, win->drop_x, win->drop_y);
  // Reports success and no move, so the source keeps its files.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void connect_file_drops(GtkPlatform& platform, const std::shared_ptr<WebWindow>& w) {
  w->drag = std::make_unique<DragDropTracker>(
      [&platform](const Json& payload) { platform.emit_event(kDragDropEvent, payload); },
      platform.dropped_files());
  GObject* view = G_OBJECT(w->view);
  // Handlers get the raw WebWindow pointer. It stays valid while the platform's window table holds
  // the window, and window_destroyed() leaves the entry in place.
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), w.get());
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), w.get());
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), w.get());
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), w.get());
}

}  // namespace velk::gtk
