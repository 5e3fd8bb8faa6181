#include <glib-unix.h>
#include <libnotify/notify.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/app.hpp"
#include "config/app_config.hpp"
#include "log/log.hpp"
#include "manifest/identity.hpp"
#include "platform/linux/gtk_platform.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/process_start.hpp"

namespace velk {

std::unique_ptr<Platform> make_linux_platform() { return std::make_unique<gtk::GtkPlatform>(); }

namespace gtk {

namespace {

gboolean run_queued(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  return G_SOURCE_REMOVE;
}

std::string serialize(const Json& value) {
  // Texts that are not valid UTF-8 (file names, for one) are repaired rather
  // than failing the whole answer.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void run_on_main(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_queued, heap, nullptr);
}

GtkPlatform::GtkPlatform() = default;

GtkPlatform::~GtkPlatform() {
  if (notify_ready_) notify_uninit();
}

// One known place under HOME for the configuration and the cache, the same
// folders the rest of the program names (config.json, the default log folder).
std::optional<std::filesystem::path> GtkPlatform::config_dir() {
  return home_dir() / "Library" / "Application Support" / identity::kIdentifier;
}

std::optional<std::filesystem::path> GtkPlatform::cache_dir() {
  return home_dir() / "Library" / "Caches" / identity::kIdentifier;
}

bool GtkPlatform::build_manifest(std::string& error) {
  auto m = manifest::build_app_manifest(assets::embedded());
  if (!m) {
    error = m.error();
    return false;
  }
  manifest_ = std::move(m).value();
  return true;
}

std::shared_ptr<WebWindow> GtkPlatform::window(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

void GtkPlatform::window_destroyed(WebWindow& w) {
  // The entry stays in the table (signal handlers of the dying widgets may
  // still see it); only its widgets are gone.
  w.window = nullptr;
  w.view = nullptr;
  if (bridge_) bridge_->forget_window(w.label);
  if (w.label == identity::kMainWindowLabel && running_) {
    running_ = false;
    gtk_main_quit();
  }
}

bool GtkPlatform::show_window(std::string_view label) {
  auto w = window(label);
  if (!w || !w->window) return false;
  gtk_widget_show_all(w->window);
  gtk_window_maximize(GTK_WINDOW(w->window));
  gtk_window_present(GTK_WINDOW(w->window));
  return true;
}

void GtkPlatform::evaluate(const std::shared_ptr<WebWindow>& w, std::uint64_t page, std::string script) {
  run_on_main([weak = std::weak_ptr<WebWindow>(w), page, script = std::move(script)] {
    auto win = weak.lock();
    if (!win || !win->view || win->page != page) return;
    webkit_web_view_evaluate_javascript(win->view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkPlatform::call_with_text(const std::shared_ptr<WebWindow>& w, std::uint64_t page, std::string body,
                                 GText text) {
  // A string value's serialised form is its text with the closing NUL, so a
  // GBytes over the buffer (which frees it with the last reference) serves as
  // the value itself. Shared, as the task queue copies what it runs.
  const gsize size = std::strlen(text.get()) + 1;
  std::shared_ptr<GBytes> bytes(g_bytes_new_take(text.release(), size), g_bytes_unref);
  run_on_main([weak = std::weak_ptr<WebWindow>(w), page, body = std::move(body), bytes = std::move(bytes)] {
    auto win = weak.lock();
    if (!win || !win->view || win->page != page) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "text",
                          g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes.get(), TRUE));
    webkit_web_view_call_async_javascript_function(win->view, body.c_str(), static_cast<gssize>(body.size()),
                                                   g_variant_builder_end(&arguments), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr);
  });
}

EmitResult GtkPlatform::emit_event(std::string_view name, const Json& payload) {
  if (!is_valid_event_name(name)) return {false, "invalid event name"};
  std::string script = "window.__velk_ipc&&window.__velk_ipc.event(" + serialize(Json(std::string(name))) +
                       "," + serialize(payload) + ")";
  run_on_main([this, name = std::string(name), script = std::move(script)] {
    for (auto& [label, w] : windows_) {
      if (!w->view || !bridge_ || !bridge_->listens(label, name)) continue;
      webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  });
  return {};
}

int GtkPlatform::run(App& app, std::function<void()> setup) {
  if (!manifest_) {
    std::string error;
    if (!build_manifest(error)) {
      std::fprintf(stderr, "an error occurred while running the application: %s\n", error.c_str());
      return 1;
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "an error occurred while running the application: cannot open the display\n");
    return 1;
  }
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &desktop_prefers_dark_,
               nullptr);
  g_set_prgname(identity::kProductName);
  g_set_application_name(identity::kMainWindowTitle);
  bridge_ = std::make_unique<InterfaceBridge>(app);
  context_ = create_web_context(*this);
  create_main_window();
  running_ = true;
  // Ctrl+C and SIGTERM end the program like closing its window.
  for (int sig : {SIGINT, SIGTERM}) {
    g_unix_signal_add(
        sig,
        +[](gpointer data) -> gboolean {
          log::info(log::target::kApp, "[App] Stop signal received, exiting");
          static_cast<GtkPlatform*>(data)->exit(0);
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  setup();
  if (running_ && !windows_.empty()) gtk_main();
  running_ = false;
  return exit_status_.load();
}

std::shared_ptr<WebWindow> GtkPlatform::create_main_window() {
  const auto& m = *manifest_;
  auto w = std::make_shared<WebWindow>();
  w->owner = this;
  w->label = std::string(m.window.label);
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w->window), std::string(m.window.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(w->window), m.window.width, m.window.height);

  GBytes* icon_bytes = g_bytes_new(m.window_icon_rgba.data(), m.window_icon_rgba.size());
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_bytes(icon_bytes, GDK_COLORSPACE_RGB, TRUE, 8, manifest::kWindowIconSize,
                                manifest::kWindowIconSize, manifest::kWindowIconSize * 4);
  gtk_window_set_icon(GTK_WINDOW(w->window), icon);
  g_object_unref(icon);
  g_bytes_unref(icon_bytes);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(w->window), box);
  attach_web_view(*this, w, context_);
  gtk_box_pack_start(GTK_BOX(box), create_menu_bar(w), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(w->view), TRUE, TRUE, 0);

  g_signal_connect(w->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* win = static_cast<WebWindow*>(data);
                     win->owner->window_destroyed(*win);
                   }),
                   w.get());
  windows_[w->label] = w;
  webkit_web_view_load_uri(w->view, start_url(m).c_str());
  return w;
}

void GtkPlatform::exit(int status) {
  exit_status_ = status;
  run_on_main([this] {
    if (running_) {
      running_ = false;
      gtk_main_quit();
    }
  });
}

void GtkPlatform::restart() {
  // A new process of the same program with the same arguments, then this one
  // ends.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < raw.size();) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  static const std::string self = "/proc/self/exe";
  char exe[4096];
  ssize_t n = ::readlink(self.c_str(), exe, sizeof exe - 1);
  std::string program = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : (args.empty() ? "" : args[0]);
  if (args.empty()) args.push_back(program);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    log::error(log::target::kApp, "[App] Restart failed", {{"error", error->message}});
    g_error_free(error);
    return;
  }
  exit(0);
}

namespace {

// Whether the notification service reads a body as markup.
bool service_reads_body_markup() {
  GList* caps = notify_get_server_caps();
  bool found = false;
  for (GList* cap = caps; cap != nullptr; cap = cap->next)
    if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) found = true;
  g_list_free_full(caps, g_free);
  return found;
}

// Text as the service is to show it: valid UTF-8, and with markup characters
// escaped when the service would read them as markup, so that text from the
// server or the page never turns into formatting or links.
std::string notification_text(std::string_view text, bool escape_markup) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out;
  if (escape_markup) {
    gchar* escaped = g_markup_escape_text(valid, -1);
    out = escaped;
    g_free(escaped);
  } else {
    out = valid;
  }
  g_free(valid);
  return out;
}

}  // namespace

bool GtkPlatform::notify(std::string_view title, std::string_view body) {
  if (!notify_ready_) notify_ready_ = notify_init(identity::kMainWindowTitle);
  if (!notify_ready_) return false;
  // The summary is plain text for every service; only the body may be read as markup.
  std::string summary = notification_text(title, false);
  std::string text = notification_text(body, service_reads_body_markup());
  NotifyNotification* n = notify_notification_new(summary.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  bool ok = notify_notification_show(n, &error);
  if (!ok) {
    log::warn(log::target::kPlatform, "[App] Notification failed",
              {{"error", error ? error->message : "unknown"}});
    if (error) g_error_free(error);
  }
  g_object_unref(n);
  return ok;
}

void GtkPlatform::message_box(std::string_view title, std::string_view text, MessageKind kind, bool confirm,
                              std::function<void(bool)> on_answer) {
  run_on_main([this, title = std::string(title), text = std::string(text), kind, confirm,
               on_answer = std::move(on_answer)]() mutable {
    auto main = window(identity::kMainWindowLabel);
    GtkWindow* parent = main && main->window ? GTK_WINDOW(main->window) : nullptr;
    GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                          : confirm                      ? GTK_MESSAGE_QUESTION
                                                         : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    auto* answer = new std::function<void(bool)>(std::move(on_answer));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
          // Answered once; the closure's data is freed with the dialog.
          auto callback = std::move(*static_cast<std::function<void(bool)>*>(data));
          *static_cast<std::function<void(bool)>*>(data) = nullptr;
          gtk_widget_destroy(GTK_WIDGET(d));
          if (callback) callback(response == GTK_RESPONSE_OK);
        }),
        answer, +[](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show_all(dialog);
  });
}

bool GtkPlatform::open_with_system(std::string_view target) {
  std::string arg(target);
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), arg.data(), nullptr};
  GError* error = nullptr;
  bool ok = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
  if (!ok) {
    log::warn(log::target::kPlatform, "[App] Could not open with the system",
              {{"target", arg}, {"error", error->message}});
    g_error_free(error);
  }
  return ok;
}

void GtkPlatform::set_window_theme(WindowTheme theme) {
  // GTK draws the pop-up list of a select in the page, like the window's
  // menus, from its own theme, not from the page's styles: its dark variant
  // follows this setting. The web view reports the same preference to the
  // page as prefers-color-scheme, so System keeps following the desktop.
  run_on_main([this, theme] {
    gboolean dark = theme == WindowTheme::Dark    ? TRUE
                    : theme == WindowTheme::Light ? FALSE
                                                  : desktop_prefers_dark_;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  });
}

StartOutcome GtkPlatform::start_process(const std::string& program, const std::vector<std::string>& args) {
  return start_detached_process(program, args);
}

}  // namespace gtk
}  // namespace velk
