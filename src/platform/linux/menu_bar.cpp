// The window's menu: quit, the editing commands of the web view, and the
// window commands.
#include "platform/linux/gtk_platform.hpp"

namespace velk::gtk {

namespace {

// Returns the new submenu, not its menu item, so callers add items straight into it.
GtkWidget* add_menu(GtkWidget* bar, const char* label) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

// The action is moved to the heap and handed over as the signal's data; the destroy notify deletes
// it when the handler is disconnected, so each item owns its action for its whole life. The unary
// plus turns the captureless lambdas into the plain function pointers GLib needs.
GtkWidget* add_item(GtkWidget* menu, const char* label, std::function<void()> action) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  g_signal_connect_data(
      item, "activate",
      G_CALLBACK(+[](GtkMenuItem*, gpointer p) { (*static_cast<std::function<void()>*>(p))(); }),
      new std::function<void()>(std::move(action)),
      +[](gpointer p, GClosure*) { delete static_cast<std::function<void()>*>(p); }, G_CONNECT_DEFAULT);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

}  // namespace

GtkWidget* create_menu_bar(const std::shared_ptr<WebWindow>& w) {
  // The closures hold only a weak reference, so the menu does not keep the WebWindow alive; once
  // it is gone or its view or window is null, an action does nothing.
  std::weak_ptr<WebWindow> weak = w;
  auto editing = [weak](const char* command) {
    return [weak, command] {
      if (auto win = weak.lock(); win && win->view)
        webkit_web_view_execute_editing_command(win->view, command);
    };
  };
  auto on_window = [weak](void (*fn)(GtkWindow*)) {
    return [weak, fn] {
      if (auto win = weak.lock(); win && win->window) fn(GTK_WINDOW(win->window));
    };
  };

  GtkWidget* bar = gtk_menu_bar_new();
  // The window takes its own reference to the group, so the unref at the end drops only this
  // function's reference.
  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(w->window), accel);

  GtkWidget* app = add_menu(bar, "_File");
  GtkWidget* quit =
      add_item(app, "_Quit", on_window([](GtkWindow* win) { gtk_widget_destroy(GTK_WIDGET(win)); }));
  // Ctrl+Q destroys the window directly, with no delete-event.
  gtk_widget_add_accelerator(quit, "activate", accel, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);

  // The web view handles the editing keys itself; the menu only offers them.
  GtkWidget* edit = add_menu(bar, "_Edit");
  add_item(edit, "_Undo", editing(WEBKIT_EDITING_COMMAND_UNDO));
  add_item(edit, "_Redo", editing(WEBKIT_EDITING_COMMAND_REDO));
  gtk_menu_shell_append(GTK_MENU_SHELL(edit), gtk_separator_menu_item_new());
  add_item(edit, "Cu_t", editing(WEBKIT_EDITING_COMMAND_CUT));
  add_item(edit, "_Copy", editing(WEBKIT_EDITING_COMMAND_COPY));
  add_item(edit, "_Paste", editing(WEBKIT_EDITING_COMMAND_PASTE));
  add_item(edit, "Select _All", editing(WEBKIT_EDITING_COMMAND_SELECT_ALL));

  GtkWidget* window = add_menu(bar, "_Window");
  add_item(window, "Mi_nimize", on_window(gtk_window_iconify));
  // Toggles: a maximized window is restored, any other is maximized.
  add_item(window, "_Zoom", on_window([](GtkWindow* win) {
             if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
             else gtk_window_maximize(win);
           }));
  gtk_menu_shell_append(GTK_MENU_SHELL(window), gtk_separator_menu_item_new());
  // Unlike Quit, gtk_window_close goes through delete-event, as a click on the title bar's close
  // button would.
  add_item(window, "_Close Window", on_window(gtk_window_close));
  g_object_unref(accel);
  return bar;
}

}  // namespace velk::gtk
