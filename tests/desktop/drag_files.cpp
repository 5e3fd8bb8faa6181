// Test helper: drags files from a small window of its own onto a point of the
// screen, the way a file manager would, with the pointer driven through the X
// test extension (XTest). The drag enters the target, leaves it, enters again and
// drops.
//
//   velk_drag_files <target x> <target y> <file>...
#include <X11/extensions/XTest.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// State shared by main, the drag-data-get handler and tick: the file URIs the drag offers, the
// pointer path worked out in advance, and how far tick has got along it.
struct Plan {
  GtkWidget* source = nullptr;
  int target_x = 0, target_y = 0;
  std::vector<std::string> uris;
  std::vector<std::pair<int, int>> path;  // root coordinates, in order
  // Index of the next path point for tick. At 0 it also marks the first tick, which presses the
  // button.
  std::size_t step = 0;
};

// Top-left corner and side of the source window, in screen pixels; the drag starts at its centre.
constexpr int kSourceX = 1000, kSourceY = 650, kSourceSize = 100;

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

void move_to(int x, int y) {
  XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
  XFlush(xdisplay());
}

void button(bool press) {
  XTestFakeButtonEvent(xdisplay(), 1, press ? True : False, CurrentTime);
  XFlush(xdisplay());
}

// Appends steps points from (x0, y0) toward (x1, y1), leaving out the start and ending exactly on
// the end point. For example, (0,0) to (40,40) in 4 steps gives (10,10), (20,20), (30,30) and
// (40,40).
void add_line(Plan& p, int x0, int y0, int x1, int y1, int steps) {
  for (int i = 1; i <= steps; ++i)
    p.path.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
}

// Runs every 40 ms. The first call presses the button over the source's centre, and each call
// moves one point along the path. Once the path is used up it releases the button, which drops,
// and quits the main loop 1.5 s later.
gboolean tick(gpointer data) {
  auto& p = *static_cast<Plan*>(data);
  if (p.step == 0) {
    move_to(kSourceX + kSourceSize / 2, kSourceY + kSourceSize / 2);
    button(true);
  }
  if (p.step < p.path.size()) {
    move_to(p.path[p.step].first, p.path[p.step].second);
    ++p.step;
    return G_SOURCE_CONTINUE;
  }
  button(false);
  g_timeout_add(
      1500,
      +[](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: velk_drag_files <target x> <target y> <file>...\n");
    return 2;
  }
  // Fails, for example, when there is no display.
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  Plan plan;
  plan.target_x = std::atoi(argv[1]);
  plan.target_y = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    // g_filename_to_uri fails for paths that are not absolute; such files are left out without a
    // message.
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    if (uri) plan.uris.emplace_back(uri);
    g_free(uri);
  }
  int sx = kSourceX + kSourceSize / 2, sy = kSourceY + kSourceSize / 2;
  // A short diagonal move away from the centre, before heading for the target.
  add_line(plan, sx, sy, sx - 40, sy - 40, 4);                                 // start the drag
  add_line(plan, sx - 40, sy - 40, plan.target_x, plan.target_y, 12);          // enter the target
  add_line(plan, plan.target_x, plan.target_y, sx - 40, sy - 40, 12);          // leave it
  add_line(plan, sx - 40, sy - 40, plan.target_x + 5, plan.target_y + 5, 12);  // enter again
  // The last three steps settle on the target point itself, so the release happens there.
  add_line(plan, plan.target_x + 5, plan.target_y + 5, plan.target_x, plan.target_y, 3);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kSourceSize, kSourceSize);
  gtk_window_move(GTK_WINDOW(window), kSourceX, kSourceY);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  // Builds a null-terminated array of pointers into plan.uris. plan lives until gtk_main returns,
  // so the pointers stay valid.
  g_signal_connect(
      box, "drag-data-get",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer user) {
        auto& p = *static_cast<Plan*>(user);
        std::vector<gchar*> list;
        for (auto& u : p.uris) list.push_back(u.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      }),
      &plan);
  gtk_widget_show_all(window);
  plan.source = box;
  // Waits 500 ms for the window to appear before the 40 ms ticks start.
  g_timeout_add(
      500,
      +[](gpointer data) -> gboolean {
        g_timeout_add(40, tick, data);
        return G_SOURCE_REMOVE;
      },
      &plan);
  gtk_main();
  return 0;
}
