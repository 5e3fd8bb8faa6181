// A bare WebKitGTK window that shows a static export straight from disk, for
// comparison with the program's own window in the first-paint benchmark. It
// serves the directory through a "velk" scheme (the export's links are
// absolute) with the same route rules and security settings as the program,
// answers nothing but prints every log_message the page sends, and quits on
// the first one starting with --quit-on (default "[Bench] first paint").
//
//   velk_bare_webview <export dir> [query] [--quit-on TEXT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "assets/asset_store.hpp"

namespace {

std::filesystem::path g_root;
std::string g_quit_on = "[Bench] first paint";

void serve_file(WebKitURISchemeRequest* request, gpointer) {
  std::string key = velk::assets::key_for_request(webkit_uri_scheme_request_get_path(request));
  std::filesystem::path file = g_root / std::filesystem::path(key).relative_path();
  GFile* gfile = g_file_new_for_path(file.c_str());
  GError* error = nullptr;
  GFileInputStream* stream =
      key.empty() || key.find("..") != std::string::npos ? nullptr : g_file_read(gfile, nullptr, &error);
  g_object_unref(gfile);
  if (stream == nullptr) {
    if (error == nullptr) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string_view type = velk::assets::content_type_for(key);
  std::string mime(type.substr(0, type.find(';')));
  webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), -1, mime.c_str());
  g_object_unref(stream);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_json(value, 0);
  auto message = nlohmann::json::parse(text ? text : "null", nullptr, false);
  g_free(text);
  if (!message.is_object() || message.value("cmd", "") != "log_message") return;
  std::string line = message["args"].value("message", "");
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (line.rfind(g_quit_on, 0) == 0) gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velk_bare_webview <export dir> [query] [--quit-on TEXT]\n");
    return 2;
  }
  g_root = argv[1];
  std::string query;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quit-on") == 0 && i + 1 < argc) {
      g_quit_on = argv[++i];
    } else {
      query = argv[i];
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "velk", serve_file, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "velk");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velk");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "velk");
  g_signal_connect(content, "script-message-received::velk", G_CALLBACK(on_message), nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  if (const char* console = std::getenv("VELK_WEB_CONSOLE"); console && *console)
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  std::string url = "velk://localhost/index.html";
  if (!query.empty()) url += "?" + query;
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
