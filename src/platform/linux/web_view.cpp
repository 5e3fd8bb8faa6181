// The web view of a window: the embedded interface served from the asset
// store through the "velk" scheme, the script message channel of the
// interface bridge, native message boxes for alert and confirm, system
// notifications, links to other places in the system browser, and a new start
// when the page's process ends. File drops are in file_drops.cpp, the
// window's menu in menu_bar.cpp.
#include <cstdlib>

#include "app/app.hpp"
#include "log/log.hpp"
#include "manifest/identity.hpp"
#include "manifest/permissions.hpp"
#include "platform/linux/gtk_platform.hpp"
#include "platform/window_navigation.hpp"

namespace velk::gtk {

namespace {

std::string serialize(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

GText base64(std::string_view bytes) {
  return GText(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
}

// ---------------------------------------------------------------------------
// Asset scheme

void finish(WebKitURISchemeRequest* request, std::string bytes, std::string_view content_type, int status,
            std::string_view security_policy) {
  auto* owned = new std::string(std::move(bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), +[](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  // The MIME type alone; pages and scripts are UTF-8.
  std::string mime(content_type.substr(0, content_type.find(';')));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // Scripts of the page read the type from the headers too (the router tells
  // route payloads by it).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", std::string(content_type).c_str());
  soup_message_headers_replace(headers, "Content-Security-Policy", std::string(security_policy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* platform = static_cast<GtkPlatform*>(data);
  const auto& table = *platform->manifest().assets;
  std::string_view policy = platform->manifest().content_security_policy;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (auto asset = assets::lookup(table, path ? path : "/")) {
    finish(request, std::move(asset->bytes), asset->content_type, 200, policy);
    return;
  }
  log::debug(log::target::kPlatform, "[App] No embedded asset", {{"path", path ? path : ""}});
  if (auto page = assets::lookup(table, "/404.html")) {
    finish(request, std::move(page->bytes), page->content_type, 404, policy);
    return;
  }
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path ? path : "");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// ---------------------------------------------------------------------------
// Interface bridge
//
// The script message handler lives in a script world of its own, which the
// pages' scripts cannot reach, and only the top-level document of the
// interface gets a way to it: there a script in the page's world offers
// window.webkit.messageHandlers.velk.postMessage, which hands each message as
// JSON text in a document event to a script in the bridge's world, which
// passes it on. Frames inside the page, whatever they load, have neither
// script: nothing of theirs reaches the native side.

constexpr const char* kBridgeWorld = "velk-bridge";
constexpr const char* kHandlerName = "velk";
constexpr const char* kCallEvent = "velk-bridge-call";

// Adds both scripts, for the interface's top-level documents only.
void add_bridge_scripts(WebKitUserContentManager* content) {
  const std::string pages = std::string(manifest::kLocalOrigin) + "/*";
  const char* allow[] = {pages.c_str(), nullptr};
  const std::string event = serialize(Json(kCallEvent));
  // The page side keeps its own references, so that later scripts of the
  // page that replace a global do not change what a call sends.
  const std::string page_side =
      "(() => {"
      "const doc = document, dispatch = EventTarget.prototype.dispatchEvent, Custom = CustomEvent,"
      " stringify = JSON.stringify;"
      "const postMessage = (message) => dispatch.call(doc, new Custom(" +
      event +
      ", { detail: stringify(message) }));"
      "Object.defineProperty(window, 'webkit', { value: Object.freeze({ messageHandlers: Object.freeze({ " +
      kHandlerName +
      ": Object.freeze({ postMessage }) }) }) });"
      "})();";
  const std::string bridge_side =
      "(() => {"
      "if (window.top !== window || location.origin !== " +
      serialize(Json(manifest::kLocalOrigin)) +
      ") return;"
      "const handler = window.webkit.messageHandlers." +
      kHandlerName +
      ";"
      "document.addEventListener(" +
      event +
      ", (e) => {"
      "if (typeof e.detail === 'string') handler.postMessage(e.detail);"
      "});"
      "})();";
  WebKitUserScript* page_script =
      webkit_user_script_new(page_side.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  WebKitUserScript* bridge_script = webkit_user_script_new_for_world(
      bridge_side.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kBridgeWorld, allow, nullptr);
  webkit_user_content_manager_add_script(content, page_script);
  webkit_user_content_manager_add_script(content, bridge_script);
  webkit_user_script_unref(page_script);
  webkit_user_script_unref(bridge_script);
}

// Answers one call of a page by evaluating the bridge's reply function in it.
class PageResponder : public Responder {
 public:
  PageResponder(GtkPlatform& platform, std::shared_ptr<WebWindow> window, std::uint64_t page, Json id)
      : platform_(platform), window_(std::move(window)), page_(page), id_(std::move(id)) {}

 protected:
  void on_resolve(Json value) override { send(true, serialize(value)); }
  void on_resolve_ordered(OrderedJson value) override {
    send(true, value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  }
  // The bytes of a file reach the page as base64 text in one string value
  // (never as script source), which the page's own decoder turns into a byte
  // array: as a JSON array of numbers, 75 MB of text for 20 MiB, the engine's
  // JSON reader alone took seconds.
  void on_resolve_bytes(ByteArray value) override {
    auto w = window_.lock();
    if (!w) return;
    platform_.call_with_text(w, page_,
                             "window.__velk_ipc&&window.__velk_ipc.replyBytes(" + serialize(id_) + ",text)",
                             base64(value.bytes));
  }
  void on_reject(std::string error) override { send(false, serialize(Json(std::move(error)))); }

 private:
  // The start of the script that answers this call, up to its value.
  std::string reply_head(bool ok) const {
    return "window.__velk_ipc&&window.__velk_ipc.reply(" + serialize(id_) + (ok ? ",true," : ",false,");
  }
  void send(bool ok, const std::string& value) { post(reply_head(ok) + value + ")"); }
  void post(std::string script) {
    auto w = window_.lock();
    if (!w) return;
    platform_.evaluate(w, page_, std::move(script));
  }

  GtkPlatform& platform_;
  std::weak_ptr<WebWindow> window_;
  std::uint64_t page_;
  Json id_;
};

// "scheme://host[:port]" of a page address; empty when it has none.
std::string origin_of(const char* uri) {
  if (uri == nullptr) return {};
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return {};
  std::string origin;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  if (scheme && host && *host) {
    origin = std::string(scheme) + "://" + host;
    if (g_uri_get_port(parsed) > 0) origin += ":" + std::to_string(g_uri_get_port(parsed));
  }
  g_uri_unref(parsed);
  return origin;
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  if (!win->view) return;
  GtkPlatform& platform = *win->owner;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  Json message;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    message = Json::parse(text, nullptr, false);
    g_free(text);
  } else if (jsc_value_is_object(value)) {
    gchar* text = jsc_value_to_json(value, 0);
    if (text) message = Json::parse(text, nullptr, false);
    g_free(text);
  }
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string() ||
      !message.contains("id")) {
    log::debug(log::target::kPlatform, "[App] Ignored a malformed message from the interface");
    return;
  }
  Json args = message.value("args", Json::object());
  if (!args.is_object()) args = Json::object();
  auto self = platform.window(win->label);
  auto responder = std::make_shared<PageResponder>(platform, self, win->page, message["id"]);
  platform.bridge().handle(Invocation{message["cmd"].get<std::string>(), std::move(args), win->label,
                                      origin_of(webkit_web_view_get_uri(win->view)), std::move(responder)});
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new page: answers and listeners of the previous one are void.
    ++win->page;
    win->owner->bridge().forget_window(win->label);
  }
}

// ---------------------------------------------------------------------------
// The end of the web content process
//
// The view keeps its last picture and answers no click once the process that
// runs its page is gone: the interface is loaded again, or, when that process
// ended within a minute before, a plain page offers to.

WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return WebProcessEnd::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return WebProcessEnd::ExceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return WebProcessEnd::TerminatedByApi;
  }
  return WebProcessEnd::Crashed;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  if (!win->view) return;
  const WebProcessEnd end = end_of(reason);
  const auto recovery = win->process_ends.on_end(end, WebProcessEnds::Clock::now());
  const log::Level level = recovery == WebProcessRecovery::None ? log::Level::Info : log::Level::Warn;
  log::write(level, log::target::kPlatform, "[App] Web content process ended",
             {{"reason", std::string(web_process_end_word(end))}});
  const std::string address = start_address(win->owner->manifest().window.start_page, "");
  switch (recovery) {
    case WebProcessRecovery::None: break;
    case WebProcessRecovery::Reload:
      log::info(log::target::kPlatform, "[App] Loading the interface again");
      webkit_web_view_load_uri(view, address.c_str());
      break;
    case WebProcessRecovery::ErrorPage:
      log::warn(log::target::kPlatform,
                "[App] Web content process ended twice within a minute, showing the reload page");
      webkit_web_view_load_html(view, web_process_error_page(end, address).c_str(), nullptr);
      break;
  }
}

// ---------------------------------------------------------------------------
// Page dialogs, notifications, new windows

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  webkit_script_dialog_ref(dialog);
  win->owner->message_box(identity::kMainWindowTitle, webkit_script_dialog_get_message(dialog),
                          MessageKind::Info, confirm, [dialog, confirm](bool ok) {
                            if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
                            webkit_script_dialog_close(dialog);
                            webkit_script_dialog_unref(dialog);
                          });
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;
}

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto* win = static_cast<WebWindow*>(data);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  win->owner->notify(title ? title : "", body ? body : "");
  return TRUE;
}

void open_outside(WebWindow& win, const char* uri) {
  if (uri && is_openable_link(uri)) {
    win.owner->open_with_system(uri);
  } else {
    log::warn(log::target::kPlatform, "[App] Refused to open a link outside the window",
              {{"url", uri ? uri : ""}});
  }
}

// The scheme of an address, when it has a plain one.
std::string scheme_of(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
  return scheme ? std::string(scheme).substr(0, 32) : std::string("?");
}

// New windows never open; links meant for one go to the system's opener.
// The window and its frames stay on the interface's own pages: a link or a
// script leading anywhere else is handed to the system's opener, or refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto& win = *static_cast<WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_outside(win, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  switch (choose_navigation(uri ? uri : "")) {
    case NavigationChoice::Load: return FALSE;
    case NavigationChoice::OpenOutside: win.owner->open_with_system(uri); break;
    case NavigationChoice::Refuse:
      // The scheme only: the rest of such an address may be anything.
      log::warn(log::target::kPlatform, "[App] Refused to leave the interface", {{"scheme", scheme_of(uri)}});
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  open_outside(*static_cast<WebWindow*>(data),
               webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

}  // namespace

WebKitWebContext* create_web_context(GtkPlatform& platform) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, &platform, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure origin: the interface needs random UUIDs and the clipboard.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void attach_web_view(GtkPlatform& platform, const std::shared_ptr<WebWindow>& w, WebKitWebContext* context) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-received::") + kHandlerName).c_str(),
                   G_CALLBACK(on_script_message), w.get());
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandlerName, kBridgeWorld);
  add_bridge_scripts(content);

  w->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(w->view);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (const char* console = std::getenv("VELK_WEB_CONSOLE"); console && *console)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  GObject* view = G_OBJECT(w->view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), w.get());
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), w.get());
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), w.get());
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), w.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), w.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), w.get());
  connect_file_drops(platform, w);
}

std::string start_url(const manifest::AppManifest& m) {
  const char* query = std::getenv("VELK_START_QUERY");
  return start_address(m.window.start_page, query ? query : "");
}

}  // namespace velk::gtk
