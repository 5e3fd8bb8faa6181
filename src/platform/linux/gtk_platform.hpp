#pragma once
// Internals of the Linux platform, shared by its source files.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "manifest/app_manifest.hpp"
#include "platform/drag_drop.hpp"
#include "platform/interface_bridge.hpp"
#include "platform/platform.hpp"
#include "platform/web_process_recovery.hpp"

namespace velk::gtk {

// The scheme the embedded interface is served from (its origin:
// manifest::kLocalOrigin).
inline constexpr const char* kScheme = "velk";

class GtkPlatform;

// One window with its web view. Lives on the main thread; other threads reach
// it only through a weak reference posted to the main loop.
struct WebWindow {
  GtkPlatform* owner = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Counts the pages the view has shown, so that an answer to a call of a
  // page that is gone never reaches its successor.
  std::uint64_t page = 0;
  std::unique_ptr<DragDropTracker> drag;
  bool drop_pending = false;
  double drop_x = 0, drop_y = 0;
  bool leave_flush_scheduled = false;
  // When its web content process last ended unexpectedly.
  WebProcessEnds process_ends;
};

// Runs fn on the main loop's thread: at once when called there, else queued.
void run_on_main(std::function<void()> fn);

// A NUL-terminated text in a buffer GLib allocated (g_base64_encode,
// g_strdup...), freed with g_free.
struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

class GtkPlatform : public Platform {
 public:
  GtkPlatform();
  ~GtkPlatform() override;

  std::optional<std::filesystem::path> config_dir() override;
  std::optional<std::filesystem::path> cache_dir() override;
  bool show_window(std::string_view label) override;
  EmitResult emit_event(std::string_view name, const Json& payload) override;
  bool build_manifest(std::string& error) override;
  int run(App& app, std::function<void()> setup) override;
  void exit(int status) override;
  void restart() override;
  bool notify(std::string_view title, std::string_view body) override;
  void message_box(std::string_view title, std::string_view text, MessageKind kind, bool confirm,
                   std::function<void(bool)> on_answer) override;
  bool open_with_system(std::string_view target) override;
  void set_window_theme(WindowTheme theme) override;
  StartOutcome start_process(const std::string& program, const std::vector<std::string>& args) override;

  // --- used by the web view code (main thread) -------------------------------
  const manifest::AppManifest& manifest() const { return *manifest_; }
  InterfaceBridge& bridge() { return *bridge_; }
  std::shared_ptr<WebWindow> window(std::string_view label) const;
  void window_destroyed(WebWindow& w);
  // Evaluates a script in the page of the window, unless it changed page.
  void evaluate(const std::shared_ptr<WebWindow>& w, std::uint64_t page, std::string script);
  // Calls a function body in the page with one text argument named `text`,
  // handed over as a string value (never as script source), unless the
  // window changed page. The text is a NUL-terminated buffer of GLib's, which
  // the call takes over: the argument is built on it without a copy.
  void call_with_text(const std::shared_ptr<WebWindow>& w, std::uint64_t page, std::string body, GText text);

 private:
  std::shared_ptr<WebWindow> create_main_window();

  std::optional<manifest::AppManifest> manifest_;
  std::unique_ptr<InterfaceBridge> bridge_;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> windows_;
  std::atomic<int> exit_status_{0};
  bool running_ = false;
  bool notify_ready_ = false;
  // The desktop's gtk-application-prefer-dark-theme when the program started.
  gboolean desktop_prefers_dark_ = FALSE;
};

// Web view set-up (web_view.cpp).
WebKitWebContext* create_web_context(GtkPlatform& platform);
void attach_web_view(GtkPlatform& platform, const std::shared_ptr<WebWindow>& w, WebKitWebContext* context);
// Drags of files from other programs onto the window (file_drops.cpp).
void connect_file_drops(GtkPlatform& platform, const std::shared_ptr<WebWindow>& w);
// The window's menu bar (menu_bar.cpp).
GtkWidget* create_menu_bar(const std::shared_ptr<WebWindow>& w);
// The URL the main window opens: the start page, with the optional query of
// VELK_START_QUERY (used by the smoke test and the benchmark).
std::string start_url(const manifest::AppManifest& m);

}  // namespace velk::gtk
